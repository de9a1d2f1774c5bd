// Window commands of the frame that Qt's MDI area does not offer as such.
#pragma once

class QMdiArea;

// Tiles the image windows that are not minimised one above the other, each as wide
// as the area (the frame's horizontal tile mode).
void TileHorizontally(QMdiArea& area);
// Lines up the minimised image windows along the bottom of the area, left to right.
void ArrangeIcons(QMdiArea& area);
