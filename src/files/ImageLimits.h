// The size limits every decoder applies before it allocates pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorv {

// The largest image file read: a picture at the pixel limit with 64 bits per pixel,
// stored without compression.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 31;

// Throws std::runtime_error when an image of width x height pixels is empty or
// larger than kMaxPixels (Bitmap.h).
void CheckImageSize(int64_t width, int64_t height);

// Throws std::runtime_error ("image too large for its data") when width x height pixels
// are more than fileBytes bytes of the format can describe, maxPixelsPerByte being the
// format's best case. A few bytes claiming a huge picture are refused before the picture
// is allocated and before the decoder works through it.
void CheckImageData(int64_t width, int64_t height, size_t fileBytes, double maxPixelsPerByte);

}  // namespace quorv
