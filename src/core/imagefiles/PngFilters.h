// The five PNG row filters, their costs and the writer's choice among them, in a
// portable and an AVX2 version that give the same bytes. Tests reach both through
// the kernel set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/simd/Simd.h"

namespace quorv::png {

enum class TFilter : uint8_t { None, Sub, Up, Average, Paeth };
constexpr int kFilterCount = 5;

// Zero bytes every raw row keeps in front of it: the filters read the bpp bytes
// before a row as the left neighbours of its first pixel.
constexpr size_t kRowLead = 32;

// The cost of each filter for a row: the sum of its filtered bytes taken as signed
// magnitudes.
struct TCosts {
  uint64_t of[kFilterCount] = {};
};

// Writes the n bytes of row filtered by filter into out, for bpp bytes a pixel
// (1 to 8); prev is the raw row above (zeros above the first row). The bpp bytes
// before row and before prev must be zero.
void FilterRow(TKernelSet set, TFilter filter, const uint8_t* row, const uint8_t* prev, size_t n,
               size_t bpp, uint8_t* out);
// The costs of the five filters for a row; arguments as for FilterRow.
TCosts FilterCosts(TKernelSet set, const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp);

// The filter the writer takes for a row of these costs: Sub, unless another filter
// costs less than half as much (then the cheapest). On screenshots and photos alike,
// Sub throughout compressed better than the cheapest filter of every row, which
// breaks the runs the compressor finds from row to row; a filter that is far cheaper
// still pays, as Up and Paeth do on two-dimensional gradients.
TFilter ChooseFilter(const TCosts& costs);

// Writes the filter byte and the n bytes of the row filtered as ChooseFilter says
// (out holds n + 1).
void FilterRowAdaptive(TKernelSet set, const uint8_t* row, const uint8_t* prev, size_t n,
                       size_t bpp, uint8_t* out);

// Restores in place the n bytes of row, filtered by filter; prev is the restored row
// above (zeros above the first row). Unlike the writer's rows, row and prev need no
// zero bytes in front.
void UnfilterRow(TKernelSet set, TFilter filter, uint8_t* row, const uint8_t* prev, size_t n,
                 size_t bpp);

// The AVX2 loops go as far as whole groups of 32 bytes go and return how many bytes
// they did; FilterCostsAvx2 adds to costs.
size_t FilterRowAvx2(TFilter filter, const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp,
                     uint8_t* out);
size_t FilterCostsAvx2(const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp,
                       TCosts& costs);
// Restores what it can of a row from byte bpp on (the first pixel is restored) and
// returns how far it got.
size_t UnfilterRowAvx2(TFilter filter, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp);

}  // namespace quorv::png
