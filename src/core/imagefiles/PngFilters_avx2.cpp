// The PNG row filters in AVX2, 32 bytes at a time, and the restoring of Up and Sub
// rows for decoding (the other filters wait on each byte's left neighbour). Encoding reads only raw
// bytes, so every byte of a row is independent of the others and all five filters vectorise. Paeth
// works on 8-bit distances: |p - a| = |b - c| and |p - b| = |a - c| fit, and |p - c| = |(b - c) +
// (a - c)| is their sum (saturated: only order matters) when b - c and a - c have the same sign and
// their difference otherwise.
#include <immintrin.h>

#include "core/imagefiles/PngFilters.h"

namespace quorv::png {
namespace {

QUORV_TARGET_AVX2 inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QUORV_TARGET_AVX2 inline __m256i AbsDiff(__m256i x, __m256i y) {
  return _mm256_or_si256(_mm256_subs_epu8(x, y), _mm256_subs_epu8(y, x));
}

// All ones where x <= y, unsigned.
QUORV_TARGET_AVX2 inline __m256i AtMost(__m256i x, __m256i y) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(x, y), x);
}

QUORV_TARGET_AVX2 inline __m256i Paeth(__m256i a, __m256i b, __m256i c) {
  const __m256i pa = AbsDiff(b, c), pb = AbsDiff(a, c);
  const __m256i bUp = AtMost(c, b), aUp = AtMost(c, a);
  const __m256i sameSign = _mm256_cmpeq_epi8(bUp, aUp);
  const __m256i pc = _mm256_blendv_epi8(AbsDiff(pa, pb), _mm256_adds_epu8(pa, pb), sameSign);
  const __m256i takeA = _mm256_and_si256(AtMost(pa, pb), AtMost(pa, pc));
  const __m256i bOrC = _mm256_blendv_epi8(c, b, AtMost(pb, pc));
  return _mm256_blendv_epi8(bOrC, a, takeA);
}

QUORV_TARGET_AVX2 inline __m256i Average(__m256i a, __m256i b) {
  const __m256i roundedUp = _mm256_avg_epu8(a, b);
  const __m256i odd = _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1));
  return _mm256_sub_epi8(roundedUp, odd);
}

// The row filtered by F, 32 bytes from i.
template <TFilter F>
QUORV_TARGET_AVX2 inline __m256i Filtered(const uint8_t* row, const uint8_t* prev, size_t i,
                                          size_t bpp) {
  const __m256i x = Load(row + i);
  if constexpr (F == TFilter::Sub) return _mm256_sub_epi8(x, Load(row + i - bpp));
  if constexpr (F == TFilter::Up) return _mm256_sub_epi8(x, Load(prev + i));
  if constexpr (F == TFilter::Average)
    return _mm256_sub_epi8(x, Average(Load(row + i - bpp), Load(prev + i)));
  if constexpr (F == TFilter::Paeth)
    return _mm256_sub_epi8(x, Paeth(Load(row + i - bpp), Load(prev + i), Load(prev + i - bpp)));
  return x;
}

// The cost of 32 filtered bytes, as four 64-bit sums.
QUORV_TARGET_AVX2 inline __m256i Cost(__m256i v) {
  return _mm256_sad_epu8(_mm256_abs_epi8(v), _mm256_setzero_si256());
}

QUORV_TARGET_AVX2 inline uint64_t Total(__m256i sums) {
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

template <TFilter F>
QUORV_TARGET_AVX2 size_t FilterLoop(const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp,
                                    uint8_t* out) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Filtered<F>(row, prev, i, bpp));
  return i;
}

