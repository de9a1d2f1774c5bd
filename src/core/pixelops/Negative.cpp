/*
 * Negates an image through its palette when it is indexed, and through its pixel bytes otherwise.
 */
#include "core/pixelops/Negative.h"

#include <utility>

#include "core/pixelops/PixelRect.h"

namespace quorv {

void NegatePixels(TNkDIB& dib, int left, int top, int right, int bottom) {
  if (!CheckPixelRect(dib, left, top, right, bottom, "NegatePixels")) return;
  // Both edges are inclusive: left 2 and right 4 give 3 pixels, 9 bytes.
  const size_t bytes = size_t(right - left + 1) * 3;
  for (int y = top; y <= bottom; ++y) {
    uint8_t* p = dib.Bitmap().ScanLine(y) + size_t(left) * 3;
    // For a byte, ~v equals 255 - v: 200 becomes 55.
    for (size_t i = 0; i < bytes; ++i) p[i] = uint8_t(~p[i]);
  }
}

void NegateImage(TBitmap& image) {
  TNkDIB dib(image);
  if (IsIndexed(dib.Bitmap().PixelFormat())) {
    for (TRGBQuad& q : dib.Bitmap().Palette()) {
      q.r = uint8_t(255 - q.r);
      q.g = uint8_t(255 - q.g);
      q.b = uint8_t(255 - q.b);
    }
  } else {
    NegatePixels(dib, 0, 0, dib.Width() - 1, dib.Height() - 1);
  }
  image = std::move(dib.Bitmap());
}

}  // namespace quorv
