/*
 * Checks the depth before touching the image, then converts through a TNkDIB and moves the
 * resulting bitmap back into image.
 */
#include "core/pixelops/ColorDepth.h"

#include <stdexcept>
#include <utility>

namespace quorv {

void ChangeColorDepth(TBitmap& image, TNkPixelFormat depth) {
  if (depth != TNkPixelFormat::nkPf4Bit && depth != TNkPixelFormat::nkPf8Bit &&
      depth != TNkPixelFormat::nkPf24Bit)
    throw std::invalid_argument("colour depth must be 4, 8 or 24 bits");
  TNkDIB dib(image);
  dib.SetPixelFormat(depth);
  image = std::move(dib.Bitmap());
}

}  // namespace quorv
