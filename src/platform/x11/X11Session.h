// The desktop services for a program without windows of its own (the command line's
// capture program).
#pragma once

#include <functional>
#include <memory>

#include "core/desktop/DesktopServices.h"

class QGuiApplication;
struct _XDisplay;

namespace quorv {

class X11Desktop;

class X11Session {
 public:
  // Connects to the display named by DISPLAY; std::runtime_error when there is none.
  // Without `makeDesktop`: X11Desktop on a connection of its own, with no Qt at all (on
  // an X11 session, where nothing else is needed, so a capture starts and ends at once).
  // With it: a GUI application object on the display (xcb platform, without widgets), and
  // the desktop services `makeDesktop` makes there.
  explicit X11Session(std::function<std::unique_ptr<X11Desktop>()> makeDesktop = {});
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  DesktopServices& Desktop();

 private:
  std::unique_ptr<QGuiApplication> app_;
  _XDisplay* display_ = nullptr;
  std::unique_ptr<X11Desktop> desktop_;
};

}  // namespace quorv
