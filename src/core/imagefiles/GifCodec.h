// GIF files through giflib.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// Decodes the first image of a GIF, drawn on its logical screen: the screen is filled
// with the background colour, and transparent pixels of the image show it too. An
// image using the global colour table gives an 8-bit bitmap with that table as its
// palette; one with its own table gives 24 bits. Throws std::runtime_error naming
// what is wrong with the data.
TBitmap DecodeGif(std::span<const uint8_t> data);

// Encodes one image: the bitmap converted to 8 bits by TNkDIB (adaptive palette for
// direct colour; palette images keep theirs), the palette padded with black to a
// power of two.
std::vector<uint8_t> EncodeGif(const TBitmap& bmp);

}  // namespace quorv
