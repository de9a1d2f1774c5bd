// Getting a picture ready for the engine with our own pixel operations: the part to
// read, grey, dark text on a light background.
#pragma once

#include "core/bitmap/Bitmap.h"
#include "core/desktop/DesktopServices.h"
#include "core/ocr/OcrEngine.h"

namespace quorv {

// The grey level most pixels of the grey picture have: the background of text.
int BackgroundLevel(const TBitmap& grey);

// The region of the picture (inside it) as a 24-bit grey bitmap; light text on a
// dark background comes out inverted.
TBitmap PrepareRegion(const TBitmap& picture, const TRect& region);

// The grey bitmap's pixels as the engine takes them.
TGreyImage GreyBytes(const TBitmap& grey);

}  // namespace quorv
