// Direct-colour pixels as 32-bit cells (B, G, R, spare) in AVX2 vectors, for the
// _avx2 kernels that work on eight pixels at a time.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "core/simd/Simd.h"

namespace quorv::cells {

// Eight 3-byte pixels (exactly 24 bytes read) as eight cells, the spare byte 0.
QUORV_TARGET_AVX2 inline __m256i Load24(const uint8_t* p) {
  // Pixels 0-3 are bytes 0-11 of the low half, pixels 4-7 bytes 4-15 of the high
  // half (loaded from byte 8).
  const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  return _mm256_shuffle_epi8(v, spread);
}

// Eight 32-bit pixels as eight cells.
QUORV_TARGET_AVX2 inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight pixels of N (3 or 4) bytes as cells.
template <int N>
QUORV_TARGET_AVX2 inline __m256i Load(const uint8_t* p) {
  return N == 3 ? Load24(p) : Load32(p);
}

// Eight cells as 3-byte pixels (exactly 24 bytes written).
QUORV_TARGET_AVX2 inline void Store24(uint8_t* p, __m256i cells) {
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(cells, pack),
                                                     _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(packed, 1));
}

}  // namespace quorv::cells
