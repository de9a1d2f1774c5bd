#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/desktop/DesktopGeometry.h"
#include "core/desktop/GrabError.h"
#include "platform/x11/X11Internal.h"

namespace quorv::x11 {
namespace {

// One colour channel of a pixel value as 8 bits.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

bool IsBgrx(const XImage* img) {
  return img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xFF0000 &&
         img->green_mask == 0xFF00 && img->blue_mask == 0xFF;
}

// Puts the server's picture of `part` into the grab `out` of r, as B, G, R, 0.
void PutImage(TBitmap& out, const TRect& r, const TRect& part, XImage* img) {
  if (IsBgrx(img))
    return PutBgrx(out, r, part, reinterpret_cast<const uint8_t*>(img->data),
                   size_t(img->bytes_per_line));
  const int dx = part.left - r.left, dy = part.top - r.top;
  for (int y = 0; y < img->height; ++y) {
    uint8_t* o = out.ScanLine(dy + y) + size_t(dx) * 4;
    for (int x = 0; x < img->width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      o[x * 4] = Channel(p, img->blue_mask);
      o[x * 4 + 1] = Channel(p, img->green_mask);
      o[x * 4 + 2] = Channel(p, img->red_mask);
      o[x * 4 + 3] = 0;
    }
  }
}

// The rows of the screen read through shared memory at a time: a band small enough to stay
// in the processor's cache while it is copied, and to keep little memory between grabs.
constexpr size_t kBandBytes = size_t(2) << 20;

// Records the first X error of the requests made while it lives, in place of the
// installed handler (Qt's, which drops them). One at a time: X is used from one thread.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* dpy) : dpy_(dpy) {
    XSync(dpy_, False);
    current_ = this;
    previous_ = XSetErrorHandler(&Record);
  }
  ~ErrorTrap() {
    XSync(dpy_, False);
    XSetErrorHandler(previous_);
    current_ = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // The error's name as the server's error database gives it ("BadMatch (invalid
  // parameter attributes)"), empty when there was none.
  std::string Error() {
    XSync(dpy_, False);
    if (code_ == 0) return {};
    char text[256] = {};
    XGetErrorText(dpy_, code_, text, sizeof text);
    return text;
  }

 private:
  static int Record(Display*, XErrorEvent* e) {
    if (current_ && current_->code_ == 0) current_->code_ = e->error_code;
    return 0;
  }

  static inline ErrorTrap* current_ = nullptr;
  Display* dpy_;
  XErrorHandler previous_ = nullptr;
  int code_ = 0;
};

[[noreturn]] void ThrowUnreadable(const std::string& xError) {
  std::string message = "画面を読み取れません";
  if (!xError.empty()) message += " (X のエラー: " + xError + ")";
  message +=
      "。Wayland のデスクトップでは、画面はデスクトップのスクリーンショット ポータル "
      "(xdg-desktop-portal) を通してしか読み取れません。";
  throw TGrabError(message);
}

}  // namespace

bool SetBackgroundPicture(Display* dpy, Window w, const TBitmap& picture) {
  XWindowAttributes wa{};
  if (!XGetWindowAttributes(dpy, w, &wa) || (wa.depth != 24 && wa.depth != 32) ||
      picture.PixelFormat() != TPixelFormat::pfDevice)
    return false;
  TBitmap opaque;
  if (wa.depth == 32) {
    opaque = picture;
    for (int y = 0; y < opaque.Height(); ++y)
      for (int x = 0; x < opaque.Width(); ++x) opaque.ScanLine(y)[size_t(x) * 4 + 3] = 0xFF;
  }
  const TBitmap& shown = wa.depth == 32 ? opaque : picture;
  // The image only borrows the bitmap's rows.
  XImage* img =
      XCreateImage(dpy, wa.visual, unsigned(wa.depth), ZPixmap, 0,
                   reinterpret_cast<char*>(const_cast<uint8_t*>(shown.Bits())),
                   unsigned(shown.Width()), unsigned(shown.Height()), 32, int(shown.Stride()));
  if (!img) return false;
  const bool fits = IsBgrx(img);
  if (fits) {
    const Pixmap pm = XCreatePixmap(dpy, w, unsigned(shown.Width()), unsigned(shown.Height()),
                                    unsigned(wa.depth));
    GC gc = XCreateGC(dpy, pm, 0, nullptr);
    XPutImage(dpy, pm, gc, img, 0, 0, 0, 0, unsigned(shown.Width()), unsigned(shown.Height()));
    XFreeGC(dpy, gc);
    XSetWindowBackgroundPixmap(dpy, w, pm);
    XFreePixmap(dpy, pm);
  }
  img->data = nullptr;
  XDestroyImage(img);
  return fits;
}

