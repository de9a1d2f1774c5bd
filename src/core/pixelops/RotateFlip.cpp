#include "core/pixelops/RotateFlip.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/bitmap/NkDIB.h"
#include "core/pixelops/RotateFlipKernels.h"

namespace quorv {
namespace {

// Tiles of this many pixels square keep both the rows read and the rows written
// in the first-level cache.
constexpr int kTile = 32;

bool IsDirect32(TPixelFormat pf) {
  return pf == TPixelFormat::pf32bit || pf == TPixelFormat::pfDevice;
}

// The pixels of src (N bytes each) in rows r0 .. r1 - 1 and columns c0 .. c1 - 1
// turned into their places in the 24-bit dst, a tile at a time.
template <size_t N>
void TurnRect(const TBitmap& src, TBitmap& dst, TRotation dir, int r0, int r1, int c0, int c1) {
  const int w = src.Width(), h = src.Height();
  for (int ct = c0; ct < c1; ct += kTile)
    for (int rt = r0; rt < r1; rt += kTile) {
      const int ce = std::min(c1, ct + kTile), re = std::min(r1, rt + kTile);
      for (int c = ct; c < ce; ++c) {
        // Left: src(r, c) lands in row w - 1 - c, column r; right: in row c,
        // column h - 1 - r.
        if (dir == TRotation::Left) {
          uint8_t* out = dst.ScanLine(w - 1 - c) + size_t(rt) * 3;
          for (int r = rt; r < re; ++r, out += 3) std::memcpy(out, src.ScanLine(r) + c * N, 3);
        } else {
          uint8_t* out = dst.ScanLine(c) + size_t(h - 1 - rt) * 3;
          for (int r = rt; r < re; ++r, out -= 3) std::memcpy(out, src.ScanLine(r) + c * N, 3);
        }
      }
    }
}

void TurnRect(const TBitmap& src, TBitmap& dst, TRotation dir, int r0, int r1, int c0, int c1) {
  if (src.PixelFormat() == TPixelFormat::pf24bit)
    TurnRect<3>(src, dst, dir, r0, r1, c0, c1);
  else
    TurnRect<4>(src, dst, dir, r0, r1, c0, c1);
}

// Pixels of N bytes in reverse order, read from a copy of the row. Three-byte
// pixels move as four bytes, the fourth overwritten by the next pixel (the copy
// has a spare byte at its end); the last one takes exactly three. The AVX2 loop
// takes the 3-byte rows as far as it goes.
template <size_t N>
void ReversePixels(TKernelSet set, uint8_t* row, int width, std::vector<uint8_t>& copy) {
  copy.resize(size_t(width) * N + 1);
  std::memcpy(copy.data(), row, size_t(width) * N);
  int x = 0;
  if constexpr (N == 3)
    if (set == TKernelSet::Avx2) x = rotateflip::MirrorRow24Avx2(copy.data(), row, width);
  row += size_t(x) * N;
  constexpr size_t kMove = N == 3 ? 4 : N;
  const uint8_t* from = copy.data() + size_t(width - 1 - x) * N;
  for (; x + 1 < width; ++x, from -= N, row += N) std::memcpy(row, from, kMove);
  std::memcpy(row, from, N);
}

// Rows of 1 or 4 bits: unpacked into one index per byte, reversed, packed again.
void ReversePacked(uint8_t* row, int width, int bits, std::vector<uint8_t>& cells) {
  const int perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  cells.resize(size_t(width));
  for (int x = 0; x < width; ++x)
    cells[size_t(x)] = uint8_t(row[x / perByte] >> (8 - bits * (x % perByte + 1)) & mask);
  std::reverse(cells.begin(), cells.end());
  std::memset(row, 0, (size_t(width) * bits + 7) / 8);
  for (int x = 0; x < width; ++x)
    row[x / perByte] =
        uint8_t(row[x / perByte] | cells[size_t(x)] << (8 - bits * (x % perByte + 1)));
}

}  // namespace

void RotatePixels(const TBitmap& src, TBitmap& dst, TRotation dir) {
  RotatePixelsWith(BestKernelSet(), src, dst, dir);
}

void RotatePixelsWith(TKernelSet set, const TBitmap& src, TBitmap& dst, TRotation dir) {
  if (src.PixelFormat() != TPixelFormat::pf24bit && !IsDirect32(src.PixelFormat()))
    throw std::invalid_argument("RotatePixels needs a 24- or 32-bit bitmap");
  const int w = src.Width(), h = src.Height();
  dst.ResetUninitialized(h, w, TPixelFormat::pf24bit);
  int rows = 0, cols = 0;  // the part the vector loop takes
  if (set == TKernelSet::Avx2) {
    rows = h / rotateflip::kBlock * rotateflip::kBlock;
    cols = w / rotateflip::kBlock * rotateflip::kBlock;
    rotateflip::TurnBlocksAvx2(src, dst, dir, rows, cols);
  }
  TurnRect(src, dst, dir, 0, h, cols, w);     // right edge
  TurnRect(src, dst, dir, rows, h, 0, cols);  // bottom edge
}

void FlipPixels(TBitmap& bmp, TFlip how) { FlipPixelsWith(BestKernelSet(), bmp, how); }

void FlipPixelsWith(TKernelSet set, TBitmap& bmp, TFlip how) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w == 0 || h == 0) return;
  std::vector<uint8_t> cells;
  if (how == TFlip::Vertical) {  // rows swapped through a spare row, a whole copy at a time
    const size_t stride = bmp.Stride();
    cells.resize(stride);
    for (int y = 0; y < h / 2; ++y) {
      uint8_t *a = bmp.ScanLine(y), *b = bmp.ScanLine(h - 1 - y);
      std::memcpy(cells.data(), a, stride);
      std::memcpy(a, b, stride);
      std::memcpy(b, cells.data(), stride);
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bmp.ScanLine(y);
    switch (bmp.PixelFormat()) {
      case TPixelFormat::pf1bit:
        ReversePacked(row, w, 1, cells);
        break;
      case TPixelFormat::pf4bit:
        ReversePacked(row, w, 4, cells);
        break;
      case TPixelFormat::pf8bit:
        std::reverse(row, row + w);
        break;
      case TPixelFormat::pf24bit:
        ReversePixels<3>(set, row, w, cells);
        break;
      case TPixelFormat::pfDevice:
      case TPixelFormat::pf32bit:
        ReversePixels<4>(set, row, w, cells);
        break;
    }
  }
}

void RotateImage(TBitmap& image, TRotation dir) {
  TBitmap turned;
  if (!IsIndexed(image.PixelFormat())) {  // direct colour turns straight into 24 bits
    RotatePixels(image, turned, dir);
    image = std::move(turned);
    return;
  }
  TNkDIB source(image);
  const TNkPixelFormat former = source.PixelFormat();
  source.SetPixelFormat(TNkPixelFormat::nkPf24Bit);
  TNkDIB result;
  RotatePixels(source.Bitmap(), result.Bitmap(), dir);
  result.SetPixelFormat(former);
  image = std::move(result.Bitmap());
}

void FlipImage(TBitmap& image, TFlip how) {
  if (IsDirect32(image.PixelFormat())) {  // they come back as 24-bit
    TNkDIB dib(image);
    image = std::move(dib.Bitmap());
  }
  FlipPixels(image, how);
}

}  // namespace quorv
