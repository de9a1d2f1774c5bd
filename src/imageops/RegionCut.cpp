/*
 * Copies the block starting at (x, y) into a new device-format bitmap's top-left corner.
 */
#include "imageops/RegionCut.h"

#include "platform/graphics/Canvas.h"

namespace quorv {

TBitmap CutRegion(const TBitmap& image, int x, int y, int width, int height) {
  TBitmap cut(width, height, TPixelFormat::pfDevice);
  BitBlt(cut, 0, 0, width, height, image, x, y);
  return cut;
}

}  // namespace quorv
