// Inside Resample: contributor tables and the two passes, in a portable and an
// AVX2 version that give the same bytes. Tests reach them through ResampleWith.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pixelops/PictFilters.h"
#include "core/simd/Simd.h"

namespace quorv::resample {

// The contributors of every output pixel along one axis, in list order:
// entries first[i] .. first[i + 1] - 1 belong to output i.
struct TContributors {
  std::vector<size_t> first;
  std::vector<int32_t> index;  // source index, folded into 0 .. extent - 1
  std::vector<float> weight;   // never 0
};

// Scale factor of one axis.
float AxisScale(int srcExtent, int dstExtent);
// An index reflected into 0 .. n - 1, as often as it takes.
int FoldIndex(int64_t j, int n);
TContributors BuildContributors(int srcExtent, int dstExtent, TFilterFunc filter, float support);

// Bytes per row of the intermediate image: room for one more byte after the last
// pixel and for whole 32-byte vectors.
size_t IntermediateStride(int width);

// The horizontal pass works on blocks of up to 8 source rows: in[r] is read and
// out[r] written for r < count; out rows are IntermediateStride(cols) bytes long.
// scratch: HorizontalScratchFloats(srcWidth) floats (the AVX2 kernel's use).
constexpr int kBlockRows = 8;
size_t HorizontalScratchFloats(int srcWidth);
using THorizontalBlock = void (*)(const uint8_t* const in[kBlockRows],
                                  uint8_t* const out[kBlockRows], int count, int srcWidth,
                                  const TContributors& cols, float* scratch);
// The vertical pass makes one destination row of `bytes` bytes from the count
// intermediate rows of its contributors (padded as above) and their weights.
using TVerticalRow = void (*)(const uint8_t* const* rows, const float* weights, size_t count,
                              uint8_t* out, size_t bytes);

void HorizontalBlockPortable(const uint8_t* const in[kBlockRows], uint8_t* const out[kBlockRows],
                             int count, int srcWidth, const TContributors& cols, float* scratch);
void VerticalRowPortable(const uint8_t* const* rows, const float* weights, size_t count,
                         uint8_t* out, size_t bytes);
void HorizontalBlockAvx2(const uint8_t* const in[kBlockRows], uint8_t* const out[kBlockRows],
                         int count, int srcWidth, const TContributors& cols, float* scratch);
void VerticalRowAvx2(const uint8_t* const* rows, const float* weights, size_t count, uint8_t* out,
                     size_t bytes);

// Resample with the given kernel set.
void ResampleWith(TKernelSet set, TBitmap& source, TBitmap& destination, TFilterFunc filter,
                  float support);

}  // namespace quorv::resample
