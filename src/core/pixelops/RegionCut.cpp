/*
 * Cuts by handing the rectangle to CopyOfRect, with pfDevice as the fixed format.
 */
#include "core/pixelops/RegionCut.h"

#include "core/bitmap/Canvas.h"

namespace quorv {

TBitmap CutRegion(const TBitmap& image, int x, int y, int width, int height) {
  return CopyOfRect(image, x, y, width, height, TPixelFormat::pfDevice);
}

}  // namespace quorv
