// A change of a bitmap as an edit step that keeps only what changed.
//
// When the size, the pixel format and the palette stay, the step keeps the bounding
// rectangle of the changed pixels and nothing else: a mosaic of 300x200 pixels on a
// screen-sized picture keeps those 300x200 pixels. When any of them changes (rotate,
// resize, colour depth) it keeps the whole other picture. Undo and redo swap the kept
// pixels with the bitmap's, so one copy serves both ways.
#pragma once

#include <memory>

#include "core/bitmap/Bitmap.h"
#include "core/history/EditHistory.h"

namespace quorv {

// The step of a change of target (now holding the changed picture) from before. The
// step takes before over when it keeps the whole picture; when it throws (out of memory)
// before is left as it was. The step refers to target, which must outlive it and change
// no other way between its undo and redo. An unchanged picture gives a step that changes
// nothing.
std::unique_ptr<TEditStep> PixelChangeStep(TBitmap& target, TBitmap&& before);

// The changed rectangle of two bitmaps of the same size and format, in pixels
// (x, y, width, height; all 0 when nothing differs).
struct TChangedRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const TChangedRect&, const TChangedRect&) = default;
};
TChangedRect ChangedRect(const TBitmap& a, const TBitmap& b);

}  // namespace quorv
