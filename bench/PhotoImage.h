// A deterministic photo-like test picture: smooth colour fields, soft shapes and
// sensor-like noise in every pixel.
#pragma once

#include "core/bitmap/Bitmap.h"

namespace quorv::bench {

TBitmap PhotoImage(int width = 3840, int height = 2160);

}  // namespace quorv::bench
