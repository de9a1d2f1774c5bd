/*
 * Works out what is drawn around a selection: it maps window positions to device pixels, chooses a
 * screen, cuts pixels out of the picture, places boxes and formats labels. The functions keep no
 * state between calls. Rectangles are half open, so the last pixel is right - 1 and bottom - 1.
 */
#include "core/region/RegionView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/bitmap/Canvas.h"
#include "core/capture/ScreenGrab.h"
#include "core/desktop/DesktopGeometry.h"

namespace quorv {

// Pixel 7 at scale 1.5 lies at 4.666...; the product can come out just under 7, and the 1e-6 keeps
// floor from giving 6.
TPoint DeviceFromLocal(const TScreenPlace& screen, double x, double y) {
  // A window position is a device position divided by the scale; rounding undoes
  // the division's error, and a position between two pixels goes to the one it is in.
  const auto device = [&](double v) { return int(std::floor(v * screen.scale + 1e-6)); };
  return {screen.device.left + device(x), screen.device.top + device(y)};
}

const TScreenPlace* ScreenAt(const std::vector<TScreenPlace>& screens, TPoint p) {
  const TScreenPlace* best = nullptr;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (const TScreenPlace& s : screens) {
    // The distance is 0 within the screen's span and otherwise counts to its nearest pixel; the
    // squares are taken in long long so that they do not overflow int.
    const long long dx = std::max({s.device.left - p.x, 0, p.x - (s.device.right - 1)});
    const long long dy = std::max({s.device.top - p.y, 0, p.y - (s.device.bottom - 1)});
    if (dx * dx + dy * dy < bestDistance) {
      bestDistance = dx * dx + dy * dy;
      best = &s;
    }
  }
  // Points into the caller's vector, so it holds only while that vector is unchanged.
  return best;
}

TBitmap CutFrozen(const TBitmap& picture, const TRect& bounds, const TRect& r) {
  TBitmap out = BlackGrabBitmap(r);
  // Subtracting the corner of bounds turns screen coordinates into picture coordinates; they go
  // negative where r starts left of or above the picture.
  BitBlt(out, 0, 0, r.Width(), r.Height(), picture, r.left - bounds.left, r.top - bounds.top);
  return out;
}

TBitmap MagnifierCells(const TBitmap& picture, const TRect& bounds, TPoint center) {
  const TRect around{center.x - kMagnifierRadius, center.y - kMagnifierRadius,
                     center.x + kMagnifierRadius + 1, center.y + kMagnifierRadius + 1};
  return CutFrozen(picture, bounds, around);
}

namespace {

// start .. start + length kept within lo .. hi (start at lo when it does not fit).
int KeptWithin(int start, int length, int lo, int hi) {
  return std::max(lo, std::min(start, hi - length));
}

}  // namespace

TRect PlaceBeside(TPoint pointer, int width, int height, int gap, const TRect& screen) {
  int left = pointer.x + gap, top = pointer.y + gap;
  // On a screen 0..100 with gap 10 and width 30, pointer 80 would make the box end at 120, so it
  // goes to 40..70.
  if (left + width > screen.right) left = pointer.x - gap - width;
  if (top + height > screen.bottom) top = pointer.y - gap - height;
  left = KeptWithin(left, width, screen.left, screen.right);
  top = KeptWithin(top, height, screen.top, screen.bottom);
  return {left, top, left + width, top + height};
}

TRect PlaceLabel(const TRect& selection, int width, int height, const TRect& screen) {
  int top = selection.top - height;
  if (top < screen.top) top = selection.top;
  const int left = KeptWithin(selection.left, width, screen.left, screen.right);
  top = KeptWithin(top, height, screen.top, screen.bottom);
  return {left, top, left + width, top + height};
}

std::string SizeText(const TRect& r) {
  return std::to_string(r.Width()) + " × " + std::to_string(r.Height());
}

std::string PointText(TPoint p) { return std::to_string(p.x) + ", " + std::to_string(p.y); }

std::string ColourText(TColorValue c) {
  // Room for the seven characters and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

std::vector<TRect> OfferedFrames(DesktopServices& desktop) {
  std::vector<TRect> frames;
  if (!desktop.FindsWindows()) return frames;
  for (const WindowId w : desktop.StackedWindows())
    if (desktop.IsVisible(w) && !desktop.IsMinimized(w)) frames.push_back(VisibleFrame(desktop, w));
  return frames;
}

}  // namespace quorv
