// PictFilters: plain image filters.
//
// Resample: separable filtered scaling of a 24-bit bitmap, horizontal pass first,
// then vertical, with every weight and every sum in 32-bit float (each
// "sum + byte x weight" is one fused multiply-add). The vectorised kernels give the
// same bytes as the plain loops.
//
// Convolve3x3: 3 x 3 integer convolution of a 24-bit bitmap in place, the borders
// wrapped around to the opposite side (the four corner pixels mirror themselves).
#pragma once

#include <array>

#include "core/bitmap/Bitmap.h"

namespace quorv {

using TFilterFunc = float (*)(float);

// 1 at 0, else sin(t) / t with t = x * pi; t and the result rounded to float.
float Sinc(float x);
// Lanczos kernel with a = 3: Sinc(x) * Sinc(x / 3) for |x| < 3, else 0.
float Lanczos3Filter(float x);
constexpr float kLanczos3Support = 3.0f;

// Redraws source at destination's current size. The source is converted to 24 bits
// (a side effect); the destination becomes 24-bit and every pixel is overwritten.
// Throws std::invalid_argument "Source bitmap too small" when the source has no
// pixels and "Destination bitmap too small" when the destination has none; both
// checks come before anything is changed.
void Resample(TBitmap& source, TBitmap& destination, TFilterFunc filter, float support);

// Kernel weights in reading order (top row left to right, middle row, bottom row).
using TKernel3x3 = std::array<int, 9>;
// The soften kernel: the mean of the eight neighbours with divisor 16.
constexpr TKernel3x3 kSoftenKernel = {2, 2, 2, 2, 0, 2, 2, 2, 2};
constexpr int kSoftenDivisor = 16;

// Each byte becomes (sum of weight x neighbour byte) / divisor, truncated toward
// zero and clamped to 0..255. The bitmap is 24-bit afterwards. Throws
// std::invalid_argument for a divisor of 0.
void Convolve3x3(TBitmap& bmp, const TKernel3x3& kernel, int divisor);

}  // namespace quorv
