#include "imageops/RotateFlip.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/graphics/NkDIB.h"

namespace quorv {
namespace {

// Tiles of this many pixels square keep both the rows read and the rows written
// in the first-level cache.
constexpr int kTile = 32;

void Require24(const TBitmap& bmp, const char* what) {
  if (bmp.PixelFormat() != TPixelFormat::pf24bit)
    throw std::invalid_argument(std::string(what) + " needs a 24-bit bitmap");
}

// Pixels of N bytes in reverse order, read from a copy of the row. Three-byte
// pixels move as four bytes, the fourth overwritten by the next pixel (the copy
// has a spare byte at its end); the last one takes exactly three.
template <size_t N>
void ReversePixels(uint8_t* row, int width, std::vector<uint8_t>& copy) {
  copy.resize(size_t(width) * N + 1);
  std::memcpy(copy.data(), row, size_t(width) * N);
  constexpr size_t kMove = N == 3 ? 4 : N;
  const uint8_t* from = copy.data() + size_t(width - 1) * N;
  for (int x = 0; x + 1 < width; ++x, from -= N, row += N) std::memcpy(row, from, kMove);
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

void RotatePixels24(const TBitmap& src, TBitmap& dst, TRotation dir) {
  Require24(src, "RotatePixels24");
  const int w = src.Width(), h = src.Height();
  dst.ResetUninitialized(h, w, TPixelFormat::pf24bit);
  // dst(i, j) = src(w - 1 - j, i) turning left, src(j, h - 1 - i) turning right.
  for (int j0 = 0; j0 < w; j0 += kTile)
    for (int i0 = 0; i0 < h; i0 += kTile) {
      const int j1 = std::min(w, j0 + kTile), i1 = std::min(h, i0 + kTile);
      for (int j = j0; j < j1; ++j) {
        uint8_t* out = dst.ScanLine(j) + size_t(i0) * 3;
        if (dir == TRotation::Left) {
          const size_t col = size_t(w - 1 - j) * 3;
          for (int i = i0; i < i1; ++i, out += 3) std::memcpy(out, src.ScanLine(i) + col, 3);
        } else {
          const size_t col = size_t(j) * 3;
          for (int i = i0; i < i1; ++i, out += 3)
            std::memcpy(out, src.ScanLine(h - 1 - i) + col, 3);
        }
      }
    }
}

void FlipPixels(TBitmap& bmp, TFlip how) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w == 0 || h == 0) return;
  if (how == TFlip::Vertical) {
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(bmp.ScanLine(y), bmp.ScanLine(y) + bmp.Stride(), bmp.ScanLine(h - 1 - y));
    return;
  }
  std::vector<uint8_t> cells;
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
        ReversePixels<3>(row, w, cells);
        break;
      case TPixelFormat::pfDevice:
      case TPixelFormat::pf32bit:
        ReversePixels<4>(row, w, cells);
        break;
    }
  }
}

void RotateImage(TBitmap& image, TRotation dir) {
  TNkDIB source(image);
  const TNkPixelFormat former = source.PixelFormat();
  source.SetPixelFormat(TNkPixelFormat::nkPf24Bit);
  TNkDIB turned;
  RotatePixels24(source.Bitmap(), turned.Bitmap(), dir);
  turned.SetPixelFormat(former);
  image = std::move(turned.Bitmap());
}

void FlipImage(TBitmap& image, TFlip how) {
  TNkDIB dib(image);
  FlipPixels(dib.Bitmap(), how);
  image = std::move(dib.Bitmap());
}

}  // namespace quorv
