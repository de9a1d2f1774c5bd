// The capture commands: active window, whole desktop, and a window picked with the
// mouse (through the picker, which this object owns).
#pragma once

#include <memory>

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
  // Grabs the screen area of the picked window into a new image window (0: nothing).
  void CaptureWindow(quorv::WindowId wnd);

  // The window picker: hidden, it polls the pointer while the user picks.
  quorv::TDeskTop& DeskTop() { return *DeskTop_; }

 private:
  // The shared sequence of the active-window and desktop captures.
  void CaptureWithGrabber(bool activeWindow);

  TFrame& frame_;
  quorv::TScreenGrab ScreenGrab1;
  std::unique_ptr<quorv::TDeskTop> DeskTop_;
};
