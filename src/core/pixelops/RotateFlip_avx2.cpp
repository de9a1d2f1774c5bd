// RotateFlip's inner loops in AVX2. A block of 8 x 8 pixels is held as eight
// vectors of eight 32-bit cells, one cell a pixel (B, G, R, spare), transposed
// with the unpack and lane-swap steps, and written back as 3-byte pixels.
#include <immintrin.h>

#include <algorithm>

#include "core/pixelops/PixelCells_avx2.h"
#include "core/pixelops/RotateFlip.h"
#include "core/pixelops/RotateFlipKernels.h"

namespace quorv::rotateflip {
namespace {

// Rows to columns: afterwards r[k] holds cell k of every former row, in order.
QUORV_TARGET_AVX2 inline void Transpose8x8(__m256i r[8]) {
  __m256i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
}

// Blocks are visited a tile of this many pixels square at a time, so that the
// source rows read and the destination rows written stay in the first-level cache.
constexpr int kTile = 128;

template <int N>
QUORV_TARGET_AVX2 void TurnBlocks(const TBitmap& src, TBitmap& dst, TRotation dir, int rows,
                                  int cols) {
  const int w = src.Width(), h = src.Height();
  const bool left = dir == TRotation::Left;
  __m256i r[kBlock];
  for (int c0 = 0; c0 < cols; c0 += kTile)
    for (int r0 = 0; r0 < rows; r0 += kTile) {
      const int r1 = std::min(rows, r0 + kTile), c1 = std::min(cols, c0 + kTile);
      for (int c = c0; c < c1; c += kBlock)
        for (int i = r0; i < r1; i += kBlock) {
          // Turning right takes the rows bottom up, so that each column comes out
          // in the order it is written.
          for (int k = 0; k < kBlock; ++k) {
            const uint8_t* p = src.ScanLine(left ? i + k : i + kBlock - 1 - k) + size_t(c) * N;
            r[k] = cells::Load<N>(p);
          }
          Transpose8x8(r);
          // Left: src(i, c) lands in row w - 1 - c, column i; right: in row c,
          // column h - 1 - i.
          const size_t at = size_t(left ? i : h - kBlock - i) * 3;
          for (int k = 0; k < kBlock; ++k)
            cells::Store24(dst.ScanLine(left ? w - 1 - c - k : c + k) + at, r[k]);
        }
    }
}

}  // namespace

void TurnBlocksAvx2(const TBitmap& src, TBitmap& dst, TRotation dir, int rows, int cols) {
  if (src.PixelFormat() == TPixelFormat::pf24bit)
    TurnBlocks<3>(src, dst, dir, rows, cols);
  else
    TurnBlocks<4>(src, dst, dir, rows, cols);
}

QUORV_TARGET_AVX2 int MirrorRow24Avx2(const uint8_t* in, uint8_t* out, int width) {
  // Sixteen bytes end where the next five input pixels (counting from the right)
  // end; the byte before them is not used. Each store writes one byte past its
  // five pixels, which the next store or the caller's rest overwrites.
  const __m128i reverse = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 0);
  int x = 0;
  for (; x + 6 <= width; x += 5) {
    const uint8_t* from = in + size_t(width - x - 5) * 3 - 1;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 3), _mm_shuffle_epi8(v, reverse));
  }
  return x;
}

}  // namespace quorv::rotateflip