QUORV_TARGET_AVX2 inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Restores Sub for 3 or 4 bytes a pixel, four pixels a step: the pixels of a step are
// summed in three shifted adds, then the last restored pixel of the step before is
// added to all of them. For 3 bytes a step stores its twelve bytes only, so the next
// step's load does not wait on a store it overlaps.
template <size_t Bpp>
QUORV_TARGET_AVX2 size_t UnfilterSub(uint8_t* row, size_t n) {
  constexpr size_t kStep = 4 * Bpp;
  const __m128i spread =
      Bpp == 4 ? _mm_setr_epi8(12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15)
               : _mm_setr_epi8(9, 10, 11, 9, 10, 11, 9, 10, 11, 9, 10, 11, -1, -1, -1, -1);
  if (n < Bpp + 16) return Bpp;
  // The restored pixel left of the first step, where the step before would have it.
  __m128i last = _mm_shuffle_epi8(_mm_bslli_si128(Load16(row), 3 * Bpp), spread);
  size_t i = Bpp;
  for (; i + 16 <= n; i += kStep) {
    const __m128i x = Load16(row + i);
    __m128i sum = _mm_add_epi8(x, _mm_bslli_si128(x, Bpp));
    sum = _mm_add_epi8(sum, _mm_bslli_si128(sum, 2 * Bpp));
    last = _mm_add_epi8(sum, last);
    if constexpr (Bpp == 3) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), last);
      _mm_storeu_si32(row + i + 8, _mm_srli_si128(last, 8));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), last);
    }
    last = _mm_shuffle_epi8(last, spread);
  }
  return i;
}

QUORV_TARGET_AVX2 size_t UnfilterUp(uint8_t* row, const uint8_t* prev, size_t n, size_t from) {
  size_t i = from;
  for (; i + 32 <= n; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i),
                        _mm256_add_epi8(Load(row + i), Load(prev + i)));
  return i;
}

}  // namespace

size_t UnfilterRowAvx2(TFilter filter, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  if (filter == TFilter::Up) return UnfilterUp(row, prev, n, bpp);
  if (filter == TFilter::Sub && bpp == 3) return UnfilterSub<3>(row, n);
  if (filter == TFilter::Sub && bpp == 4) return UnfilterSub<4>(row, n);
  return bpp;
}

size_t FilterRowAvx2(TFilter filter, const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp,
                     uint8_t* out) {
  switch (filter) {
    case TFilter::None:
      return FilterLoop<TFilter::None>(row, prev, n, bpp, out);
    case TFilter::Sub:
      return FilterLoop<TFilter::Sub>(row, prev, n, bpp, out);
    case TFilter::Up:
      return FilterLoop<TFilter::Up>(row, prev, n, bpp, out);
    case TFilter::Average:
      return FilterLoop<TFilter::Average>(row, prev, n, bpp, out);
    case TFilter::Paeth:
      return FilterLoop<TFilter::Paeth>(row, prev, n, bpp, out);
  }
  return 0;
}

QUORV_TARGET_AVX2 size_t FilterCostsAvx2(const uint8_t* row, const uint8_t* prev, size_t n,
                                         size_t bpp, TCosts& costs) {
  __m256i none = _mm256_setzero_si256(), sub = none, up = none, average = none, paeth = none;
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    none = _mm256_add_epi64(none, Cost(Filtered<TFilter::None>(row, prev, i, bpp)));
    sub = _mm256_add_epi64(sub, Cost(Filtered<TFilter::Sub>(row, prev, i, bpp)));
    up = _mm256_add_epi64(up, Cost(Filtered<TFilter::Up>(row, prev, i, bpp)));
    average = _mm256_add_epi64(average, Cost(Filtered<TFilter::Average>(row, prev, i, bpp)));
    paeth = _mm256_add_epi64(paeth, Cost(Filtered<TFilter::Paeth>(row, prev, i, bpp)));
  }
  costs.of[int(TFilter::None)] += Total(none);
  costs.of[int(TFilter::Sub)] += Total(sub);
  costs.of[int(TFilter::Up)] += Total(up);
  costs.of[int(TFilter::Average)] += Total(average);
  costs.of[int(TFilter::Paeth)] += Total(paeth);
  return i;
}

}  // namespace quorv::png