ScreenGrabber::~ScreenGrabber() { DropSegment(); }

void ScreenGrabber::DropSegment() {
  if (shmSize_ == 0) return;
  XShmDetach(tree_.dpy(), &shm_);
  XSync(tree_.dpy(), False);
  shmdt(shm_.shmaddr);
  shmSize_ = 0;
}

// Keeps one segment at least `bytes` large, attached to the server.
bool ScreenGrabber::EnsureSegment(size_t bytes) {
  if (shmSize_ >= bytes) return true;
  DropSegment();
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* addr = shmat(id, nullptr, 0);
  shmctl(id, IPC_RMID, nullptr);  // freed once both sides have detached
  if (addr == reinterpret_cast<void*>(-1)) return false;
  shm_.shmid = id;
  shm_.shmaddr = static_cast<char*>(addr);
  shm_.readOnly = False;
  if (!XShmAttach(tree_.dpy(), &shm_)) {
    shmdt(addr);
    return false;
  }
  XSync(tree_.dpy(), False);
  shmSize_ = bytes;
  return true;
}

XImage* ScreenGrabber::ShmImage(const TRect& on) {
  Display* dpy = tree_.dpy();
  if (shmFailed_ || !XShmQueryExtension(dpy)) return nullptr;
  const int screen = DefaultScreen(dpy);
  XImage* img =
      XShmCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)), ZPixmap,
                      nullptr, &shm_, unsigned(on.Width()), unsigned(on.Height()));
  if (!img) return nullptr;
  const size_t bytes = size_t(img->bytes_per_line) * size_t(img->height);
  if (EnsureSegment(bytes)) {
    img->data = shm_.shmaddr;
    if (XShmGetImage(dpy, tree_.root(), img, on.left, on.top, AllPlanes)) return img;
  }
  // The server cannot share memory with us (a remote display, for one).
  shmFailed_ = true;
  DropSegment();
  img->data = nullptr;
  XDestroyImage(img);
  return nullptr;
}

TBitmap ScreenGrabber::Grab(const TRect& r) {
  const TRect on = IntersectRect(r, tree_.RootRect());
  if (IsRectEmpty(on)) return BlackGrabBitmap(r);
  TBitmap out = GrabBitmap(r, on);
  {
    // A server that cannot share memory with us refuses it with an error of its own.
    const ErrorTrap shmTrap(tree_.dpy());
    const int band = int(std::max<size_t>(1, kBandBytes / (size_t(on.Width()) * 4)));
    bool whole = true;
    for (int top = on.top; top < on.bottom && whole; top += band) {
      const TRect part{on.left, top, on.right, std::min(top + band, on.bottom)};
      XImage* img = ShmImage(part);
      whole = img != nullptr;
      if (!img) break;
      PutImage(out, r, part, img);
      img->data = nullptr;  // the segment is kept for the next band and grab
      XDestroyImage(img);
    }
    if (whole) return out;
  }
  // A server may refuse to give out the root's pixels (Xwayland refuses them with
  // BadMatch): that is reported, never returned as a black picture.
  ErrorTrap trap(tree_.dpy());
  XImage* img = XGetImage(tree_.dpy(), tree_.root(), on.left, on.top, unsigned(on.Width()),
                          unsigned(on.Height()), AllPlanes, ZPixmap);
  if (!img) ThrowUnreadable(trap.Error());
  PutImage(out, r, on, img);
  XDestroyImage(img);
  return out;
}

namespace {

// Strip windows wait just off the screen's top left corner.
constexpr int kParkMargin = 16;
// A frame is at most four strips, and one frame is erased before the next is drawn.
constexpr int kStripsKept = 4;

}  // namespace

Inverter::Inverter(const WindowTree& tree, ScreenGrabber& grabber)
    : tree_(tree), grabber_(grabber) {
  XVisualInfo alpha{};
  Display* dpy = tree_.dpy();
  if (XMatchVisualInfo(dpy, DefaultScreen(dpy), 32, TrueColor, &alpha)) {
    alphaVisual_ = alpha.visual;
    alphaColormap_ = XCreateColormap(dpy, tree_.root(), alpha.visual, AllocNone);
  }
  // Mapped now, long before a frame is shown, so that a compositor's fade-in has
  // ended by then.
  ParkNewStrips();
  stripsCompositor_ = Compositor();
  XFlush(tree_.dpy());
}

