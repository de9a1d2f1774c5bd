// Common ground of the X11 tests: the program's desktop services and a foreign
// client on the same display.
#pragma once

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "ForeignClient.h"
#include "core/desktop/DesktopGeometry.h"
#include "platform/x11/X11Desktop.h"

namespace quorv::test {

class X11Test : public testing::Test {
 protected:
  // Waits until the window manager has taken the window on and shows it.
  void WaitManaged(Window w) {
    ASSERT_TRUE(WaitFor(
        [&] { return desk.IsVisible(w) && fc.Cardinals(w, "_NET_FRAME_EXTENTS").size() == 4; }));
  }
  // Activates w as a user's click would. The program may still be bringing its own frame
  // forward (after a capture), so the request is repeated until w is in front.
  void Activate(Window w) {
    ASSERT_TRUE(WaitFor([&] {
      desk.BringToFront(w);
      return desk.ForegroundWindow() == w;
    }));
  }
  // The stacking order's top client.
  Window TopClient() {
    const std::vector<unsigned long> s = fc.Cardinals(fc.root(), "_NET_CLIENT_LIST_STACKING");
    return s.empty() ? 0 : s.back();
  }

  X11Desktop desk;
  ForeignClient fc;
};

// Reports the first differing pixel of two grabs.
inline testing::AssertionResult SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return testing::AssertionFailure()
           << "size " << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x" << b.Height();
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ColorAt(x, y) != b.ColorAt(x, y))
        return testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex
                                           << a.ColorAt(x, y) << " vs " << b.ColorAt(x, y);
  return testing::AssertionSuccess();
}

// Two undecorated windows, kA in red over kB in blue, on a root painted from the desktop's
// background picture (_XROOTPMAP_ID), as a compositing manager paints it.
class TwoWindowsOnPaintedRoot : public X11Test {
 protected:
  static constexpr TRect kA{100, 100, 400, 300}, kB{250, 200, 600, 500};
  static constexpr unsigned long kRootColour = 0x305070;

  void SetUp() override {
    const Pixmap background = XCreatePixmap(fc.dpy(), fc.root(), 1, 1, 24);
    GC gc = XCreateGC(fc.dpy(), background, 0, nullptr);
    XSetForeground(fc.dpy(), gc, kRootColour);
    XFillRectangle(fc.dpy(), background, gc, 0, 0, 1, 1);
    XFreeGC(fc.dpy(), gc);
    const long id = long(background);
    XChangeProperty(fc.dpy(), fc.root(), fc.Atom_("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    XSetWindowBackgroundPixmap(fc.dpy(), fc.root(), background);
    XClearWindow(fc.dpy(), fc.root());
    a = fc.Create(kA, 0xC02020, ForeignClient::kUndecorated);
    b = fc.Create(kB, 0x2020C0, ForeignClient::kUndecorated);
    WaitManaged(a);
    WaitManaged(b);
  }
  // The screen in r once it has not changed for a second (a compositor has started and
  // its fades have ended).
  TBitmap Settled(const TRect& r) {
    TBitmap last = desk.GrabScreen(r);
    for (int i = 0, same = 0; i < 300 && same < 10; ++i) {
      QTest::qWait(100);
      TBitmap now = desk.GrabScreen(r);
      same = SamePixels(now, last) ? same + 1 : 0;
      last = now;
    }
    return last;
  }

  Window a = 0, b = 0;
};

inline TColorValue Rgb(unsigned long rgb) {
  return MakeColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// A capture of `shown` (screen coordinates) holds the client area of a window
// painted in one colour at the right place. (The decoration around it is the
// window manager's to repaint at any time, so only its extent is checked.)
inline testing::AssertionResult HoldsClientArea(const TBitmap& got, const TRect& shown,
                                                const TRect& client, unsigned long colour) {
  if (got.Width() != shown.Width() || got.Height() != shown.Height())
    return testing::AssertionFailure() << "size " << got.Width() << "x" << got.Height();
  const TRect inside = IntersectRect(client, shown);
  if (IsRectEmpty(inside)) return testing::AssertionFailure() << "client area not in the capture";
  for (int y = inside.top; y < inside.bottom; ++y)
    for (int x = inside.left; x < inside.right; ++x)
      if (got.ColorAt(x - shown.left, y - shown.top) != Rgb(colour))
        return testing::AssertionFailure() << "client pixel " << x << "," << y;
  return testing::AssertionSuccess();
}

// The rectangle r of picture, as a device bitmap of its own.
inline TBitmap Crop(const TBitmap& picture, const TRect& r) {
  TBitmap out(r.Width(), r.Height(), TPixelFormat::pfDevice);
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) out.SetValue(x, y, picture.ColorAt(r.left + x, r.top + y));
  return out;
}

}  // namespace quorv::test
