/*
 * Runs the pixels through a TNkDIB set to 24 bits and moves its bitmap back.
 */
#include "core/pixelops/TrueColor.h"

#include <utility>

#include "core/bitmap/NkDIB.h"

namespace quorv {

void ConvertTo24Bit(TBitmap& bmp) {
  if (bmp.PixelFormat() == TPixelFormat::pf24bit) return;
  TNkDIB dib(bmp);
  dib.SetPixelFormat(TNkPixelFormat::nkPf24Bit);
  bmp = std::move(dib.Bitmap());
}

}  // namespace quorv