Inverter::~Inverter() {
  for (Window w : all_) XDestroyWindow(tree_.dpy(), w);
  if (gc_) XFreeGC(tree_.dpy(), gc_);
  if (alphaColormap_) XFreeColormap(tree_.dpy(), alphaColormap_);
  XFlush(tree_.dpy());
}

Window Inverter::Compositor() const { return XGetSelectionOwner(tree_.dpy(), tree_.atoms.cmOwner); }

void Inverter::Invert(std::span<const TRect> rects) {
  // A rectangle given twice is inverted twice: nothing changes there.
  std::vector<TRect> toggled;
  for (const TRect& r : rects) {
    if (IsRectEmpty(r)) continue;
    const auto twice = std::find(toggled.begin(), toggled.end(), r);
    if (twice != toggled.end())
      toggled.erase(twice);
    else
      toggled.push_back(r);
  }
  Display* dpy = tree_.dpy();
  const Window compositor = Compositor();
  std::vector<TRect> hide, show;
  for (const TRect& r : toggled) {
    if (std::any_of(shown_.begin(), shown_.end(), [&](const Strip& s) { return s.r == r; }))
      hide.push_back(r);
    else if (compositor)
      show.push_back(r);
    else
      FillInverted(r);
  }
  // A compositor that started after the strips were mapped may never draw
  // them: the parked ones are made anew for it (the first frame then fades in).
  if (compositor && compositor != stripsCompositor_ && shown_.empty() && !show.empty()) {
    for (const Parked& p : parked_) {
      XDestroyWindow(dpy, p.w);
      all_.erase(std::find(all_.begin(), all_.end(), p.w));
    }
    parked_.clear();
    ParkNewStrips();
    stripsCompositor_ = compositor;
  }
  if (!hide.empty() || !show.empty()) Restrip(hide, show);
  XFlush(dpy);
}

void Inverter::FillInverted(const TRect& r) {
  Display* dpy = tree_.dpy();
  if (!gc_) {
    XGCValues v{};
    v.function = GXinvert;
    v.subwindow_mode = IncludeInferiors;
    gc_ = XCreateGC(dpy, tree_.root(), GCFunction | GCSubwindowMode, &v);
  }
  XFillRectangle(dpy, tree_.root(), gc_, r.left, r.top, unsigned(r.Width()), unsigned(r.Height()));
}

