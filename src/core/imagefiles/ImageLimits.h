// The size limits every decoder applies before it allocates pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorv {

// The largest image file read: a picture at the pixel limit with 64 bits per pixel,
// stored without compression.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 31;

// Most pixels a byte of a file can stand for, each format's best case (CheckImageData).
// GIF: an LZW code of at least 3 bits stands for at most 4096 pixels; the logical screen
// is bounded by it too, so that a few bytes cannot ask for a huge empty screen.
constexpr double kMaxGifPixelsPerByte = 4096 * 8 / 3.0;
// PNG: deflate turns one byte into at most 1032, so a file describes at most 8256 bits of
// pixels per byte.
constexpr double kMaxPngPixelBitsPerByte = 1032 * 8;
// JPEG: Huffman coding spends at least one bit on every 8 x 8 block of the
// full-resolution component (its DC code). Arithmetic coding has no such floor (and may
// drop the zero bytes at the end of a scan, so a cut scan cannot be told from a whole
// one); the bound for it is a generous one.
constexpr double kMaxJpegPixelsPerByteHuffman = 64 * 8;
constexpr double kMaxJpegPixelsPerByteArithmetic = 4096;

// Throws std::runtime_error when an image of width x height pixels is empty or
// larger than kMaxPixels (Bitmap.h).
void CheckImageSize(int64_t width, int64_t height);

// Throws std::runtime_error ("image too large for its data") when width x height pixels
// are more than fileBytes bytes of the format can describe, maxPixelsPerByte being the
// format's best case. A few bytes claiming a huge picture are refused before the picture
// is allocated and before the decoder works through it.
void CheckImageData(int64_t width, int64_t height, size_t fileBytes, double maxPixelsPerByte);

}  // namespace quorv
