// The pointer's positions as the window system reported them, in device pixels.
// At a scale factor other than 1 the toolkit hands widgets positions in its own
// units, rounded; where a position must name one device pixel exactly (a pixel
// of a picture shown 1:1), it is looked up here by the event's time.
#pragma once

#include <QPoint>
#include <QPointF>
#include <cstdint>
#include <optional>

namespace quorv {

// Starts recording the pointer's presses, releases and moves (once per
// program; nothing happens outside X11).
void WatchNativePointer();

// The device position, relative to the top-level window `window`, of the
// pointer event at `time` that lies within one unit of `inWindow` (the event's
// position in the window, in the toolkit's units, scale factor `scale`);
// nullopt when none was recorded.
std::optional<QPoint> NativePointerPosition(uint64_t window, unsigned long time, QPointF inWindow,
                                            double scale);

}  // namespace quorv
