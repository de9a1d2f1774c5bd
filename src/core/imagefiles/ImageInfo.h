// What an image file holds, from its headers alone: the size of the picture and the
// depth it arrives in when opened, without reading or decoding the picture data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorv {

enum class TImageFormat;

struct TImageInfo {
  int width = 0;
  int height = 0;
  int bits = 0;               // bits per pixel of the opened bitmap
  size_t paletteEntries = 0;  // palette entries of an indexed bitmap, else 0
  friend bool operator==(const TImageInfo&, const TImageInfo&) = default;
};

// Reads the headers of the open file fd of fileBytes bytes in the format. The headers
// are checked as the decoder checks them; damage in the picture data is not seen.
// Throws std::runtime_error naming what is wrong ("invalid PNG data: ..." and so on).
TImageInfo ReadImageInfo(int fd, uint64_t fileBytes, TImageFormat format);

}  // namespace quorv
