// DesktopServices for a Wayland session. The program's own windows go through Xwayland
// as on X11, but neither the screen nor other programs' windows can be read from there:
// the screen comes from the desktop's Screenshot portal, and the window to capture is
// chosen in the desktop's own chooser (the portal's interactive mode).
#pragma once

#include <chrono>
#include <memory>

#include "platform/x11/X11Desktop.h"

namespace quorv {

// How long the portal may take by default to take a screenshot request, and then to answer it.
inline constexpr std::chrono::milliseconds kPortalCallTimeout = std::chrono::seconds(5);
inline constexpr std::chrono::milliseconds kPortalAnswerTimeout = std::chrono::minutes(2);

class PortalDesktop final : public X11Desktop {
 public:
  // `timeout`: how long the portal may take to take a request; `answerTimeout`: how long
  // its answer may then take, as the desktop may first ask the user (for leave to take
  // screenshots, or to choose) and the user takes time to answer.
  explicit PortalDesktop(std::chrono::milliseconds timeout = kPortalCallTimeout,
                         std::chrono::milliseconds answerTimeout = kPortalAnswerTimeout);

  // A shot of the whole desktop, cut to r. The shot covers every output, laid out as
  // Xwayland lays out its screen (which is how DesktopRect, Xwayland's primary output,
  // finds the primary output in it); a shot that does not match that screen is given
  // whole.
  TBitmap GrabScreen(const TRect& r) override;
  bool FindsWindows() override { return false; }
  TBitmap GrabChosen() override;

 private:
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds answerTimeout_;
};

// The desktop services for this session: PortalDesktop in a Wayland session, X11Desktop
// otherwise. Needs the running QGuiApplication on the xcb platform. `answerTimeout` is the
// portal's (PortalDesktop).
std::unique_ptr<X11Desktop> SessionDesktop(
    std::chrono::milliseconds answerTimeout = kPortalAnswerTimeout);

}  // namespace quorv
