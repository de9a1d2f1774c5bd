// Getting a picture ready for the engine with our own pixel operations: the part to
// read, grey, dark text on a light background.
#pragma once

#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/desktop/DesktopServices.h"
#include "core/ocr/OcrEngine.h"

namespace quorv {

// The grey level most pixels of the grey picture have: the background of text.
int BackgroundLevel(const TBitmap& grey);

// Inverts the squares of the grey picture whose text is lighter than its ground, and
// those without text on a dark ground: windows of a dark theme beside light ones.
void InvertLightOnDarkTiles(TBitmap& grey);

// Inverts bands of rows in the grey picture whose ground is much darker than
// `background` and whose text is lighter than its ground: a highlighted menu item or
// list row, a coloured title bar.
void InvertLightOnDarkBands(TBitmap& grey, int background);

// The region of the picture (inside it) as a 24-bit grey bitmap; light text on a
// dark background comes out inverted, square by square and in bands (see above).
TBitmap PrepareRegion(const TBitmap& picture, const TRect& region);

// The grey bitmap's pixels as the engine takes them.
TGreyImage GreyBytes(const TBitmap& grey);

// The part of the page's ink (pixels clearly apart from the background) that lies
// outside the boxes, 0..1.
double UncoveredInk(const TBitmap& grey, const std::vector<TRect>& boxes);

// The median thickness of the page's lines of ink: runs of rows holding ink (columns
// when vertical). 0 without ink.
int InkLineThickness(const TBitmap& grey, bool vertical);

// Paints over the rules of the grey picture (rows or columns four fifths ink: a
// separator, a frame's edge) with the background; next to text the engine would read
// nothing of the line.
void EraseRules(TGreyImage& grey, int background);

// How much to enlarge text whose lines are `lineThickness` pixels thick (1: not at all).
double EnlargementFor(int lineThickness);

// The box of the prepared page (inside it) enlarged by `scale` with the Lanczos filter,
// inverted when its text is light on dark, its rules erased, as the engine takes it.
TGreyImage PrepareBlock(const TBitmap& page, const TRect& box, double scale);

}  // namespace quorv
