// Convolve3x3: the wrap-around borders, the row loop and the portable row.
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/pixelops/Convolve3x3Kernels.h"
#include "core/pixelops/TrueColor.h"

namespace quorv {
namespace convolve {
namespace {

// A padded row: `left`, the row's pixels, `right`.
void FillPadded(uint8_t* padded, const uint8_t* row, size_t bytes, const uint8_t* left,
                const uint8_t* right) {
  std::memcpy(padded, left, 3);
  std::memcpy(padded + 3, row, bytes);
  std::memcpy(padded + 3 + bytes, right, 3);
}

}  // namespace

void RowPortable(const uint8_t* const rows[3], uint8_t* out, size_t bytes, const TKernel3x3& kernel,
                 int divisor) {
  for (size_t b = 0; b < bytes; ++b) {
    int64_t s = 0;
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) s += int64_t(kernel[3 * dy + dx]) * rows[dy][b + 3 * dx];
    const int64_t v = s / divisor;
    out[b] = v > 254 ? 255 : v < 1 ? 0 : uint8_t(v);
  }
}

void ConvolveWith(TKernelSet set, TBitmap& bmp, const TKernel3x3& kernel, int divisor) {
  if (divisor == 0) throw std::invalid_argument("Convolve3x3: divisor is 0");
  ConvertTo24Bit(bmp);
  const int w = bmp.Width(), h = bmp.Height();
  if (w == 0 || h == 0) return;
  const bool avx2 = set == TKernelSet::Avx2 && Avx2Takes(kernel, divisor);
  const size_t bytes = size_t(w) * 3, last = bytes - 3;
  const size_t paddedSize = bytes + 6 + kPaddedSlack;
  // Top border, bottom border and a ring of three rows; the rows are copied
  // before the bitmap's own row is overwritten, so reading never sees results.
  std::vector<uint8_t> buffers(paddedSize * 5, 0);
  uint8_t* top = buffers.data();
  uint8_t* bottom = top + paddedSize;
  uint8_t* ring[3] = {bottom + paddedSize, bottom + 2 * paddedSize, bottom + 3 * paddedSize};
  const uint8_t* first = bmp.ScanLine(0);
  const uint8_t* lastRow = bmp.ScanLine(h - 1);
  // Borders come from the opposite side; the corners repeat the nearest corner.
  FillPadded(top, lastRow, bytes, first, first + last);
  FillPadded(bottom, first, bytes, lastRow, lastRow + last);
  const auto fillRow = [&](uint8_t* padded, int y) {
    const uint8_t* row = bmp.ScanLine(y);
    FillPadded(padded, row, bytes, row + last, row);
  };
  const uint8_t* above = top;
  fillRow(ring[0], 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* below = bottom;
    if (y + 1 < h) {
      below = ring[(y + 1) % 3];
      fillRow(below, y + 1);
    }
    const uint8_t* rows[3] = {above, ring[y % 3], below};
    if (avx2)
      RowAvx2(rows, bmp.ScanLine(y), bytes, kernel, divisor);
    else
      RowPortable(rows, bmp.ScanLine(y), bytes, kernel, divisor);
    above = ring[y % 3];
  }
}

}  // namespace convolve

void Convolve3x3(TBitmap& bmp, const TKernel3x3& kernel, int divisor) {
  convolve::ConvolveWith(BestKernelSet(), bmp, kernel, divisor);
}

}  // namespace quorv
