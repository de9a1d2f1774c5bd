// Canvas operations between bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// SRCCOPY of the w x h rectangle at (sx, sy) of src to (dx, dy) of dst. Only the
// part that lies inside both bitmaps is copied; every other pixel of dst keeps its
// value (white for a newly sized bitmap). Pixels are converted to dst's format:
// colours for direct-colour targets, the nearest palette entry for palette targets
// (indexes are copied unchanged when both bitmaps share format and palette).
void BitBlt(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy);

// A new width x height bitmap of the direct-colour format pf holding the rectangle at
// (sx, sy) of src, the parts outside src white: BitBlt onto a new bitmap, without
// whitening first what the copy covers.
TBitmap CopyOfRect(const TBitmap& src, int sx, int sy, int width, int height, TPixelFormat pf);

// Writes the bitmap as 32-bit rows of B, G, R, 0xFF (Qt's RGB32 layout on a
// little-endian machine) into dst, which holds Height() rows of dstStride bytes.
void ToRgb32(const TBitmap& src, uint8_t* dst, size_t dstStride);

}  // namespace quorv
