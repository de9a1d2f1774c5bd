// Convolve3x3's row in AVX2: 16-bit lanes, one lane per byte of the row, and the
// division by a power of two as an arithmetic shift. The shift rounds negative
// sums down instead of toward zero, but every negative quotient clamps to 0
// either way, so the bytes are those of the portable row.
#include <immintrin.h>

#include <cstdlib>
#include <cstring>

#include "core/pixelops/Convolve3x3Kernels.h"

namespace quorv::convolve {

bool Avx2Takes(const TKernel3x3& kernel, int divisor) {
  int64_t reach = 0;
  for (int k : kernel) reach += std::llabs(k);
  const bool powerOfTwo = divisor > 0 && (divisor & (divisor - 1)) == 0;
  return powerOfTwo && reach * 255 <= 32767;
}

QUORV_TARGET_AVX2 void RowAvx2(const uint8_t* const rows[3], uint8_t* out, size_t bytes,
                               const TKernel3x3& kernel, int divisor) {
  struct Tap {
    const uint8_t* p;
    __m256i weight;
  };
  Tap taps[9];
  int count = 0;
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx)
      if (kernel[3 * dy + dx] != 0)
        taps[count++] = {rows[dy] + 3 * dx, _mm256_set1_epi16(int16_t(kernel[3 * dy + dx]))};
  const __m128i shift = _mm_cvtsi32_si128(__builtin_ctz(unsigned(divisor)));
  for (size_t b = 0; b < bytes; b += 32) {
    __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
    for (int t = 0; t < count; ++t) {
      const uint8_t* p = taps[t].p + b;
      const __m256i lo = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
      const __m256i hi =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
      s0 = _mm256_add_epi16(s0, _mm256_mullo_epi16(lo, taps[t].weight));
      s1 = _mm256_add_epi16(s1, _mm256_mullo_epi16(hi, taps[t].weight));
    }
    // Saturating to 0..255 is the clamp (v < 1 gives 0, v > 254 gives 255).
    const __m256i v = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_sra_epi16(s0, shift), _mm256_sra_epi16(s1, shift)), 0xD8);
    if (b + 32 <= bytes) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), v);
    } else {
      alignas(32) uint8_t tail[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(tail), v);
      std::memcpy(out + b, tail, bytes - b);
    }
  }
}

}  // namespace quorv::convolve