namespace {

uint32_t* Pixel(TBitmap& b, int x, int y) { return reinterpret_cast<uint32_t*>(b.ScanLine(y)) + x; }

uint32_t PixelOf(const TBitmap& b, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, b.ScanLine(y) + size_t(x) * 4, 4);
  return v;
}
bool Covers(const TRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// A strip for r, filled off the screen. What lies under it comes from the screen,
// except where strips shown so far cover it: the screen there may or may not show
// them yet (the compositor draws them when it gets to it), so their own record is
// taken.
Inverter::Strip Inverter::PrepareStrip(const TRect& r) {
  const Parked parked = TakeParkedWindow(r);
  Strip strip{parked.w, r, grabber_.Grab(r)};
  for (const Strip& other : shown_) {
    const TRect common = IntersectRect(other.r, r);
    for (int y = common.top; y < common.bottom; ++y)
      for (int x = common.left; x < common.right; ++x)
        *Pixel(strip.under, x - r.left, y - r.top) =
            PixelOf(other.under, x - other.r.left, y - other.r.top);
  }
  if (parked.width != r.Width() || parked.height != r.Height())
    XMoveResizeWindow(tree_.dpy(), strip.w, -r.Width() - kParkMargin, -r.Height() - kParkMargin,
                      unsigned(r.Width()), unsigned(r.Height()));
  return strip;
}

// The new strips are made ready off the screen, and then all strips that come and
// go are moved at once, with no round trip to the server in between: a compositor
// draws the frame whole or not at all, never one strip a frame ahead of the others.
void Inverter::Restrip(const std::vector<TRect>& hide, const std::vector<TRect>& show) {
  Display* dpy = tree_.dpy();
  std::vector<Strip> arriving;
  for (const TRect& r : show) arriving.push_back(PrepareStrip(r));
  std::vector<Parked> leaving;
  for (const TRect& r : hide) {
    const auto it =
        std::find_if(shown_.begin(), shown_.end(), [&](const Strip& s) { return s.r == r; });
    leaving.push_back({it->w, r.Width(), r.Height()});
    shown_.erase(it);
  }
  // Every strip that meets a change is painted anew, the new ones (last in the
  // list) first: they are off the screen still.
  const size_t staying = shown_.size();
  for (Strip& s : arriving) shown_.push_back(std::move(s));
  const auto changed = [&](const TRect& r) {
    const auto meets = [&](const TRect& t) { return !IsRectEmpty(IntersectRect(r, t)); };
    return std::any_of(hide.begin(), hide.end(), meets) ||
           std::any_of(show.begin(), show.end(), meets);
  };
  for (size_t i = shown_.size(); i-- > 0;)
    if (i >= staying || changed(shown_[i].r)) Repaint(shown_[i]);
  for (const Parked& p : leaving) {
    XMoveWindow(dpy, p.w, -p.width - kParkMargin, -p.height - kParkMargin);
    parked_.push_back(p);
  }
  for (size_t i = staying; i < shown_.size(); ++i) {
    XWindowChanges c{};
    c.x = shown_[i].r.left;
    c.y = shown_[i].r.top;
    c.stack_mode = Above;
    XConfigureWindow(dpy, shown_[i].w, CWX | CWY | CWStackMode, &c);
  }
}

// Gives s the pixels under it, inverted once for each shown strip covering them
// (so where two strips overlap the screen shows through).
void Inverter::Repaint(const Strip& s) {
  TBitmap shows = s.under;
  for (int y = s.r.top; y < s.r.bottom; ++y)
    for (int x = s.r.left; x < s.r.right; ++x) {
      bool inverted = false;
      for (const Strip& t : shown_) inverted ^= Covers(t.r, x, y);
      if (inverted) *Pixel(shows, x - s.r.left, y - s.r.top) ^= 0x00FFFFFFu;
    }
  SetBackgroundPicture(tree_.dpy(), s.w, shows);
  XClearWindow(tree_.dpy(), s.w);
}

Inverter::Parked Inverter::TakeParkedWindow(const TRect& r) {
  if (parked_.empty()) return {NewStripWindow(), 1, 1};
  auto it = std::find_if(parked_.begin(), parked_.end(), [&](const Parked& p) {
    return p.width == r.Width() && p.height == r.Height();
  });
  if (it == parked_.end()) it = parked_.end() - 1;
  const Parked p = *it;
  parked_.erase(it);
  return p;
}

void Inverter::ParkNewStrips() {
  for (int i = 0; i < kStripsKept; ++i) parked_.push_back({NewStripWindow(), 1, 1});
}

// A mapped 1 x 1 window off the screen that lets the pointer pass through. Its
// type "desktop" keeps shadows off in picom, its alpha channel in xcompmgr (-c), an
// explicit full opacity keeps picom's inactive-window dimming off, and
// _COMPTON_SHADOW = 0 asks compton and picom once more for no shadow.
Window Inverter::NewStripWindow() {
  Display* dpy = tree_.dpy();
  const int screen = DefaultScreen(dpy);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  unsigned long mask = CWOverrideRedirect | CWBackPixel;
  int depth = CopyFromParent;
  Visual* visual = CopyFromParent;
  if (alphaVisual_) {
    a.background_pixel = 0xFF000000ul;  // opaque black
    a.border_pixel = 0;
    a.colormap = alphaColormap_;
    mask |= CWBorderPixel | CWColormap;
    depth = 32;
    visual = alphaVisual_;
  } else {
    a.background_pixel = BlackPixel(dpy, screen);
  }
  const Window w = XCreateWindow(dpy, tree_.root(), -1 - kParkMargin, -1 - kParkMargin, 1, 1, 0,
                                 depth, InputOutput, visual, mask, &a);
  const auto setCard32 = [&](const char* name, Atom type, unsigned long value) {
    XChangeProperty(dpy, w, tree_.Intern(name), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  };
  setCard32("_NET_WM_WINDOW_TYPE", XA_ATOM, tree_.Intern("_NET_WM_WINDOW_TYPE_DESKTOP"));
  setCard32("_NET_WM_WINDOW_OPACITY", XA_CARDINAL, 0xFFFFFFFFul);
  setCard32("_COMPTON_SHADOW", XA_CARDINAL, 0);
  XShapeCombineRectangles(dpy, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, 0);
  XMapWindow(dpy, w);
  all_.push_back(w);
  return w;
}

}  // namespace quorv::x11
