// Inside Monochrome: the rows of direct colour (Step 3 or 4 bytes a pixel, B, G,
// R first) in a portable and an AVX2 version that give the same bytes. Tests
// reach them through the rows that take a kernel set.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "core/simd/Simd.h"

namespace quorv::mono {

// The threshold that asks LevelRow for grey levels.
constexpr int kGrey = INT_MIN;

// Writes 3-byte pixels: each the grey level Y of its pixel or, for any threshold
// but kGrey, white where Y > threshold and black elsewhere. out may be in.
void LevelRow(TKernelSet set, const uint8_t* in, size_t step, uint8_t* out, int width,
              int threshold);
// Writes the bits of a 1-bit row, most significant first: set where Y > threshold
// (the last byte's spare bits 0).
void SplitRow(TKernelSet set, const uint8_t* in, size_t step, uint8_t* out, int width,
              int threshold);

// The AVX2 loops go as far as whole groups of 8 pixels go and return how many
// pixels they did.
int LevelRowAvx2(const uint8_t* in, size_t step, uint8_t* out, int width, int threshold);
int SplitRowAvx2(const uint8_t* in, size_t step, uint8_t* out, int width, int threshold);

}  // namespace quorv::mono
