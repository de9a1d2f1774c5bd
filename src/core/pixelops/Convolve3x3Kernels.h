// Inside Convolve3x3: one output row from three padded rows, portable and AVX2.
// A padded row holds 3 bytes of left border, the row's 3 x width bytes, 3 bytes of
// right border, then kPaddedSlack spare bytes that vector loads may touch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pixelops/PictFilters.h"
#include "core/simd/Simd.h"

namespace quorv::convolve {

constexpr size_t kPaddedSlack = 32;

// rows: the padded rows above, at and below the output row; bytes = 3 x width.
void RowPortable(const uint8_t* const rows[3], uint8_t* out, size_t bytes, const TKernel3x3& kernel,
                 int divisor);
// The AVX2 row works in 16-bit lanes: it takes kernels whose sums fit them and
// divisors that are powers of two (the soften kernel among them).
bool Avx2Takes(const TKernel3x3& kernel, int divisor);
void RowAvx2(const uint8_t* const rows[3], uint8_t* out, size_t bytes, const TKernel3x3& kernel,
             int divisor);

void ConvolveWith(TKernelSet set, TBitmap& bmp, const TKernel3x3& kernel, int divisor);

}  // namespace quorv::convolve
