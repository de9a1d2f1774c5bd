// PNG files: decoded through libpng (8-bit pictures' image data inflated in one call
// with libdeflate and unfiltered by our own filters), encoded with our own row filters
// and libdeflate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// Decodes any valid PNG (all colour types, bit depths and interlacing). Palette images
// without transparency keep their palette (1, 4 or 8 bits; 2 bits arrive as 4); every
// other image becomes 24 bits. Sixteen-bit samples are scaled to 8 bits with rounding.
// Transparency is composited over white, per channel:
//   out = (c * a + 255 * (255 - a) + 127) / 255   (integer division)
// Gamma and colour-profile chunks are not applied. Throws std::runtime_error naming
// what is wrong with the data.
TBitmap DecodePng(std::span<const uint8_t> data);

// How hard the encoder compresses: every level writes the same pixels; Speed gives
// larger files sooner, Smallest the smallest files slowest.
enum class TPngLevel { Speed, Balanced, Smallest };

// Encodes the bitmap losslessly: palette images as PNG palette images of the same
// bit depth, every other format as 8-bit RGB.
std::vector<uint8_t> EncodePng(const TBitmap& bmp, TPngLevel level = TPngLevel::Balanced);

}  // namespace quorv
