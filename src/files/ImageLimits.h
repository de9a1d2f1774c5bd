// The size limit every decoder applies before it allocates pixels.
#pragma once

#include <cstdint>

namespace quorv {

// Throws std::runtime_error when an image of width x height pixels is empty or
// larger than kMaxPixels (Bitmap.h).
void CheckImageSize(int64_t width, int64_t height);

}  // namespace quorv
