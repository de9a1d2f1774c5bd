/*
 * Answers questions about X windows from their properties and their place in the tree. Property
 * reads go through Card32s, and the search for a client window looks for WM_STATE first upwards,
 * then downwards. Calls that report failure give an empty list, an empty rectangle or kNoWindow,
 * which callers must test for. ServerTime stands apart and needs a connection whose events the
 * caller may consume.
 */
#include <cstring>
#include <deque>
#include <string>

#include "platform/x11/X11Internal.h"

namespace quorv::x11 {

WindowTree::WindowTree(Display* dpy) : dpy_(dpy), root_(DefaultRootWindow(dpy)) {
  // Screen 0 gives "_NET_WM_CM_S0". The string must outlive the loop below, as names holds only a
  // pointer into it.
  const std::string cm = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
  const char* names[] = {"_NET_ACTIVE_WINDOW",
                         "_NET_CLIENT_LIST_STACKING",
                         "WM_STATE",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_HIDDEN",
                         "_NET_WM_STATE_MAXIMIZED_VERT",
                         "_NET_WM_STATE_MAXIMIZED_HORZ",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_FRAME_EXTENTS",
                         "_GTK_FRAME_EXTENTS",
                         "_NET_WORKAREA",
                         "_NET_CURRENT_DESKTOP",
                         cm.c_str(),
                         "_NET_CLIENT_LIST",
                         "_NET_WM_STRUT_PARTIAL",
                         "_NET_WM_STRUT"};
  // Paired with names by position. The assertion compares only the lengths, so a new atom must go
  // in the same place in both lists.
  Atom* out[] = {
      &atoms.activeWindow, &atoms.clientListStacking, &atoms.wmState,      &atoms.netWmState,
      &atoms.stateHidden,  &atoms.stateMaxVert,       &atoms.stateMaxHorz, &atoms.stateAbove,
      &atoms.frameExtents, &atoms.gtkFrameExtents,    &atoms.workArea,     &atoms.currentDesktop,
      &atoms.cmOwner,      &atoms.clientList,         &atoms.strutPartial, &atoms.strut};
  static_assert(std::size(names) == std::size(out));
  for (size_t i = 0; i < std::size(names); ++i) *out[i] = Intern(names[i]);
}

Atom WindowTree::Intern(const char* name) const { return XInternAtom(dpy_, name, False); }

// Reads at most 4096 values. A missing property, one of another format and a failed read all give
// an empty list.
std::vector<unsigned long> WindowTree::Card32s(Window w, Atom property) const {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (w == kNoWindow || XGetWindowProperty(dpy_, w, property, 0, 4096, False, AnyPropertyType,
                                           &type, &format, &count, &after, &data) != Success)
    return {};
  std::vector<unsigned long> values;
  if (data && format == 32 && count > 0) {  // no items: no buffer to copy into
    values.resize(count);
    // Xlib hands out format 32 items as C longs, whatever their width: three items take 24 bytes
    // where a long has 8.
    std::memcpy(values.data(), data, count * sizeof(unsigned long));
  }
  if (data) XFree(data);
  return values;
}

bool WindowTree::HasState(Window w, Atom state) const {
  for (unsigned long s : Card32s(w, atoms.netWmState))
    if (s == state) return true;
  return false;
}

// The root's parent is reported as none, which ends the upward walks.
Window WindowTree::Parent(Window w) const {
  Window rootRet = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy_, w, &rootRet, &parent, &children, &count)) return kNoWindow;
  if (children) XFree(children);
  return parent;
}

std::vector<Window> WindowTree::Children(Window w) const {
  Window rootRet = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy_, w, &rootRet, &parent, &children, &count)) return {};
  std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  return list;
}

// The window itself counts as its own ancestor; the root is never returned.
Window WindowTree::ManagedAncestor(Window w) const {
  for (Window x = w; x != kNoWindow && x != root_; x = Parent(x))
    if (!Card32s(x, atoms.wmState).empty()) return x;
  return kNoWindow;
}

// Goes level by level, so the client nearest to w wins. With depth 3, w is level 0 and windows
// down to level 3 are tested, but their children are not queued.
Window WindowTree::FindClientBelow(Window w, int depth) const {
  std::deque<std::pair<Window, int>> queue{{w, 0}};
  while (!queue.empty()) {
    const auto [x, level] = queue.front();
    queue.pop_front();
    if (!Card32s(x, atoms.wmState).empty()) return x;
    if (level < depth)
      for (Window c : Children(x)) queue.push_back({c, level + 1});
  }
  return kNoWindow;
}

// For a window manager's frame the walk up finds nothing; the frame is then top, and the client is
// found below it. A window with no client either way is returned as it is.
Window WindowTree::ClientOf(Window w) const {
  if (const Window managed = ManagedAncestor(w)) return managed;
  Window top = w;  // the child of the root that holds w
  for (Window x = w; x != kNoWindow && x != root_; x = Parent(x)) top = x;
  // For the root itself a search below would pick some unrelated client.
  if (top == root_) return w;
  const Window client = FindClientBelow(top, 3);
  return client ? client : w;
}

TRect WindowTree::OuterRect(Window w) const {
  XWindowAttributes a;
  int x = 0, y = 0;
  Window child = 0;
  // The position in the attributes is relative to the parent, so the origin inside the border is
  // translated to the root instead.
  if (w == kNoWindow || !XGetWindowAttributes(dpy_, w, &a) ||
      !XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child))
    return {};
  const int b = a.border_width;
  TRect r{x - b, y - b, x + a.width + b, y + a.height + b};
  const std::vector<unsigned long> e = Card32s(w, atoms.frameExtents);
  // The extents come as left, right, top, bottom. With 2, 2, 30, 2 a borderless 200 by 100 window
  // at (100, 100) becomes 98, 70, 302, 202.
  if (e.size() >= 4)
    r = {r.left - int(e[0]), r.top - int(e[2]), r.right + int(e[1]), r.bottom + int(e[3])};
  return r;
}

TRect WindowTree::RootRect() const {
  const int screen = DefaultScreen(dpy_);
  return {0, 0, DisplayWidth(dpy_, screen), DisplayHeight(dpy_, screen)};
}

void WindowTree::SendToRoot(Window w, Atom type, long l0, long l1, long l2, long l3) const {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = l0;
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(dpy_);
}

Time ServerTime(Display* own) {
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  const Window w = XCreateWindow(own, DefaultRootWindow(own), -1, -1, 1, 1, 0, 0, InputOnly,
                                 CopyFromParent, CWEventMask, &a);
  // Appending nothing leaves the property's contents alone but still raises a PropertyNotify,
  // which carries the server's time.
  XChangeProperty(own, w, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XSync(own, False);
  XEvent ev{};
  // After the sync the event is already queued, so a check that does not wait is enough.
  const bool got = XCheckTypedWindowEvent(own, w, PropertyNotify, &ev);
  XDestroyWindow(own, w);
  XFlush(own);
  return got ? ev.xproperty.time : CurrentTime;
}

}  // namespace quorv::x11
