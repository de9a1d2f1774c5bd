/*
 * Creates and inspects X windows over a connection separate from the tests' own, and holds helpers
 * for pictures, programs and waiting. Requests are queued by Xlib, so methods that change
 * something end in Sync, which also brings in their errors. Those go through one process-wide
 * handler into a map keyed by connection, from which TakeErrors collects them. Failed queries give
 * empty results instead of throwing.
 */
#include "ForeignClient.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QtTest/QTest>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>

namespace quorv::test {
namespace {

std::map<Display*, std::vector<int>> gErrors;

// Xlib's default handler would end the process. Xlib ignores the returned value.
int RecordError(Display* dpy, XErrorEvent* e) {
  gErrors[dpy].push_back(e->error_code);
  return 0;
}

}  // namespace

ForeignClient::ForeignClient() : dpy_(XOpenDisplay(nullptr)) {
  if (!dpy_) throw std::runtime_error("no X display");
  root_ = DefaultRootWindow(dpy_);
  // Xlib's handler is one for the process; this one only records (as Qt's
  // silent handler does for the program's connection).
  XSetErrorHandler(RecordError);
}

// Closing can still deliver errors, so the map entry is erased after it; erased earlier, it could
// be created again.
ForeignClient::~ForeignClient() {
  for (Window w : windows_) XDestroyWindow(dpy_, w);
  XCloseDisplay(dpy_);
  gErrors.erase(dpy_);
}

// Without the Sync, errors of requests still under way would turn up in a later call. The swap
// leaves the stored list empty.
std::vector<int> ForeignClient::TakeErrors() {
  Sync();
  std::vector<int> e;
  e.swap(gErrors[dpy_]);
  return e;
}

Window ForeignClient::Create(TRect rect, unsigned long rgb, unsigned flags, Window parentWindow,
                             const TBitmap* picture) {
  XSetWindowAttributes a{};
  a.background_pixel = rgb;
  a.override_redirect = (flags & kOverrideRedirect) != 0;
  a.event_mask = ButtonPressMask;
  const Window parent = parentWindow ? parentWindow : root_;
  const Window w =
      XCreateWindow(dpy_, parent, rect.left, rect.top, unsigned(rect.Width()),
                    unsigned(rect.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
  if (picture && !x11::SetBackgroundPicture(dpy_, w, *picture))
    throw std::runtime_error("the test display is not 24 bits deep");
  if (!parentWindow && !(flags & kOverrideRedirect)) {
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PWinGravity;
    hints.x = rect.left;
    hints.y = rect.top;
    hints.width = rect.Width();
    hints.height = rect.Height();
    hints.win_gravity = StaticGravity;  // rect is the client's place, the frame goes around it
    XSetWMNormalHints(dpy_, w, &hints);
    XStoreName(dpy_, w, "quorv test window");
    if (flags & kUndecorated) {
      const long motif[5] = {2, 0, 0, 0, 0};  // decorations: none
      const Atom hintsAtom = Atom_("_MOTIF_WM_HINTS");
      XChangeProperty(dpy_, w, hintsAtom, hintsAtom, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(motif), 5);
    }
  }
  XMapWindow(dpy_, w);
  // This settles the requests, but a window manager may still be placing or framing the window
  // when Create returns.
  Sync();
  // Children are not recorded, because the server destroys them with their parent.
  if (!parentWindow) windows_.push_back(w);
  return w;
}

void ForeignClient::SetCardinals(Window w, const char* property, const std::vector<long>& values) {
  // Format 32 means an array of long to Xlib, even where long has 64 bits.
  XChangeProperty(dpy_, w, Atom_(property), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
  Sync();
}

std::vector<unsigned long> ForeignClient::Cardinals(Window w, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> v;
  // Any type is accepted, so lists of atoms can be read too. At most 1024 items are fetched; a
  // missing property and an empty one both give an empty vector.
  if (XGetWindowProperty(dpy_, w, Atom_(property), 0, 1024, 0, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count > 0) {
    v.resize(count);
    std::memcpy(v.data(), data, count * sizeof(unsigned long));
  }
  if (data) XFree(data);
  return v;
}

bool ForeignClient::HasState(Window w, const char* state) {
  for (unsigned long s : Cardinals(w, "_NET_WM_STATE"))
    if (s == Atom_(state)) return true;
  return false;
}

void ForeignClient::SendToRoot(Window w, const char* type, long l0, long l1, long l2, long l3) {
  // Zeroing the event leaves the fifth data item 0.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = Atom_(type);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = l0;
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  XSendEvent(dpy_, root_, 0, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  Sync();
}

// Climbs until the parent is the root, so an unframed top-level returns itself. A destroyed window
// gives 0 and leaves an error for TakeErrors.
Window ForeignClient::TopOf(Window w) {
  for (;;) {
    Window rootRet = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy_, w, &rootRet, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root_) return w;
    w = parent;
  }
}

TRect ForeignClient::Geometry(Window w) {
  XWindowAttributes a;
  int x = 0, y = 0;
  Window child = 0;
  if (!XGetWindowAttributes(dpy_, w, &a) ||
      !XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child))
    return {};
  const int b = a.border_width;
  // The translated origin lies inside the border: 100x50 at (10, 20) with border 1 gives 9, 19,
  // 111, 71.
  return {x - b, y - b, x + a.width + b, y + a.height + b};
}

TBitmap Pattern(int width, int height, uint32_t seed) {
  TBitmap b(width, height, TPixelFormat::pfDevice);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      // One draw per pixel, row by row, so the picture depends on the width as well as the seed.
      const uint32_t v = rng();
      row[x * 4] = uint8_t(v);
      row[x * 4 + 1] = uint8_t(v >> 8);
      row[x * 4 + 2] = uint8_t(v >> 16);
      row[x * 4 + 3] = 0;
    }
  }
  return b;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  // Blocks until the program ends; a negative result means that it crashed or could not start.
  return QProcess::execute(QString::fromStdString(program), list);
}

bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  return QTest::qWaitFor(cond, timeoutMs);
}

}  // namespace quorv::test
