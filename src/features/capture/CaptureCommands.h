// The capture commands: active window, whole desktop, a window picked with the
// mouse (through the picker, which this object owns), and a region selected on the
// frozen screen (through the region overlay) or the last such region again.
#pragma once

#include <memory>
#include <optional>

#include "core/capture/ScreenGrab.h"
#include "core/desktop/DesktopServices.h"

class TFrame;

namespace quorv {
class TDeskTop;
}

class TCaptureCommands {
 public:
  explicit TCaptureCommands(TFrame& frame);
  ~TCaptureCommands();
  TCaptureCommands(const TCaptureCommands&) = delete;
  TCaptureCommands& operator=(const TCaptureCommands&) = delete;

  void MenuCaptActiveClick();
  void MenuCaptDesktopClick();
  void MenuCaptSelectClick();
  void MenuCaptRegionClick();
  void MenuCaptLastRegionClick();
  // Grabs the screen area of the picked window into a new image window (0: nothing).
  void CaptureWindow(quorv::WindowId wnd);

  // The window picker: hidden, it polls the pointer while the user picks.
  quorv::TDeskTop& DeskTop() { return *DeskTop_; }

  // The last region confirmed on the overlay (screen coordinates, device pixels); the
  // frame keeps it with the stored options.
  std::optional<quorv::TRect> LastRegion;

 private:
  // The shared sequence of the active-window and desktop captures.
  void CaptureWithGrabber(bool activeWindow);
  // Takes the program's windows off the screen (hidden; RestoreApplication brings them
  // back) and waits until the window system has them gone (not for a fixed time).
  void HideApplication();

  TFrame& frame_;
  quorv::TScreenGrab ScreenGrab1;
  std::unique_ptr<quorv::TDeskTop> DeskTop_;
};
