// Adaptive palettes: colours weighted by pixel counts are split into at most N groups,
// and each group's palette entry is the rounded count-weighted mean of the colours it
// covers.
//
// Grouping: all colours start in one box. The box with the largest weighted spread
// (sum of squared distances of its colours from its mean) is cut along its widest
// axis at the point that leaves the least spread in the two halves; this repeats until
// there are N boxes or no box can be cut. The palette lists the boxes in the order
// they were made.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// One colour to be grouped: its coordinates along red, green and blue (any scale,
// at most 256 distinct values per axis), its pixel count and the sums of the full
// 8-bit red, green and blue values of those pixels.
struct TColourBin {
  std::array<uint8_t, 3> axis{};
  uint64_t count = 0;
  std::array<uint64_t, 3> sum{};  // red, green, blue
  uint32_t id = 0;                // caller's index, kept with the bin
};

// Groups the bins (count > 0 each) into at most maxEntries groups. Returns the
// palette; group[bin.id] receives the palette index of each bin, so group must have
// room for every id.
std::vector<TRGBQuad> GroupColours(std::vector<TColourBin> bins, int maxEntries,
                                   std::vector<uint8_t>& group);

// The 5-6-5 reduction of a colour: red in bits 11-15, green 5-10, blue 0-4.
inline uint32_t Reduced565(uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t(r >> 3) << 11) | (uint32_t(g >> 2) << 5) | uint32_t(b >> 3);
}

// An adaptive palette of a 24-bit image and the palette index of every reduced colour.
struct TAdaptivePalette {
  std::vector<TRGBQuad> palette;
  std::vector<uint8_t> indexOf565;  // 65536 entries
};

// Builds the adaptive palette of at most maxEntries (2..256) colours from the
// 5-6-5-reduced histogram of a pf24bit bitmap.
TAdaptivePalette BuildAdaptivePalette(const TBitmap& bmp24, int maxEntries);

}  // namespace quorv
