#include "platform/x11/X11Session.h"

#include <QGuiApplication>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Internal.h"

namespace quorv {

namespace {

// Qt ends the process when it cannot reach its display, so the display is tried
// first.
Display* OpenDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) throw std::runtime_error("no X display: DISPLAY is not set");
  Display* dpy = XOpenDisplay(name);
  if (!dpy) throw std::runtime_error(std::string("cannot open the X display \"") + name + "\"");
  return dpy;
}

// Errors of requests about windows that went away meanwhile are answered as such (an
// empty property, a failed query), as under Qt; Xlib's own handler would end the process.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

int argc = 1;
char name[] = "quorvmini-cli";
char* argv[] = {name, nullptr};

}  // namespace

X11Session::X11Session(std::function<std::unique_ptr<X11Desktop>()> makeDesktop)
    : display_(OpenDisplay()) {
  if (!makeDesktop) {
    XSetErrorHandler(IgnoreError);
    desktop_ = std::make_unique<X11Desktop>(display_);
    return;
  }
  XCloseDisplay(display_);
  display_ = nullptr;
  qputenv("QT_QPA_PLATFORM", "xcb");
  app_ = std::make_unique<QGuiApplication>(argc, argv);
  desktop_ = makeDesktop();
}

X11Session::~X11Session() {
  desktop_.reset();
  if (display_) XCloseDisplay(display_);
}

DesktopServices& X11Session::Desktop() { return *desktop_; }

}  // namespace quorv
