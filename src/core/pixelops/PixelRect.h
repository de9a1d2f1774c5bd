// The inclusive rectangle that the per-pixel DIB routines take.
#pragma once

#include <stdexcept>
#include <string>

#include "core/bitmap/NkDIB.h"

namespace quorv {

// Throws std::invalid_argument unless the DIB is 24-bit and std::out_of_range when a
// non-empty rectangle reaches outside it. Returns false for an empty rectangle.
inline bool CheckPixelRect(const TNkDIB& dib, int left, int top, int right, int bottom,
                           const char* routine) {
  if (dib.Bitmap().PixelFormat() != TPixelFormat::pf24bit)
    throw std::invalid_argument(std::string(routine) + " needs a 24-bit image");
  if (right < left || bottom < top) return false;
  if (left < 0 || top < 0 || right >= dib.Width() || bottom >= dib.Height())
    throw std::out_of_range(std::string(routine) + ": rectangle outside the image");
  return true;
}

}  // namespace quorv
