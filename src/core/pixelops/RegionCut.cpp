#include "imageops/RegionCut.h"

#include "platform/graphics/Canvas.h"

namespace quorv {

TBitmap CutRegion(const TBitmap& image, int x, int y, int width, int height) {
  return CopyOfRect(image, x, y, width, height, TPixelFormat::pfDevice);
}

}  // namespace quorv
