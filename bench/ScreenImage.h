// A deterministic screenshot-like test picture: desktop, windows with title bars,
// rows of anti-aliased "text", icons, a gradient and a photo-like area.
#pragma once

#include "core/bitmap/Bitmap.h"

namespace quorv::bench {

TBitmap ScreenImage(int width = 3840, int height = 2160);

// A busier desktop: some forty smaller windows of text and toolbars over each other
// and a large photo-like area (PhotoImage) partly covered by them.
TBitmap BusyScreenImage(int width = 3840, int height = 2160);

}  // namespace quorv::bench
