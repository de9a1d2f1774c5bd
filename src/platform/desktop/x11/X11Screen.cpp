/*
 * Reads the screen into bitmaps and inverts screen rectangles under X11. A grab starts as a black
 * bitmap and receives the on-screen part of the rectangle through a shared memory segment kept
 * between grabs, or through XGetImage once sharing has failed. Inversion draws straight on the
 * root window, or, while a compositing manager runs, shows a window that holds an inverted grab.
 * In either mode a second call with the same rectangle undoes the first.
 */
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <stdexcept>

#include "platform/desktop/DesktopGeometry.h"
#include "platform/desktop/x11/X11Internal.h"

namespace quorv::x11 {
namespace {

// One colour channel of a pixel value as 8 bits.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no set bit at which the search below could stop.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  // Stretches the channel's own range to 0..255: mask 0xF800 gives shift 11 and max 31, so a
  // channel value of 16 becomes 16 * 255 / 31 = 131.
  const unsigned long max = mask >> shift;
  return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

// True when the image's bytes already lie as B, G, R and a spare byte, so that CopyImage can take
// whole rows instead of asking for each pixel.
bool IsBgrx(const XImage* img) {
  return img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xFF0000 &&
         img->green_mask == 0xFF00 && img->blue_mask == 0xFF;
}

// Copies the image into dst at (dx, dy) as B, G, R, 0.
void CopyImage(XImage* img, TBitmap& dst, int dx, int dy) {
  for (int y = 0; y < img->height; ++y) {
    // The image must fit into dst at (dx, dy); Grab sees to that by intersecting r with the root
    // rectangle first.
    uint8_t* out = dst.ScanLine(dy + y) + size_t(dx) * 4;
    if (IsBgrx(img)) {
      std::memcpy(out, img->data + size_t(y) * img->bytes_per_line, size_t(img->width) * 4);
      // The spare byte may hold anything on arrival, so it is cleared to match the pixels written
      // by the slow path.
      for (int x = 0; x < img->width; ++x) out[x * 4 + 3] = 0;
      continue;
    }
    for (int x = 0; x < img->width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      out[x * 4] = Channel(p, img->blue_mask);
      out[x * 4 + 1] = Channel(p, img->green_mask);
      out[x * 4 + 2] = Channel(p, img->red_mask);
      out[x * 4 + 3] = 0;
    }
  }
}

}  // namespace

// Returns false and leaves the window's background alone unless the default depth is 24, the
// picture is pfDevice and the visual stores pixels as B, G, R.
bool SetBackgroundPicture(Display* dpy, Window w, const TBitmap& picture) {
  const int screen = DefaultScreen(dpy);
  if (DefaultDepth(dpy, screen) != 24 || picture.PixelFormat() != TPixelFormat::pfDevice)
    return false;
  // The image only borrows the bitmap's rows.
  XImage* img = XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0,
                             reinterpret_cast<char*>(const_cast<uint8_t*>(picture.Bits())),
                             unsigned(picture.Width()), unsigned(picture.Height()), 32,
                             int(picture.Stride()));
  if (!img) return false;
  const bool fits = IsBgrx(img);
  if (fits) {
    const Pixmap pm =
        XCreatePixmap(dpy, w, unsigned(picture.Width()), unsigned(picture.Height()), 24);
    GC gc = XCreateGC(dpy, pm, 0, nullptr);
    XPutImage(dpy, pm, gc, img, 0, 0, 0, 0, unsigned(picture.Width()), unsigned(picture.Height()));
    XFreeGC(dpy, gc);
    XSetWindowBackgroundPixmap(dpy, w, pm);
    // The server keeps the pixmap for as long as the window uses it as background, so our handle
    // can go at once.
    XFreePixmap(dpy, pm);
  }
  // XDestroyImage would otherwise free the rows, which belong to the bitmap.
  img->data = nullptr;
  XDestroyImage(img);
  return fits;
}

ScreenGrabber::~ScreenGrabber() { DropSegment(); }

void ScreenGrabber::DropSegment() {
  // A size of 0 means that no segment is attached, so a repeated call does nothing.
  if (shmSize_ == 0) return;
  XShmDetach(tree_.dpy(), &shm_);
  XSync(tree_.dpy(), False);
  shmdt(shm_.shmaddr);
  shmSize_ = 0;
}

