// Inside Resample: contributor tables and the two passes, in a portable and an
// AVX2 version that give the same bytes. Tests reach them through ResampleWith.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageops/PictFilters.h"
#include "imageops/Simd.h"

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

// Rows of 24-bit pixels.
struct TRows {
  uint8_t* bits;
  size_t stride;
  int width;
  uint8_t* Row(int y) const { return bits + size_t(y) * stride; }
};

// Bytes per row of the intermediate image: room for one more byte after the last
// pixel and for whole 32-byte vectors.
size_t IntermediateStride(int width);
// Floats of scratch one thread of the AVX2 horizontal pass needs.
size_t HorizontalScratchFloats(int srcWidth);

// Horizontal pass over source rows [y0, y1) into the same rows of `inter`.
void HorizontalPassPortable(const TRows& src, const TContributors& cols, const TRows& inter,
                            int y0, int y1);
// Vertical pass into destination rows [y0, y1).
void VerticalPassPortable(const TRows& inter, const TContributors& rows, const TRows& dst,
                          int y0, int y1);
// AVX2 versions. The horizontal pass takes rows in blocks of 8 and needs
// HorizontalScratchFloats(src.width) floats of scratch.
void HorizontalPassAvx2(const TRows& src, const TContributors& cols, const TRows& inter, int y0,
                        int y1, float* scratch);
void VerticalPassAvx2(const TRows& inter, const TContributors& rows, const TRows& dst, int y0,
                      int y1);

// Resample with the given kernel set.
void ResampleWith(TKernelSet set, TBitmap& source, TBitmap& destination, TFilterFunc filter,
                  float support);

}  // namespace quorv::resample
