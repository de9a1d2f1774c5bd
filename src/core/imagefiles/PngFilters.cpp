/*
 * Filters raw rows for the writer and restores filtered ones for the reader with per-byte
 * formulas. FilterRow, FilterCosts and UnfilterRow let the AVX2 loops go first when the kernel set
 * allows, then finish the row byte by byte from the count those return. For writing, a row's costs
 * decide its filter before the row is filtered.
 */
#include "core/imagefiles/PngFilters.h"

#include <algorithm>
#include <cstdlib>

namespace quorv::png {
namespace {

// With p = a + b - c, the distances to a, b and c reduce to these differences. Ties go to a, then
// b, and both directions need that same order. For a = 100, b = 50, c = 60 they are 10, 40 and 30,
// so a is taken.
uint8_t Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Byte i of the row filtered by filter.
uint8_t Filtered(TFilter filter, const uint8_t* row, const uint8_t* prev, size_t i, size_t bpp) {
  const int x = row[i], a = row[i - bpp], b = prev[i], c = prev[i - bpp];
  switch (filter) {
    case TFilter::Sub:
      // Wraps modulo 256, which Restored undoes: 5 - 10 gives 251, and 251 + 10 gives 5 again.
      return uint8_t(x - a);
    case TFilter::Up:
      return uint8_t(x - b);
    case TFilter::Average:
      return uint8_t(x - (a + b) / 2);
    case TFilter::Paeth:
      return uint8_t(x - Paeth(a, b, c));
    case TFilter::None:
      break;
  }
  return uint8_t(x);
}

// Byte i of the restored row: x is its filtered value, a, b and c its restored left,
// upper and upper-left neighbours.
uint8_t Restored(TFilter filter, int x, int a, int b, int c) {
  switch (filter) {
    case TFilter::Sub:
      return uint8_t(x + a);
    case TFilter::Up:
      return uint8_t(x + b);
    case TFilter::Average:
      return uint8_t(x + (a + b) / 2);
    case TFilter::Paeth:
      return uint8_t(x + Paeth(a, b, c));
    case TFilter::None:
      break;
  }
  return uint8_t(x);
}

}  // namespace

void UnfilterRow(TKernelSet set, TFilter filter, uint8_t* row, const uint8_t* prev, size_t n,
                 size_t bpp) {
  if (filter == TFilter::None) return;
  const size_t lead = std::min(bpp, n);
  // The first pixel has no left neighbours, so zeros stand in and nothing before the row is read.
  for (size_t i = 0; i < lead; ++i) row[i] = Restored(filter, row[i], 0, prev[i], 0);
  const size_t done = set == TKernelSet::Avx2 ? UnfilterRowAvx2(filter, row, prev, n, bpp) : lead;
  // Must run left to right, since row[i - bpp] has to be restored already.
  for (size_t i = done; i < n; ++i)
    row[i] = Restored(filter, row[i], row[i - bpp], prev[i], prev[i - bpp]);
}

void FilterRow(TKernelSet set, TFilter filter, const uint8_t* row, const uint8_t* prev, size_t n,
               size_t bpp, uint8_t* out) {
  const size_t done = set == TKernelSet::Avx2 ? FilterRowAvx2(filter, row, prev, n, bpp, out) : 0;
  for (size_t i = done; i < n; ++i) out[i] = Filtered(filter, row, prev, i, bpp);
}

TCosts FilterCosts(TKernelSet set, const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  TCosts costs;
  const size_t done = set == TKernelSet::Avx2 ? FilterCostsAvx2(row, prev, n, bpp, costs) : 0;
  for (size_t i = done; i < n; ++i)
    for (int f = 0; f < kFilterCount; ++f) {
      const uint8_t v = Filtered(TFilter(f), row, prev, i, bpp);
      // A byte of 251 stands for -5 and costs 5.
      costs.of[f] += v < 128 ? v : 256 - v;
    }
  return costs;
}

TFilter ChooseFilter(const TCosts& costs) {
  // With Sub at 1000, a cost of 500 is not enough, but 499 is; equal costs keep the earlier
  // choice.
  int best = int(TFilter::Sub);
  for (int f = 0; f < kFilterCount; ++f)
    if (costs.of[f] < costs.of[best] && costs.of[f] * 2 < costs.of[int(TFilter::Sub)]) best = f;
  return TFilter(best);
}

void FilterRowAdaptive(TKernelSet set, const uint8_t* row, const uint8_t* prev, size_t n,
                       size_t bpp, uint8_t* out) {
  const TFilter filter = ChooseFilter(FilterCosts(set, row, prev, n, bpp));
  out[0] = uint8_t(filter);
  FilterRow(set, filter, row, prev, n, bpp, out + 1);
}

}  // namespace quorv::png
