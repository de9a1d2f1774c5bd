/*
 * Does the rectangle arithmetic behind screen grabs and work areas, keeping no state between
 * calls. For a grab, GrabFromBgrx gets its bitmap from GrabBitmap and lets PutBgrx copy the
 * on-screen part to its place. For the layout, PrimaryDisplay and MonitorOf each choose a
 * rectangle, while StrutFromValues decodes the panel reservations that MonitorWorkArea takes off a
 * monitor.
 */
#include "core/desktop/DesktopGeometry.h"

#include <algorithm>
#include <cstring>

namespace quorv {

bool IsRectEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TRect IntersectRect(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet must come back as all zero: with gaps in both directions the raw
  // width and height are both negative, and -10 x -20 would count as an area of 200 in MonitorOf.
  return IsRectEmpty(r) ? TRect{} : r;
}

TBitmap BlackGrabBitmap(const TRect& r) {
  if (IsRectEmpty(r)) return TBitmap(0, 0, TPixelFormat::pfDevice);
  TBitmap b = TBitmap::Uninitialized(r.Width(), r.Height(), TPixelFormat::pfDevice);
  std::memset(b.Bits(), 0, b.ByteSize());
  return b;
}

TBitmap GrabBitmap(const TRect& r, const TRect& on) {
  // Skipping the clearing is right only when the copy covers all of r; an empty r goes to
  // BlackGrabBitmap for its 0 x 0 result.
  return on == r && !IsRectEmpty(r)
             ? TBitmap::Uninitialized(r.Width(), r.Height(), TPixelFormat::pfDevice)
             : BlackGrabBitmap(r);
}

void PutBgrx(TBitmap& grab, const TRect& r, const TRect& part, const uint8_t* rows,
             size_t bytesPerLine) {
  // Offset of the part inside the grab: with r.left = -100 and part.left = 0, copying starts at
  // column 100 and the columns before it keep their black.
  const int dx = part.left - r.left, dy = part.top - r.top, w = part.Width();
  for (int y = 0; y < part.Height(); ++y) {
    const uint8_t* in = rows + size_t(y) * bytesPerLine;
    uint8_t* o = grab.ScanLine(dy + y) + size_t(dx) * 4;
    // Copied and masked in one pass, four bytes at a time (the compiler's vectors).
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      std::memcpy(&v, in + size_t(x) * 4, 4);
      // On a little-endian machine the top byte of v is the pixel's fourth byte, the spare one.
      v &= 0x00FFFFFFu;
      std::memcpy(o + size_t(x) * 4, &v, 4);
    }
  }
}

TBitmap GrabFromBgrx(const TRect& r, const TRect& on, const uint8_t* rows, size_t bytesPerLine) {
  TBitmap out = GrabBitmap(r, on);
  PutBgrx(out, r, on, rows, bytesPerLine);
  return out;
}

TRect PrimaryDisplay(const std::vector<TMonitor>& monitors,
                     const std::optional<TRect>& primaryOutput, const TRect& screen) {
  for (const TMonitor& m : monitors)
    if (m.primary && !IsRectEmpty(m.rect)) return m.rect;
  if (primaryOutput && !IsRectEmpty(*primaryOutput)) return *primaryOutput;
  for (const TMonitor& m : monitors)
    if (!IsRectEmpty(m.rect) && m.rect.left <= screen.left && screen.left < m.rect.right &&
        m.rect.top <= screen.top && screen.top < m.rect.bottom)
      return m.rect;
  return screen;
}

TRect MonitorOf(const std::vector<TMonitor>& monitors, const TRect& r, const TRect& fallback) {
  long long best = 0;
  TRect found = fallback;
  for (const TMonitor& m : monitors) {
    const TRect common = IntersectRect(m.rect, r);
    // Widened before multiplying, so that the product is not computed in int.
    const long long area = (long long)common.Width() * common.Height();
    // Strictly greater, so the first of equal monitors stays, and one that shares no area with r
    // never replaces the fallback.
    if (area > best) {
      best = area;
      found = m.rect;
    }
  }
  return found;
}

std::optional<TStrut> StrutFromValues(const std::vector<unsigned long>& v, const TRect& screen) {
  // Reads without a bounds check, so it is called only after the size has been tested.
  const auto at = [&](size_t i) { return int(long(v[i])); };
  if (v.size() >= 12)
    return TStrut{at(0), at(1), at(2), at(3), at(4),  at(5),
                  at(6), at(7), at(8), at(9), at(10), at(11)};
  if (v.size() == 4) {
    // Range ends are inclusive, hence the - 1: a 1920 x 1080 screen at the origin gives 0 to 1079
    // and 0 to 1919.
    const int lastX = screen.right - 1, lastY = screen.bottom - 1;
    return TStrut{at(0), at(1), at(2), at(3), 0, lastY, 0, lastY, 0, lastX, 0, lastX};
  }
  return std::nullopt;
}

namespace {

// The inclusive range [start, end] meets [low, high).
bool Meets(int start, int end, int low, int high) { return start < high && end >= low; }

}  // namespace

TRect MonitorWorkArea(const TRect& monitor, const TRect& screen,
                      const std::vector<TStrut>& struts) {
  TRect area = monitor;
  for (const TStrut& s : struts) {
    // Strut widths count from the edges of the whole screen, so they are first turned into screen
    // coordinates.
    const int leftEdge = screen.left + s.left, rightEdge = screen.right - s.right;
    const int topEdge = screen.top + s.top, bottomEdge = screen.bottom - s.bottom;
    // With monitors at 0-1920 and 1920-3840, a 50-pixel panel at the left of the second announces
    // left = 1970. That edge lies past the first monitor, which stays whole, and moves the
    // second's left side to 1970. Several panels on one edge do not add up; the deepest counts.
    if (s.left > 0 && monitor.left < leftEdge && leftEdge <= monitor.right &&
        Meets(s.leftStartY, s.leftEndY, monitor.top, monitor.bottom))
      area.left = std::max(area.left, leftEdge);
    if (s.right > 0 && monitor.left <= rightEdge && rightEdge < monitor.right &&
        Meets(s.rightStartY, s.rightEndY, monitor.top, monitor.bottom))
      area.right = std::min(area.right, rightEdge);
    if (s.top > 0 && monitor.top < topEdge && topEdge <= monitor.bottom &&
        Meets(s.topStartX, s.topEndX, monitor.left, monitor.right))
      area.top = std::max(area.top, topEdge);
    if (s.bottom > 0 && monitor.top <= bottomEdge && bottomEdge < monitor.bottom &&
        Meets(s.bottomStartX, s.bottomEndX, monitor.left, monitor.right))
      area.bottom = std::min(area.bottom, bottomEdge);
  }
  // Struts that would leave nothing of the monitor are disregarded together, so a non-empty
  // monitor never yields an empty work area.
  return IsRectEmpty(area) ? monitor : area;
}

}  // namespace quorv
