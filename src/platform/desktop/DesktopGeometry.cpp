/*
 * Rectangle tests and intersection with right and bottom exclusive, plus the black bitmap a grab
 * starts from.
 */
#include "platform/desktop/DesktopGeometry.h"

#include <algorithm>
#include <cstring>

namespace quorv {

bool IsRectEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TRect IntersectRect(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
  // Rectangles that only touch, such as 0..10 and 10..20, give right == left and count as not
  // meeting.
  return IsRectEmpty(r) ? TRect{} : r;
}

TBitmap BlackGrabBitmap(const TRect& r) {
  if (IsRectEmpty(r)) return TBitmap(0, 0, TPixelFormat::pfDevice);
  TBitmap b = TBitmap::Uninitialized(r.Width(), r.Height(), TPixelFormat::pfDevice);
  std::memset(b.Bits(), 0, b.ByteSize());
  return b;
}

}  // namespace quorv
