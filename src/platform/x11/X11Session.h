// The desktop services for a program without windows of its own (the command line):
// a GUI application object on the X11 display, without widgets, and X11Desktop on it.
#pragma once

#include <functional>
#include <memory>

#include "core/desktop/DesktopServices.h"

class QGuiApplication;

namespace quorv {

class X11Desktop;

class X11Session {
 public:
  // Connects to the display named by DISPLAY; std::runtime_error when there is none.
  // `makeDesktop` makes the desktop services on the display (X11Desktop by default).
  explicit X11Session(std::function<std::unique_ptr<X11Desktop>()> makeDesktop = {});
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  DesktopServices& Desktop();

 private:
  std::unique_ptr<QGuiApplication> app_;
  std::unique_ptr<X11Desktop> desktop_;
};

}  // namespace quorv
