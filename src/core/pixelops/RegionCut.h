// Cutting a rectangle out of an image.
#pragma once

#include "core/bitmap/Bitmap.h"

namespace quorv {

// A new width x height bitmap of the default kind (pfDevice, white) holding the
// rectangle at (x, y) of the image; parts of the rectangle outside the image stay
// white. The image is not changed.
TBitmap CutRegion(const TBitmap& image, int x, int y, int width, int height);

}  // namespace quorv
