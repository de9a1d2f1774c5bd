// BMP files: reading every common variant, writing the bitmap's own pixel format.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/imagefiles/ImageFormat.h"

namespace quorv {

// Decodes a BMP file: 1, 2, 4 and 8 bits with palette (2 bits arrive as 4), 16 bits
// (arrive as 24), 24 and 32 bits; OS/2 1.x and 2.x, INFO, V4 and V5 headers;
// bit-field masks; RLE4 and RLE8; top-down and bottom-up rows. Alpha is ignored.
// Throws std::runtime_error naming what is wrong with the data.
TBitmap DecodeBmp(std::span<const uint8_t> data);

// Where a BMP file's rows can be read straight into the bitmap's rows (uncompressed 1,
// 4, 8, 24 and 32 bits, and 16 bits from a width of 2 on), the bitmap to read them into,
// with its palette and its pixels not yet set, the offset of the file's first row, the
// length of a file row, the order of the rows and what to do to the bitmap once they are
// read (16 and 32 bits: the masks applied in place; else nothing); else nullopt. head and
// fileBytes are as for BmpInfo; the headers are checked as DecodeBmp checks them.
struct TBmpRows {
  TBitmap bitmap;
  uint64_t offset = 0;
  bool topDown = false;
  size_t rowBytes = 0;
  std::function<void(TBitmap&)> finish;
};
std::optional<TBmpRows> BmpRowsInPlace(std::span<const uint8_t> head, uint64_t fileBytes);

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

// EncodeBmp's bytes as pieces to write in order, without copying the pixels: the
// headers and palette, then the rows bottom-up, straight from the bitmap's memory (a
// 32-bit row whose fourth bytes are not all 0 from a copy where they are). The bitmap
// must stay unchanged while the pieces are in use.
struct TBmpFile {
  std::vector<uint8_t> head;
  TPixelBuffer rows;
  std::vector<std::span<const uint8_t>> pieces;
};
TBmpFile BmpFile(const TBitmap& bmp);

}  // namespace quorv
