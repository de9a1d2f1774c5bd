/*
 * Asks the processor once, on the first call, and gives every later call that answer.
 */
#include "core/simd/Simd.h"

namespace quorv {

TKernelSet BestKernelSet() {
  static const TKernelSet best = (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
                                     ? TKernelSet::Avx2
                                     : TKernelSet::Portable;
  return best;
}

}  // namespace quorv
