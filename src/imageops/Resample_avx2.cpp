// Resample's passes with AVX2 + FMA. Every lane runs the same chain of fused
// multiply-adds as the portable loop, in the same order, so the bytes agree:
// the horizontal pass puts 8 rows side by side (lanes = rows x channels), the
// vertical pass puts the bytes of a row side by side (lanes = columns x channels).
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "imageops/ResampleKernels.h"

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

// Eight sums to eight saturated bytes in the low half.
QUORV_TARGET_AVX2 inline __m128i Narrow8(__m256 s) {
  const __m256i v = ToInt(s);
  const __m128i w = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return _mm_packus_epi16(w, w);
}

// 32 sums to 32 saturated bytes in order.
QUORV_TARGET_AVX2 inline __m256i Narrow32(__m256 s0, __m256 s1, __m256 s2, __m256 s3) {
  const __m256i a = _mm256_packs_epi32(ToInt(s0), ToInt(s1));
  const __m256i b = _mm256_packs_epi32(ToInt(s2), ToInt(s3));
  return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b),
                                     _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// 24 bytes to 24 floats.
QUORV_TARGET_AVX2 inline void Widen24(const uint8_t* t, float* f) {
  _mm256_storeu_ps(f, Widen8(t));
  _mm256_storeu_ps(f + 8, Widen8(t + 8));
  _mm256_storeu_ps(f + 16, Widen8(t + 16));
}

// Pixel x of 8 rows as 24 floats: row 0's blue, green, red, row 1's, ...
QUORV_TARGET_AVX2 void TransposeBlock(const uint8_t* const in[8], int width, float* out) {
  alignas(32) uint8_t t[32] = {};
  // Four-byte copies, each overwriting the stray byte of the one before; the
  // last pixel of a row takes exactly three, since it may end the buffer.
  int x = 0;
  for (; x + 1 < width; ++x) {
    for (int r = 0; r < 8; ++r) std::memcpy(t + 3 * r, in[r] + size_t(x) * 3, 4);
    Widen24(t, out + size_t(x) * 24);
  }
  for (int r = 0; r < 8; ++r) std::memcpy(t + 3 * r, in[r] + size_t(x) * 3, 3);
  Widen24(t, out + size_t(x) * 24);
}

}  // namespace

QUORV_TARGET_AVX2 void HorizontalPassAvx2(const TRows& src, const TContributors& cols,
                                          const TRows& inter, int y0, int y1, float* scratch) {
  const int outWidth = int(cols.first.size()) - 1;
  for (int k0 = y0; k0 < y1; k0 += 8) {
    const int rows = std::min(8, y1 - k0);
    const uint8_t* in[8];
    uint8_t* out[8];
    for (int r = 0; r < 8; ++r) {
      in[r] = src.Row(k0 + std::min(r, rows - 1));  // a short block repeats its last row
      out[r] = inter.Row(k0 + std::min(r, rows - 1));
    }
    TransposeBlock(in, src.width, scratch);
    for (int i = 0; i < outWidth; ++i) {
      __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps();
      for (size_t t = cols.first[i]; t < cols.first[i + 1]; ++t) {
        const __m256 w = _mm256_set1_ps(cols.weight[t]);
        const float* f = scratch + size_t(cols.index[t]) * 24;
        a0 = _mm256_fmadd_ps(_mm256_loadu_ps(f), w, a0);
        a1 = _mm256_fmadd_ps(_mm256_loadu_ps(f + 8), w, a1);
        a2 = _mm256_fmadd_ps(_mm256_loadu_ps(f + 16), w, a2);
      }
      alignas(32) uint8_t b[32];
      _mm_storel_epi64(reinterpret_cast<__m128i*>(b), Narrow8(a0));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(b + 8), Narrow8(a1));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(b + 16), Narrow8(a2));
      // Four bytes per row: the stray fourth byte is overwritten by the next
      // pixel, or lands in the byte the intermediate rows keep spare.
      for (int r = 0; r < rows; ++r) std::memcpy(out[r] + size_t(i) * 3, b + 3 * r, 4);
    }
  }
}

QUORV_TARGET_AVX2 void VerticalPassAvx2(const TRows& inter, const TContributors& rows,
                                        const TRows& dst, int y0, int y1) {
  // Intermediate rows are padded to whole vectors, so reads may run past the
  // last pixel; writes into the destination stop at it.
  const size_t bytes = size_t(dst.width) * 3;
  for (int j = y0; j < y1; ++j) {
    uint8_t* out = dst.Row(j);
    const size_t t0 = rows.first[j], t1 = rows.first[j + 1];
    for (size_t x = 0; x < bytes; x += 32) {
      __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
      __m256 a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
      for (size_t t = t0; t < t1; ++t) {
        const __m256 w = _mm256_set1_ps(rows.weight[t]);
        const uint8_t* p = inter.Row(rows.index[t]) + x;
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
}

}  // namespace quorv::resample
