// Negative: every colour complemented.
#pragma once

#include "core/bitmap/NkDIB.h"

namespace quorv {

// Complements the inclusive rectangle of a 24-bit DIB in place: (R, G, B) becomes
// (255 - R, 255 - G, 255 - B). Nothing when right < left or bottom < top.
void NegatePixels(TNkDIB& dib, int left, int top, int right, int bottom);

// The negative command's work on a whole image. Palette images (1, 4, 8 bits)
// keep their indexes and get every palette colour complemented, which negates the
// picture without leaving the palette; 32-bit and device images come back 24-bit.
void NegateImage(TBitmap& image);

}  // namespace quorv
