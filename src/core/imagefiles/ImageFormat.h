// The image file formats, and what an image file holds from its headers alone: the
// size of the picture and the depth it arrives in when opened.
#pragma once

#include <cstddef>

namespace quorv {

enum class TImageFormat { None, Bmp, Jpeg, Gif, Png };

struct TImageInfo {
  int width = 0;
  int height = 0;
  int bits = 0;               // bits per pixel of the opened bitmap
  size_t paletteEntries = 0;  // palette entries of an indexed bitmap, else 0
  friend bool operator==(const TImageInfo&, const TImageInfo&) = default;
};

}  // namespace quorv
