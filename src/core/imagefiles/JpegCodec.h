// JPEG files through libjpeg-turbo.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// Decodes a baseline or progressive JPEG (greyscale, colour or CMYK) into a 24-bit
// bitmap. Throws std::runtime_error naming what is wrong with the data.
TBitmap DecodeJpeg(std::span<const uint8_t> data);

// Encodes baseline JPEG, quality 90, colour (YCbCr with the library's default 2x2
// chroma subsampling), whatever the bitmap's pixel format.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bmp);

}  // namespace quorv
