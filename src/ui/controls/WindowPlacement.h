// Placing a top-level window by the outer corner of its frame.
#pragma once

#include <QPoint>

class QWidget;

// Gives the window the position at which its frame's top-left corner lies on
// frameTopLeft. A window the window system has not framed yet is taken to get a
// frame like the one of owner (on X11 a window's frame is known only once the
// window manager has put it on screen).
void PlaceFrameAt(QWidget& window, QPoint frameTopLeft, const QWidget& owner);

// The width of the window with its frame, reckoned the same way.
int FrameWidth(const QWidget& window, const QWidget& owner);

// A width at which a window manager's title bar shows the window's whole title
// beside its icon and buttons.
int TitleFitWidth(const QWidget& window);
