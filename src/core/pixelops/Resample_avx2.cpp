// Resample's passes with AVX2 + FMA. Every lane runs the same chain of fused
// multiply-adds as the portable loop, in the same order, so the bytes agree:
// the horizontal pass puts 8 rows side by side (lanes = rows x channels), the
// vertical pass puts the bytes of a row side by side (lanes = columns x channels).
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "core/pixelops/ResampleKernels.h"

namespace quorv::resample {
namespace {

// Eight bytes to eight floats.
QUORV_TARGET_AVX2 inline __m256 Widen8(const uint8_t* p) {
  return _mm256_cvtepi32_ps(
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Sums to integers: above 255 saturates to 255, below 0 to 0, the rest rounds
// to nearest with halves to even (the default rounding mode). Clamping to
// [-1, 256] first keeps huge sums away from the integer conversion's overflow.
QUORV_TARGET_AVX2 inline __m256i ToInt(__m256 s) {
  return _mm256_cvtps_epi32(
      _mm256_min_ps(_mm256_max_ps(s, _mm256_set1_ps(-1.0f)), _mm256_set1_ps(256.0f)));
}

// 32 sums to 32 saturated bytes in order.
QUORV_TARGET_AVX2 inline __m256i Narrow32(__m256 s0, __m256 s1, __m256 s2, __m256 s3) {
  const __m256i a = _mm256_packs_epi32(ToInt(s0), ToInt(s1));
  const __m256i b = _mm256_packs_epi32(ToInt(s2), ToInt(s3));
  return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b),
                                     _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Four bytes to four floats.
QUORV_TARGET_AVX2 inline void Put4(uint32_t four, float* f) {
  _mm_storeu_ps(f, _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(four)))));
}

// Pixel x of 8 rows as 24 floats: row 0's blue, green, red, row 1's, ... Each
// row's pixel is widened as four bytes, the fourth landing where the next row's
// first goes (or in the float after the 24, which the next pixel overwrites).
QUORV_TARGET_AVX2 void TransposeBlock(const uint8_t* const in[8], int width, float* out) {
  int x = 0;
  for (; x + 1 < width; ++x)
    for (int r = 0; r < 8; ++r) {
      uint32_t four;
      std::memcpy(&four, in[r] + size_t(x) * 3, 4);
      Put4(four, out + size_t(x) * 24 + 3 * r);
    }
  // The last pixel of a row may end the buffer: exactly three bytes.
  for (int r = 0; r < 8; ++r) {
    uint32_t three = 0;
    std::memcpy(&three, in[r] + size_t(x) * 3, 3);
    Put4(three, out + size_t(x) * 24 + 3 * r);
  }
}

}  // namespace

QUORV_TARGET_AVX2 void HorizontalBlockAvx2(const uint8_t* const in[kBlockRows],
                                           uint8_t* const out[kBlockRows], int count, int srcWidth,
                                           const TContributors& cols, float* scratch) {
  // A short block repeats its last row in the unused lanes.
  const uint8_t* rows[kBlockRows];
  for (int r = 0; r < kBlockRows; ++r) rows[r] = in[std::min(r, count - 1)];
  TransposeBlock(rows, srcWidth, scratch);
  const int outWidth = int(cols.first.size()) - 1;
  for (int i = 0; i < outWidth; ++i) {
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps();
    for (size_t t = cols.first[i]; t < cols.first[i + 1]; ++t) {
      const __m256 w = _mm256_set1_ps(cols.weight[t]);
      const float* f = scratch + size_t(cols.index[t]) * 24;
      a0 = _mm256_fmadd_ps(_mm256_loadu_ps(f), w, a0);
      a1 = _mm256_fmadd_ps(_mm256_loadu_ps(f + 8), w, a1);
      a2 = _mm256_fmadd_ps(_mm256_loadu_ps(f + 16), w, a2);
    }
    // One store of all 24 bytes, so that the reads below are served from it.
    alignas(32) uint8_t b[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(b), Narrow32(a0, a1, a2, a2));
    // Four bytes per row: the stray fourth byte is overwritten by the next
    // pixel, or lands in the byte the intermediate rows keep spare.
    for (int r = 0; r < count; ++r) std::memcpy(out[r] + size_t(i) * 3, b + 3 * r, 4);
  }
}

QUORV_TARGET_AVX2 void VerticalRowAvx2(const uint8_t* const* rows, const float* weights,
                                       size_t count, uint8_t* out, size_t bytes) {
  // Intermediate rows are padded to whole vectors, so reads may run past the
  // last pixel; writes into the destination stop at it.
  for (size_t x = 0; x < bytes; x += 32) {
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
    __m256 a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
    for (size_t t = 0; t < count; ++t) {
      const __m256 w = _mm256_set1_ps(weights[t]);
      const uint8_t* p = rows[t] + x;
      a0 = _mm256_fmadd_ps(Widen8(p), w, a0);
      a1 = _mm256_fmadd_ps(Widen8(p + 8), w, a1);
      a2 = _mm256_fmadd_ps(Widen8(p + 16), w, a2);
      a3 = _mm256_fmadd_ps(Widen8(p + 24), w, a3);
    }
    const __m256i v = Narrow32(a0, a1, a2, a3);
    if (x + 32 <= bytes) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
    } else {
      alignas(32) uint8_t b[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(b), v);
      std::memcpy(out + x, b, bytes - x);
    }
  }
}

}  // namespace quorv::resample
