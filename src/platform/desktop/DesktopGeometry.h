// Rectangle helpers shared by every DesktopServices implementation and the
// capture code.
#pragma once

#include "platform/desktop/DesktopServices.h"

namespace quorv {

bool IsRectEmpty(const TRect& r);
// The common part of a and b; an empty rectangle (all zero) when they do not meet.
TRect IntersectRect(const TRect& a, const TRect& b);

// The starting point of every screen grab of r: a pfDevice bitmap of r's size
// (0 x 0 for an empty r), black in every byte, into which the implementation
// copies the part of r that lies on the screen.
TBitmap BlackGrabBitmap(const TRect& r);

}  // namespace quorv
