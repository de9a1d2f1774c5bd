// What an image file holds, from its headers alone: the size of the picture and the
// depth it arrives in when opened, without reading or decoding the picture data.
#pragma once

#include <cstdint>

#include "core/imagefiles/ImageFormat.h"

namespace quorv {

// Reads the headers of the open file fd of fileBytes bytes in the format. The headers
// are checked as the decoder checks them; damage in the picture data is not seen.
// Throws std::runtime_error naming what is wrong ("invalid PNG data: ..." and so on).
TImageInfo ReadImageInfo(int fd, uint64_t fileBytes, TImageFormat format);

}  // namespace quorv
