// Run-time choice of vector kernels.
#pragma once

namespace quorv {

enum class TKernelSet { Portable, Avx2 };

// The best kernel set this processor runs (AVX2 needs AVX2 and FMA).
TKernelSet BestKernelSet();

}  // namespace quorv

// Marks a function compiled for AVX2 + FMA; call it only after BestKernelSet()
// returned TKernelSet::Avx2.
#define QUORV_TARGET_AVX2 __attribute__((target("avx2,fma")))
