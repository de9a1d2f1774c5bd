// Small generated images for the pixel-algorithm tests.
#pragma once

#include <random>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/simd/Simd.h"

namespace quorv::testing {

// A bitmap of the format with random stored values; palette formats get a full
// random palette.
inline TBitmap RandomBitmap(int w, int h, TPixelFormat pf, std::mt19937& rng) {
  TBitmap b(w, h, pf);
  std::uniform_int_distribution<int> byte(0, 255);
  if (IsIndexed(pf)) {
    b.Palette().resize(size_t(1) << BitsPerPixel(pf));
    for (TRGBQuad& q : b.Palette())
      q = {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), 0};
  }
  const uint32_t mask = IsIndexed(pf) ? (1u << BitsPerPixel(pf)) - 1 : 0xFFFFFFu;
  std::uniform_int_distribution<uint32_t> value(0, mask);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetValue(x, y, value(rng));
  return b;
}

inline int RandomInt(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// A 24-bit bitmap of one colour.
inline TBitmap Uniform(int w, int h, TColorValue c) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetValue(x, y, c);
  return b;
}

// The kernel sets this processor runs: the portable one always.
inline std::vector<TKernelSet> KernelSets() {
  std::vector<TKernelSet> sets = {TKernelSet::Portable};
  if (BestKernelSet() == TKernelSet::Avx2) sets.push_back(TKernelSet::Avx2);
  return sets;
}

}  // namespace quorv::testing
