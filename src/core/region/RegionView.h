// What the region overlay shows besides the selection, in device pixels: where each
// screen's window lies and how its own coordinates map to the frozen picture, the
// magnifier's pixels and place, the labels' texts, the window frames to offer and the
// picture a confirmed rectangle opens.
#pragma once

#include <string>
#include <vector>

#include "core/desktop/DesktopServices.h"

namespace quorv {

// One screen as the overlay covers it: its rectangle in device pixels and its scale
// factor. A window on it measures from the screen's top left in logical units of
// 1/scale device pixels (the screen's own origin is not scaled).
struct TScreenPlace {
  TRect device;
  double scale = 1;
};

// The device pixel under a window position (x, y) on the screen.
TPoint DeviceFromLocal(const TScreenPlace& screen, double x, double y);
// The screen that holds the device point; the nearest one when none does (nullptr
// for no screens).
const TScreenPlace* ScreenAt(const std::vector<TScreenPlace>& screens, TPoint p);

// The magnifier: kMagnifierCells x kMagnifierCells pixels around the pointer, each
// kMagnifierZoom device pixels square (times the screen's scale), with a text line
// under them.
constexpr int kMagnifierRadius = 7;
constexpr int kMagnifierCells = 2 * kMagnifierRadius + 1;
constexpr int kMagnifierZoom = 8;

// The pixels around center (picture coordinates: the picture covers `bounds`), as a
// pfDevice bitmap kMagnifierCells square; what lies off the picture is black.
TBitmap MagnifierCells(const TBitmap& picture, const TRect& bounds, TPoint center);

// Where a box of the size goes beside the pointer: below and right of it by `gap`,
// flipped to the other side where it would leave the screen, and kept on it.
TRect PlaceBeside(TPoint pointer, int width, int height, int gap, const TRect& screen);
// Where the size label goes: above the selection's top left corner, inside the
// selection when there is no room above, and kept on the screen.
TRect PlaceLabel(const TRect& selection, int width, int height, const TRect& screen);

std::string SizeText(const TRect& r);   // "W × H"
std::string PointText(TPoint p);        // "X, Y"
std::string ColourText(TColorValue c);  // "#RRGGBB"

// The visible frames of the windows a click may take, topmost first: none where the
// desktop cannot find windows (a Wayland session).
std::vector<TRect> OfferedFrames(DesktopServices& desktop);

// The rectangle r (screen coordinates) of the picture that covers bounds, as a
// pfDevice bitmap; the parts of r off the picture are black.
TBitmap CutFrozen(const TBitmap& picture, const TRect& bounds, const TRect& r);

}  // namespace quorv
