// Changing the colour depth of a whole image.
#pragma once

#include "core/bitmap/NkDIB.h"

namespace quorv {

// The image converted by the DIB pack to nkPf4Bit, nkPf8Bit or nkPf24Bit (adaptive
// palettes for 4 and 8 bits; lossless to 24). 32-bit and device images count as
// 24-bit, so asking for 24 bits turns them into plain 24-bit bitmaps.
void ChangeColorDepth(TBitmap& image, TNkPixelFormat depth);

}  // namespace quorv
