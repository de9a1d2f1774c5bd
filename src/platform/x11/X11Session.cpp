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
void RequireDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) throw std::runtime_error("no X display: DISPLAY is not set");
  Display* dpy = XOpenDisplay(name);
  if (!dpy) throw std::runtime_error(std::string("cannot open the X display \"") + name + "\"");
  XCloseDisplay(dpy);
}

int argc = 1;
char name[] = "quorvmini-cli";
char* argv[] = {name, nullptr};

}  // namespace

X11Session::X11Session(std::function<std::unique_ptr<X11Desktop>()> makeDesktop) {
  RequireDisplay();
  qputenv("QT_QPA_PLATFORM", "xcb");
  app_ = std::make_unique<QGuiApplication>(argc, argv);
  desktop_ = makeDesktop ? makeDesktop() : std::make_unique<X11Desktop>();
}

X11Session::~X11Session() = default;

DesktopServices& X11Session::Desktop() { return *desktop_; }

}  // namespace quorv
