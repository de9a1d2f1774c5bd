// Rectangle helpers shared by every DesktopServices implementation and the
// capture code, and the rules that turn a desktop's monitors and panels into the
// primary display and the work areas.
#pragma once

#include <optional>
#include <vector>

#include "core/desktop/DesktopServices.h"

namespace quorv {

bool IsRectEmpty(const TRect& r);
// The common part of a and b; an empty rectangle (all zero) when they do not meet.
TRect IntersectRect(const TRect& a, const TRect& b);

// The starting point of every screen grab of r: a pfDevice bitmap of r's size
// (0 x 0 for an empty r), black in every byte, into which the implementation
// copies the part of r that lies on the screen.
TBitmap BlackGrabBitmap(const TRect& r);
// The bitmap for a grab of r of which `on` lies on the screen: as BlackGrabBitmap, but
// left uninitialised where the grab fills every byte (on equals r).
TBitmap GrabBitmap(const TRect& r, const TRect& on);
// Puts the server's picture of `part` (screen coordinates, within r) into `grab`, the grab
// of r: `rows` holds part's pixels as 32-bit B, G, R, spare values, bytesPerLine apart.
// The spare bytes become 0.
void PutBgrx(TBitmap& grab, const TRect& r, const TRect& part, const uint8_t* rows,
             size_t bytesPerLine);
// A grab of r from the server's picture of `on`, the part of r on the screen: GrabBitmap
// with PutBgrx of `on`, so the rest of r is black.
TBitmap GrabFromBgrx(const TRect& r, const TRect& on, const uint8_t* rows, size_t bytesPerLine);

// One monitor (a part of the screen shown on one display), in screen coordinates.
struct TMonitor {
  TRect rect;
  bool primary = false;
};

// The primary display: the monitor flagged primary, else the primary output's
// rectangle, else the monitor that holds the screen's origin, else the screen.
TRect PrimaryDisplay(const std::vector<TMonitor>& monitors,
                     const std::optional<TRect>& primaryOutput, const TRect& screen);

// The monitor holding the largest part of r (the first of equals); `fallback`
// when r meets no monitor.
TRect MonitorOf(const std::vector<TMonitor>& monitors, const TRect& r, const TRect& fallback);

// Space that a panel reserves along the screen's edges, as a window announces it
// (widths from each screen edge, and the range along that edge, inclusive).
struct TStrut {
  int left = 0, right = 0, top = 0, bottom = 0;
  int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
  int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// A strut from the 12 values of a partial strut, or the 4 widths of a full one
// (which reserve the whole length of each edge); nullopt for any other count.
std::optional<TStrut> StrutFromValues(const std::vector<unsigned long>& values,
                                      const TRect& screen);

// The monitor less the space the struts reserve on it. A strut counts on a
// monitor when its inner edge lies on that monitor and its range meets it, so a
// panel on one monitor leaves the others whole even though struts are measured
// from the screen's edges.
TRect MonitorWorkArea(const TRect& monitor, const TRect& screen, const std::vector<TStrut>& struts);

}  // namespace quorv
