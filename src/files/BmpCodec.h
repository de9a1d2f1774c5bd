// BMP files: reading every common variant, writing the bitmap's own pixel format.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "files/ImageInfo.h"
#include "platform/graphics/Bitmap.h"

namespace quorv {

// Decodes a BMP file: 1, 2, 4 and 8 bits with palette (2 bits arrive as 4), 16 bits
// (arrive as 24), 24 and 32 bits; OS/2 1.x and 2.x, INFO, V4 and V5 headers;
// bit-field masks; RLE4 and RLE8; top-down and bottom-up rows. Alpha is ignored.
// Throws std::runtime_error naming what is wrong with the data.
TBitmap DecodeBmp(std::span<const uint8_t> data);

// Enough of a BMP file's first bytes for BmpInfo: the headers, bit masks and the
// largest palette.
constexpr size_t kBmpHeadBytes = 14 + 124 + 16 + 256 * 4;

// What DecodeBmp makes of the file, from head (its first kBmpHeadBytes bytes, or all
// of a shorter file) and its size: the headers are checked as DecodeBmp checks them,
// and so is that the file is long enough for the picture data, which is not read.
TImageInfo BmpInfo(std::span<const uint8_t> head, uint64_t fileBytes);

// Encodes the bitmap with a BITMAPINFOHEADER, bottom-up, uncompressed: 1, 4 and
// 8 bits with their palette, 24 bits, and 32 bits (B, G, R, 0) for pf32bit and pfDevice.
std::vector<uint8_t> EncodeBmp(const TBitmap& bmp);

// The size of the bitmap's BMP file; throws std::runtime_error when a BMP file cannot
// hold the image.
size_t BmpFileBytes(const TBitmap& bmp);
// Writes EncodeBmp's bytes into out, which has BmpFileBytes(bmp) bytes; every byte
// of out is written.
void EncodeBmpInto(const TBitmap& bmp, std::span<uint8_t> out);

}  // namespace quorv
