/*
 * Both checks work on the stated dimensions alone and report failure only by throwing; the data
 * check runs the size check first.
 */
#include "core/imagefiles/ImageLimits.h"

#include <stdexcept>
#include <string>

#include "core/bitmap/Bitmap.h"

namespace quorv {

namespace {

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

void CheckImageSize(int64_t width, int64_t height) {
  const std::string size = SizeText(width, height);
  if (width <= 0 || height <= 0) throw std::runtime_error("invalid image size " + size);
  // Each side is tested before the product, so huge sides cannot overflow the 64-bit
  // multiplication.
  if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels)
    throw std::runtime_error("image too large: " + size + " pixels exceeds the limit of " +
                             std::to_string(kMaxPixels) + " pixels");
}

void CheckImageData(int64_t width, int64_t height, size_t fileBytes, double maxPixelsPerByte) {
  CheckImageSize(width, height);
  // Compared as doubles because the ratio can be fractional. At 512 pixels per byte, 100 bytes
  // allow 51200 pixels: 226 x 226 passes, 227 x 227 throws.
  if (double(width) * double(height) > double(fileBytes) * maxPixelsPerByte)
    throw std::runtime_error("image too large for its data: " + SizeText(width, height) +
                             " pixels from " + std::to_string(fileBytes) + " bytes");
}

}  // namespace quorv