// Keeps one segment at least `bytes` large, attached to the server.
bool ScreenGrabber::EnsureSegment(size_t bytes) {
  // The segment only grows: a smaller grab reuses it, a larger one replaces it.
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

// Returns an image whose data lies in the kept segment, or nullptr when Grab has to use XGetImage.
// The caller must clear img->data before XDestroyImage, as the segment is not heap memory.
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
  // With shmFailed_ set no later grab tries sharing again, so a kept segment would be of no use.
  DropSegment();
  img->data = nullptr;
  XDestroyImage(img);
  return nullptr;
}

TBitmap ScreenGrabber::Grab(const TRect& r) {
  TBitmap out = BlackGrabBitmap(r);
  const TRect on = IntersectRect(r, tree_.RootRect());
  if (IsRectEmpty(on)) return out;
  if (XImage* img = ShmImage(on)) {
    // Shifts the visible part to its place in r: with r.left = -10 and on.left = 0 the copy starts
    // at column 10, and columns 0 to 9 stay black.
    CopyImage(img, out, on.left - r.left, on.top - r.top);
    img->data = nullptr;  // the segment is kept for the next grab
    XDestroyImage(img);
    return out;
  }
  XImage* img = XGetImage(tree_.dpy(), tree_.root(), on.left, on.top, unsigned(on.Width()),
                          unsigned(on.Height()), AllPlanes, ZPixmap);
  if (!img) throw std::runtime_error("the screen could not be read");
  CopyImage(img, out, on.left - r.left, on.top - r.top);
  XDestroyImage(img);
  return out;
}

Inverter::~Inverter() {
  for (const auto& [rect, w] : strips_) XDestroyWindow(tree_.dpy(), w);
  if (gc_) XFreeGC(tree_.dpy(), gc_);
  XFlush(tree_.dpy());
}

bool Inverter::Compositing() const {
  return XGetSelectionOwner(tree_.dpy(), tree_.atoms.cmOwner) != kNoWindow;
}

void Inverter::Invert(const TRect& r) {
  if (IsRectEmpty(r)) return;
  Display* dpy = tree_.dpy();
  if (Compositing()) {
    ToggleStripWindow(r);
  } else {
    if (!gc_) {
      XGCValues v{};
      // GXinvert flips the bits already there, so a second fill restores them; IncludeInferiors
      // lets the fill reach the windows lying on the root instead of being clipped by them.
      v.function = GXinvert;
      v.subwindow_mode = IncludeInferiors;
      gc_ = XCreateGC(dpy, tree_.root(), GCFunction | GCSubwindowMode, &v);
    }
    XFillRectangle(dpy, tree_.root(), gc_, r.left, r.top, unsigned(r.Width()),
                   unsigned(r.Height()));
  }
  XFlush(dpy);
}

void Inverter::ToggleStripWindow(const TRect& r) {
  // The key is all four edges, so only the very same rectangle removes a strip; an overlapping one
  // gets a strip of its own.
  const auto key = std::make_tuple(r.left, r.top, r.right, r.bottom);
  if (const auto it = strips_.find(key); it != strips_.end()) {
    XDestroyWindow(tree_.dpy(), it->second);
    strips_.erase(it);
    return;
  }
  strips_[key] = CreateStripWindow(r);
}

// A window over everything that shows the inverted pixels of r and lets the
// pointer pass through.
Window Inverter::CreateStripWindow(const TRect& r) {
  Display* dpy = tree_.dpy();
  const int screen = DefaultScreen(dpy);
  // Grabbed before the strip exists, so that the strip cannot appear in its own picture.
  TBitmap pixels = grabber_.Grab(r);
  for (int y = 0; y < pixels.Height(); ++y) {
    uint8_t* row = pixels.ScanLine(y);
    for (int x = 0; x < pixels.Width() * 4; ++x) row[x] = uint8_t(~row[x]);
  }
  XSetWindowAttributes a{};
  // Keeps the window manager from placing or decorating the strip.
  a.override_redirect = True;
  a.background_pixel = BlackPixel(dpy, screen);
  const Window w = XCreateWindow(dpy, tree_.root(), r.left, r.top, unsigned(r.Width()),
                                 unsigned(r.Height()), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  SetBackgroundPicture(dpy, w, pixels);
  // Zero rectangles make the input region empty while the visible shape stays whole.
  XShapeCombineRectangles(dpy, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, 0);
  XMapRaised(dpy, w);
  return w;
}

}  // namespace quorv::x11
