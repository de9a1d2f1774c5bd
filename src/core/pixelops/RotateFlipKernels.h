// Inside RotateFlip: the AVX2 halves of the rotation and the mirrored row, which
// give the bytes of the portable loops. Tests reach them through the *With entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bitmap/Bitmap.h"

namespace quorv {
enum class TRotation;  // RotateFlip.h
}

namespace quorv::rotateflip {

// Side of the square blocks the AVX2 rotation moves at once.
constexpr int kBlock = 8;

// Turns the pixels of src (3 or 4 bytes each) in rows 0 .. rows - 1 and columns
// 0 .. cols - 1, both multiples of kBlock, into their places in the 24-bit dst.
void TurnBlocksAvx2(const TBitmap& src, TBitmap& dst, TRotation dir, int rows, int cols);

// Writes the width 3-byte pixels of `in` to `out` in reverse order (in and out
// do not overlap) as far as whole steps of 5 pixels go, leaving at least one
// pixel; returns how many leading pixels of out it wrote.
int MirrorRow24Avx2(const uint8_t* in, uint8_t* out, int width);

}  // namespace quorv::rotateflip
