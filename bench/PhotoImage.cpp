/*
 * Computes a 24-bit picture pixel by pixel from formulas in u and v, the position as a share of
 * width and height, so the same motif fills any size. A generator with a fixed start adds one
 * noise value per pixel to all three channels alike, varying brightness rather than hue.
 */
#include "PhotoImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorv::bench {

TBitmap PhotoImage(int width, int height) {
  TBitmap b(width, height, TPixelFormat::pf24bit);
  uint32_t seed = 2024;
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The top four bits give 0 to 15 before the shift down; the low bits of such a generator
    // repeat after short cycles.
    return int(seed >> 28) - 8;  // -8 .. 7
  };
  const auto channel = [](double v, int n) { return uint8_t(std::clamp(int(v) + n, 0, 255)); };
  for (int y = 0; y < height; ++y) {
    uint8_t* p = b.ScanLine(y);
    const double v = double(y) / height;
    for (int x = 0; x < width; ++x, p += 3) {
      const double u = double(x) / width;
      // Sky-like gradient, a few soft blobs and ripples.
      const double blob = std::exp(-30 * ((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6))) +
                          0.7 * std::exp(-60 * ((u - 0.75) * (u - 0.75) + (v - 0.35) * (v - 0.35)));
      const double ripple = 20 * std::sin(40 * u + 13 * v) * std::cos(25 * v - 7 * u);
      const int n = noise();
      p[2] = channel(60 + 120 * v + 90 * blob + ripple, n);
      p[1] = channel(90 + 80 * (1 - v) + 60 * blob - ripple, n);
      p[0] = channel(160 - 90 * v + 40 * std::sin(9 * u * v) + ripple, n);
    }
  }
  return b;
}

}  // namespace quorv::bench
