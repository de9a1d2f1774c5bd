// Pieces of the X11 desktop implementation. Only this folder includes X11
// headers; the macros of Xlib that clash with Qt and the standard library are
// removed after including them.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>

#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/desktop/DesktopGeometry.h"
#include "core/desktop/DesktopServices.h"

#undef Bool
#undef None
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Unsorted
#undef CursorShape
#undef FontChange

typedef struct xcb_connection_t xcb_connection_t;

namespace quorv::x11 {

constexpr Window kNoWindow = 0;

// Button presses anywhere on the display, from XInput 2 raw events on the root (which
// come whoever holds the pointer). WatchButtonPresses starts them once per program and
// is false without XInput 2.2; TakeButtonPresses returns the left and right presses
// since its previous call and forgets them.
bool WatchButtonPresses(Display* dpy, Window root);
std::pair<bool, bool> TakeButtonPresses();

// The server's time now, as a user's action would carry it: a property change on a
// window of `own` reports it. Reads events from `own`, so it is never the connection
// that Qt reads; CurrentTime when no time comes.
Time ServerTime(Display* own);

// Makes a pfDevice bitmap of the window's size its background (depth 24 with
// B, G, R, X pixels, or depth 32 with B, G, R and an opaque alpha); false when the
// window's format differs.
bool SetBackgroundPicture(Display* dpy, Window w, const TBitmap& picture);

// Window properties and the window tree, with the window manager's view of them
// (EWMH / ICCCM).
class WindowTree {
 public:
  explicit WindowTree(Display* dpy);

  Display* dpy() const { return dpy_; }
  Window root() const { return root_; }
  Atom Intern(const char* name) const;

  // Format-32 values of a property (any type); empty when absent or unreadable.
  std::vector<unsigned long> Card32s(Window w, Atom property) const;
  bool HasState(Window w, Atom state) const;
  Window Parent(Window w) const;
  std::vector<Window> Children(Window w) const;
  // The window or its nearest ancestor carrying WM_STATE (a managed client); 0
  // when there is none below the root.
  Window ManagedAncestor(Window w) const;
  // The managed client w belongs to: its managed ancestor, or for a window
  // manager's frame or decoration the client inside that frame; w itself when
  // neither exists (the root, override-redirect windows).
  Window ClientOf(Window w) const;
  // Outer rectangle in root coordinates including the border and the window
  // manager's frame (_NET_FRAME_EXTENTS).
  TRect OuterRect(Window w) const;
  TRect RootRect() const;
  // Sends an EWMH client message about w to the root window.
  void SendToRoot(Window w, Atom type, long l0, long l1, long l2, long l3) const;

  struct {
    Atom activeWindow, clientListStacking, wmState, netWmState, stateHidden, stateMaxVert,
        stateMaxHorz, stateAbove, frameExtents, gtkFrameExtents, workArea, currentDesktop, cmOwner,
        clientList, strutPartial, strut;
  } atoms;

 private:
  Window FindClientBelow(Window w, int depth) const;

  Display* dpy_;
  Window root_;
};

// The screen's monitors as RandR reports them (monitors where the server has
// them, else the rectangles of the active outputs), and the primary output's
// rectangle when one is set.
std::vector<TMonitor> Monitors(Display* dpy, Window root);
std::optional<TRect> PrimaryOutputRect(Display* dpy, Window root);

// The work area of one monitor: the monitor less the struts of the managed
// clients, or, when no client announces one, _NET_WORKAREA of the current
// desktop within the monitor.
TRect WorkAreaOn(const WindowTree& tree, const TRect& monitor);

// Screen grabs through a kept MIT-SHM segment, with XGetImage as the fallback.
class ScreenGrabber {
 public:
  explicit ScreenGrabber(const WindowTree& tree) : tree_(tree) {}
  ~ScreenGrabber();
  ScreenGrabber(const ScreenGrabber&) = delete;
  ScreenGrabber& operator=(const ScreenGrabber&) = delete;

  TBitmap Grab(const TRect& r);

 private:
  XImage* ShmImage(const TRect& on);
  bool EnsureSegment(size_t bytes);
  void DropSegment();

  const WindowTree& tree_;
  XShmSegmentInfo shm_{};
  size_t shmSize_ = 0;
  bool shmFailed_ = false;
};

// Inverted rectangles drawn over all windows: GXinvert on the root, or, while a
// compositing manager hides what is drawn on the root, small override-redirect
// windows showing the inverted pixels. Those strip windows are created and mapped
// once and then only moved on and off the screen, because compositors fade
// windows in when they are mapped; they are marked so that compositors draw them
// opaque and without a shadow.
class Inverter {
 public:
  Inverter(const WindowTree& tree, ScreenGrabber& grabber);
  ~Inverter();
  Inverter(const Inverter&) = delete;
  Inverter& operator=(const Inverter&) = delete;

  // Inverts the rectangles in one change of the screen.
  void Invert(std::span<const TRect> rects);

 private:
  // A strip window on the screen: its rectangle and the screen's pixels under it
  // without any strip (B, G, R, X).
  struct Strip {
    Window w;
    TRect r;
    TBitmap under;
  };

  // A strip window waiting off the screen, at the size it was last shown at. A
  // compositor draws a window that was resized only once it has fetched its new
  // picture, one or more frames later than a window that was only moved (picom 9),
  // so each strip of a blinking frame gets back a window of its size.
  struct Parked {
    Window w;
    int width, height;
  };

  // The compositing manager's window (the owner of _NET_WM_CM_S<screen>); 0 when none runs.
  Window Compositor() const;
  // Inverts r on the root, where nothing composites the screen.
  void FillInverted(const TRect& r);
  Strip PrepareStrip(const TRect& r);
  // Takes the strips at `hide` off the screen and puts new ones at `show`.
  void Restrip(const std::vector<TRect>& hide, const std::vector<TRect>& show);
  void Repaint(const Strip& s);
  // A parked window of r's size where there is one.
  Parked TakeParkedWindow(const TRect& r);
  void ParkNewStrips();
  Window NewStripWindow();

  const WindowTree& tree_;
  ScreenGrabber& grabber_;
  GC gc_ = nullptr;
  std::vector<Strip> shown_;
  std::vector<Parked> parked_;  // mapped, off the screen
  std::vector<Window> all_;
  Window stripsCompositor_ = 0;  // the compositor running when the parked strips were made
  // Strips have an alpha channel where the display offers one: compositors that draw
  // shadows themselves (xcompmgr -c) give such windows none.
  Visual* alphaVisual_ = nullptr;
  Colormap alphaColormap_ = 0;
};

// Global hotkeys: passive key grabs on the root for every combination of the
// lock modifiers.
class HotKeys {
 public:
  // `conn`: the xcb connection whose events are read for the presses; null where none are
  // (nothing is then grabbed).
  HotKeys(const WindowTree& tree, xcb_connection_t* conn) : tree_(tree), conn_(conn) {}
  bool CanGrab() const { return conn_ != nullptr; }
  ~HotKeys();
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  bool Grab(int id, TShortCut key);
  bool Ungrab(int id);
  // The id of the hotkey a key press with this keycode and modifier state
  // matches, or -1.
  int Match(unsigned keycode, unsigned state) const;

 private:
  struct Grabbed {
    int id;
    unsigned keycode;
    unsigned modifiers;
    std::vector<unsigned> masks;  // every modifier mask grabbed for it
  };
  std::vector<unsigned> LockVariants() const;
  void Release(const Grabbed& g);

  const WindowTree& tree_;
  xcb_connection_t* conn_;
  std::vector<Grabbed> grabbed_;
};

}  // namespace quorv::x11
