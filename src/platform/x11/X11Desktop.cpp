#include "platform/x11/X11Desktop.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/desktop/DesktopGeometry.h"
#include "platform/x11/X11Internal.h"

namespace quorv {

using x11::kNoWindow;

struct X11Desktop::Impl : QAbstractNativeEventFilter {
  Impl(X11Desktop& owner, Display* dpy, xcb_connection_t* conn)
      : desktop(owner), tree(dpy), grabber(tree), hotKeys(tree, conn) {}

  // Hotkey presses arrive as key events on the root; they are reported after the
  // event has been handled, from the event loop.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    const int id = hotKeys.Match(key->detail, key->state);
    if (id < 0) return false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, id] {
          if (desktop.onHotKey) desktop.onHotKey(id);
        },
        Qt::QueuedConnection);
    return true;
  }

  X11Desktop& desktop;
  x11::WindowTree tree;
  x11::ScreenGrabber grabber;
  // Made at once where the program's picker may use it, else at its first use.
  std::optional<x11::Inverter> inverter;
  x11::HotKeys hotKeys;

  ~Impl() override {
    if (timeSource) XCloseDisplay(timeSource);
  }
  // The server's time, read on a connection of our own, whose events we may read.
  Time Now() {
    if (!timeSource) timeSource = XOpenDisplay(DisplayString(tree.dpy()));
    return timeSource ? x11::ServerTime(timeSource) : CurrentTime;
  }
  Display* timeSource = nullptr;
};

namespace {

auto* X11App() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!app || !app->display() || !app->connection())
    throw std::runtime_error("the desktop services need the X11 (xcb) platform");
  return app;
}

}  // namespace

X11Desktop::X11Desktop()
    : d_(std::make_unique<Impl>(*this, X11App()->display(), X11App()->connection())) {
  d_->inverter.emplace(d_->tree, d_->grabber);
  QCoreApplication::instance()->installNativeEventFilter(d_.get());
}

X11Desktop::X11Desktop(_XDisplay* display) : d_(std::make_unique<Impl>(*this, display, nullptr)) {}

X11Desktop::~X11Desktop() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(d_.get());
}

WindowId X11Desktop::ForegroundWindow() {
  const std::vector<unsigned long> active =
      d_->tree.Card32s(d_->tree.root(), d_->tree.atoms.activeWindow);
  if (!active.empty() && active[0] != kNoWindow) return active[0];
  Window focus = kNoWindow;
  int revert = 0;
  XGetInputFocus(d_->tree.dpy(), &focus, &revert);
  if (focus == kNoWindow || focus == PointerRoot || focus == d_->tree.root()) return 0;
  return d_->tree.ClientOf(focus);
}

WindowId X11Desktop::NextWindowBelow(WindowId w) {
  const std::vector<unsigned long> stack =
      d_->tree.Card32s(d_->tree.root(), d_->tree.atoms.clientListStacking);  // bottom first
  for (size_t i = 1; i < stack.size(); ++i)
    if (stack[i] == w) return stack[i - 1];
  return 0;
}

std::vector<WindowId> X11Desktop::StackedWindows() {
  const std::vector<unsigned long> stack =
      d_->tree.Card32s(d_->tree.root(), d_->tree.atoms.clientListStacking);  // bottom first
  return {stack.rbegin(), stack.rend()};
}

bool X11Desktop::IsVisible(WindowId w) {
  XWindowAttributes a;
  return w != 0 && XGetWindowAttributes(d_->tree.dpy(), w, &a) && a.map_state == IsViewable;
}

bool X11Desktop::IsMinimized(WindowId w) {
  const std::vector<unsigned long> wmState = d_->tree.Card32s(w, d_->tree.atoms.wmState);
  return d_->tree.HasState(w, d_->tree.atoms.stateHidden) ||
         (!wmState.empty() && wmState[0] == IconicState);
}

bool X11Desktop::IsMaximized(WindowId w) {
  return d_->tree.HasState(w, d_->tree.atoms.stateMaxVert) &&
         d_->tree.HasState(w, d_->tree.atoms.stateMaxHorz) && !IsMinimized(w);
}

TRect X11Desktop::WindowRect(WindowId w) { return d_->tree.OuterRect(w); }

std::optional<TRect> X11Desktop::FrameBounds(WindowId w) {
  const std::vector<unsigned long> gtk = d_->tree.Card32s(w, d_->tree.atoms.gtkFrameExtents);
  if (gtk.size() < 4 && d_->tree.Card32s(w, d_->tree.atoms.frameExtents).size() < 4)
    return std::nullopt;
  TRect r = d_->tree.OuterRect(w);
  if (gtk.size() >= 4)
    r = {r.left + int(gtk[0]), r.top + int(gtk[2]), r.right - int(gtk[1]), r.bottom - int(gtk[3])};
  return r;
}

