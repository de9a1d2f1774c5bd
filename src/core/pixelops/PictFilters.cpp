#include "core/pixelops/PictFilters.h"

#include <cmath>

namespace quorv {
namespace {
// pi to the 64 bits of a long double; products and sines are taken at that
// precision and rounded once to float.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
}  // namespace

float Sinc(float x) {
  if (x == 0.0f) return 1.0f;
  const float t = float(static_cast<long double>(x) * kPi);
  return float(std::sin(static_cast<long double>(t)) / t);
}

float Lanczos3Filter(float x) {
  x = std::fabs(x);
  if (x >= 3.0f) return 0.0f;
  return Sinc(x) * Sinc(x / 3.0f);
}

}  // namespace quorv
