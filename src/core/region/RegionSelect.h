// TRegionSelect: what the region overlay knows, in device pixels of the frozen
// picture: the pointer, the selection being dragged or adjusted, the window frame
// offered under the pointer, and what each mouse action and key does to them. The
// overlay's windows only turn events into these calls and paint the result.
#pragma once

#include <optional>
#include <vector>

#include "core/desktop/DesktopServices.h"

namespace quorv {

// The parts of a selection that a press takes hold of.
enum class THandle {
  None,  // outside the selection: a press starts a new one
  Move,  // inside: a press moves it
  Left,
  Top,
  Right,
  Bottom,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};

// The step of an arrow key: 1 pixel, 10 with Shift.
constexpr int kNudgeStep = 1;
constexpr int kShiftNudgeStep = 10;
// A press and release that stay this close (in both directions) are a click, not a drag.
constexpr int kClickSlack = 2;

class TRegionSelect {
 public:
  // bounds: the frozen picture's rectangle on the screen; windows: the visible frames
  // of the windows to offer, topmost first (none where windows cannot be found).
  TRegionSelect(const TRect& bounds, std::vector<TRect> windows);

  const TRect& Bounds() const { return bounds_; }
  // The pixel under the pointer (always inside the bounds).
  TPoint Pointer() const { return pointer_; }
  // The selection: while dragging, from the pressed pixel to the pointer's, both
  // included; afterwards as the handles and keys leave it. nullopt: none yet.
  const std::optional<TRect>& Selection() const { return selection_; }
  // The frame of the topmost window under the pointer, offered while nothing is
  // selected and no button is held.
  std::optional<TRect> Offered() const;
  bool Dragging() const { return grip_ != TGrip::None; }

  // The part of the selection at p; handles are `handleSize` pixels square, centred
  // on the corners and edge middles, edges count within half of that.
  THandle HandleAt(TPoint p, int handleSize) const;

  void MoveTo(TPoint p);
  void Press(TPoint p, int handleSize);
  void Release(TPoint p);
  // An arrow key: moves the selection (or, with none, the pointer) by dx, dy; with
  // resize, the selection's right and bottom edges move instead (at least 1 pixel
  // stays). Everything stays inside the bounds.
  void Nudge(int dx, int dy, bool resize);
  // Enter or a double click: the selection, else the offered frame, clipped to the
  // bounds; nullopt when there is neither.
  std::optional<TRect> Confirmed() const;

 private:
  enum class TGrip { None, New, Handle };
  TPoint Clamped(TPoint p) const;
  void Drag(TPoint p);

  TRect bounds_;
  std::vector<TRect> windows_;
  TPoint pointer_;
  std::optional<TRect> selection_;
  TGrip grip_ = TGrip::None;
  THandle handle_ = THandle::None;
  TPoint pressed_;      // where the button went down
  TRect atPress_;       // the selection then
  bool moved_ = false;  // the pointer left the click's slack since the press
  std::optional<TRect> offeredAtPress_;
};

}  // namespace quorv
