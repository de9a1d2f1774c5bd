// Pixelating and blurring a rectangle of an image.
#pragma once

#include <string_view>

#include "core/bitmap/NkDIB.h"

namespace quorv {

// What the region commands apply; the numbers are the commands' kinds.
enum class TMosaicKind { Rough = 1, Fine = 2, Blur = 3, StrongBlur = 4 };

// Two passes of the soften kernel over the patch, which is 24-bit afterwards.
void BlurPatch(TNkDIB& patch);
// Every whole block x block square takes its top-left pixel; the columns right of
// the last whole block and the rows below the last whole block stay. Needs a
// 24-bit patch.
void PixelatePatch(TNkDIB& patch, int blockSize);

// Regions below 10 pixels in width or height are refused with this message.
constexpr std::string_view kMosaicTooSmallMessage =
    "モザイク加工するサイズは縦横10pixel以上を指定して下さい.";
constexpr bool MosaicSizeAccepted(int width, int height) { return width >= 10 && height >= 10; }

// The pixel work of a region command on the rectangle at (x, y) of width x height
// (callers check MosaicSizeAccepted first): the rectangle is copied into a 24-bit
// patch, white where it lies outside the image, worked on by kind, and copied
// back; only the part inside the image changes, and the image keeps its size and
// pixel format (palette images take the nearest palette colours).
void MosaicRegion(TBitmap& image, int x, int y, int width, int height, TMosaicKind kind);

}  // namespace quorv
