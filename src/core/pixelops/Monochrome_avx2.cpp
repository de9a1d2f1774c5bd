// Monochrome's rows in AVX2, eight pixels as eight 32-bit cells. The brightness
// 77 R + 151 G + 28 B is summed exactly: 28 B - 105 G and 77 R as 16-bit pairs
// (no pair can saturate), added up as 32 bits, plus 256 G.
#include "core/pixelops/MonochromeKernels.h"
#include "core/pixelops/PixelCells_avx2.h"

namespace quorv::mono {
namespace {

// Y of eight cells, one 32-bit value each.
QUORV_TARGET_AVX2 inline __m256i Brightness8(__m256i cells) {
  const __m256i weights = _mm256_set1_epi32(0x004D971C);  // bytes 28, -105, 77, 0
  const __m256i pairs = _mm256_maddubs_epi16(cells, weights);
  const __m256i sum = _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
  const __m256i green256 = _mm256_and_si256(cells, _mm256_set1_epi32(0xFF00));
  return _mm256_srli_epi32(_mm256_add_epi32(sum, green256), 8);
}

template <int N>
QUORV_TARGET_AVX2 int LevelRows(const uint8_t* in, uint8_t* out, int width, int threshold) {
  const __m256i limit = _mm256_set1_epi32(threshold);
  int x = 0;
  for (; x + 8 <= width; x += 8, in += 8 * N, out += 24) {
    const __m256i y = Brightness8(cells::Load<N>(in));
    const __m256i level = threshold == kGrey ? _mm256_mullo_epi32(y, _mm256_set1_epi32(0x010101))
                                             : _mm256_cmpgt_epi32(y, limit);
    cells::Store24(out, level);
  }
  return x;
}

template <int N>
QUORV_TARGET_AVX2 int SplitRows(const uint8_t* in, uint8_t* out, int width, int threshold) {
  const __m256i limit = _mm256_set1_epi32(threshold);
  const __m256i firstHigh = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  int x = 0;
  for (; x + 8 <= width; x += 8, in += 8 * N, ++out) {
    const __m256i white = _mm256_cmpgt_epi32(Brightness8(cells::Load<N>(in)), limit);
    // Reversed, the first pixel's mask lands in the top bit.
    *out = uint8_t(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(white, firstHigh))));
  }
  return x;
}

}  // namespace

int LevelRowAvx2(const uint8_t* in, size_t step, uint8_t* out, int width, int threshold) {
  return step == 3 ? LevelRows<3>(in, out, width, threshold)
                   : LevelRows<4>(in, out, width, threshold);
}

int SplitRowAvx2(const uint8_t* in, size_t step, uint8_t* out, int width, int threshold) {
  return step == 3 ? SplitRows<3>(in, out, width, threshold)
                   : SplitRows<4>(in, out, width, threshold);
}

}  // namespace quorv::mono