TRect X11Desktop::WorkArea() { return x11::WorkAreaOn(d_->tree, DesktopRect()); }

TRect X11Desktop::WorkAreaOf(WindowId w) {
  Display* dpy = d_->tree.dpy();
  const TRect monitor =
      MonitorOf(x11::Monitors(dpy, d_->tree.root()), d_->tree.OuterRect(w), DesktopRect());
  return x11::WorkAreaOn(d_->tree, monitor);
}

WindowId X11Desktop::DesktopWindow() { return d_->tree.root(); }

TRect X11Desktop::DesktopRect() {
  Display* dpy = d_->tree.dpy();
  const Window root = d_->tree.root();
  return PrimaryDisplay(x11::Monitors(dpy, root), x11::PrimaryOutputRect(dpy, root),
                        d_->tree.RootRect());
}

int X11Desktop::DisplayBitsPerPixel() {
  Display* dpy = d_->tree.dpy();
  const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
  int count = 0, bits = depth;
  if (XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    XFree(formats);
  }
  return bits;
}

TBitmap X11Desktop::GrabScreen(const TRect& r) { return d_->grabber.Grab(r); }

// The deepest mapped window at p; over a window manager's frame or decoration,
// the client of that frame (as its title bar belongs to it).
WindowId X11Desktop::WindowFromPoint(TPoint p) {
  Display* dpy = d_->tree.dpy();
  const Window root = d_->tree.root();
  Window w = root;
  for (int depth = 0; depth < 64; ++depth) {
    int x = 0, y = 0;
    Window child = kNoWindow;
    if (!XTranslateCoordinates(dpy, root, w, p.x, p.y, &x, &y, &child) || child == kNoWindow) break;
    w = child;
  }
  return d_->tree.ManagedAncestor(w) ? w : d_->tree.ClientOf(w);
}

TPoint X11Desktop::CursorPos() {
  Window rootRet = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(d_->tree.dpy(), d_->tree.root(), &rootRet, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

DesktopServices::Buttons X11Desktop::ButtonState() {
  Window rootRet = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(d_->tree.dpy(), d_->tree.root(), &rootRet, &child, &rx, &ry, &wx, &wy, &mask);
  // Presses that came and went since the last reading arrive as events; they are read
  // only once the server has sent every event up to now.
  std::pair<bool, bool> pressed{false, false};
  if (x11::WatchButtonPresses(d_->tree.dpy(), d_->tree.root())) {
    XSync(d_->tree.dpy(), False);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pressed = x11::TakeButtonPresses();
  }
  return {(mask & Button1Mask) != 0 || pressed.first, (mask & Button3Mask) != 0 || pressed.second};
}

void X11Desktop::ForgetButtonPresses() {
  if (!x11::WatchButtonPresses(d_->tree.dpy(), d_->tree.root())) return;
  XSync(d_->tree.dpy(), False);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  x11::TakeButtonPresses();
}

// Asks the window manager to activate (raise and focus) the window and waits
// briefly until it has, so that the window is on top and repainted before
// anything is drawn over it.
void X11Desktop::BringToFront(WindowId w) {
  const Window client = w ? d_->tree.ClientOf(w) : kNoWindow;
  // The root and unmanaged (override-redirect) windows cannot be activated.
  if (client == kNoWindow || client == d_->tree.root() || !d_->tree.ManagedAncestor(client)) return;
  const auto isActive = [&] {
    const std::vector<unsigned long> a =
        d_->tree.Card32s(d_->tree.root(), d_->tree.atoms.activeWindow);
    return !a.empty() && a[0] == client;
  };
  if (isActive()) return;
  // With the time of now, as a user's click would carry: a desktop that keeps programs
  // from taking the focus (GNOME) goes by it.
  d_->tree.SendToRoot(client, d_->tree.atoms.activeWindow, 2, d_->Now(), 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  while (!isActive() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  XSync(d_->tree.dpy(), False);
}

void X11Desktop::Sync() { XSync(d_->tree.dpy(), False); }

void X11Desktop::SetTopmost(WindowId w, bool on) {
  const Window client = w ? d_->tree.ClientOf(w) : kNoWindow;
  if (client == kNoWindow || client == d_->tree.root()) return;
  d_->tree.SendToRoot(client, d_->tree.atoms.netWmState, on ? 1 : 0,
                      long(d_->tree.atoms.stateAbove), 0, 2);
}

void X11Desktop::InvertRects(std::span<const TRect> rects) {
  if (!d_->inverter) d_->inverter.emplace(d_->tree, d_->grabber);
  d_->inverter->Invert(rects);
}

bool X11Desktop::GrabHotKey(int id, TShortCut key) {
  return d_->hotKeys.CanGrab() && d_->hotKeys.Grab(id, key);
}

bool X11Desktop::UngrabHotKey(int id) { return d_->hotKeys.Ungrab(id); }

}  // namespace quorv
