// Bringing a bitmap to 24 bits per pixel.
#pragma once

#include "core/bitmap/Bitmap.h"

namespace quorv {

// Converts the bitmap to pf24bit as the DIB pack does: palette images take the
// colours of their entries, 32-bit and device pixels drop their fourth byte.
// A 24-bit bitmap is left as it is.
void ConvertTo24Bit(TBitmap& bmp);

}  // namespace quorv
