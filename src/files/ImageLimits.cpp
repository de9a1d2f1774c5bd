/*
 * Rejects image dimensions that are empty or over the pixel limit, with the size in the exception
 * text.
 */
#include "files/ImageLimits.h"

#include <stdexcept>
#include <string>

#include "platform/graphics/Bitmap.h"

namespace quorv {

void CheckImageSize(int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0) throw std::runtime_error("invalid image size " + size);
  // Each side is tested before the product, which keeps the multiplication from overflowing.
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels)
    throw std::runtime_error("image too large: " + size + " pixels exceeds the limit of " +
                             std::to_string(kMaxPixels) + " pixels");
}

}  // namespace quorv
