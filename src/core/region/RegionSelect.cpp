/*
 * Keeps the state of one rectangle selection and changes it as pointer, button and arrow keys act.
 * Press records the pressed pixel, the selection at that moment and the part it took hold of;
 * MoveTo passes later positions to Drag, which works from those records; Release lets go.
 * Rectangles are half open, so the last pixel of a row is right - 1.
 */
#include "core/region/RegionSelect.h"

#include <algorithm>
#include <cstdlib>

#include "core/desktop/DesktopGeometry.h"

namespace quorv {

namespace {

bool Contains(const TRect& r, TPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Which of two edges (as their outermost pixels a and b) lies within `half` of v:
// -1 the first, 1 the second, 0 neither; the nearer when both do (the second on a tie,
// so that a 1-pixel selection grows rightwards and downwards).
int NearEdge(int v, int a, int b, int half) {
  const int da = std::abs(v - a), db = std::abs(v - b);
  if (db <= half && db <= da) return 1;
  if (da <= half) return -1;
  return 0;
}

// r moved by dx, dy and pushed back inside bounds (r is no larger than bounds).
TRect ShiftedInside(const TRect& r, int dx, int dy, const TRect& bounds) {
  // The size stays and only the position is clamped: 80..95 moved by 10 inside 0..100 becomes
  // 85..100. std::clamp needs its lower limit no greater than the upper, hence the condition on r.
  const int left = std::clamp(r.left + dx, bounds.left, bounds.right - r.Width());
  const int top = std::clamp(r.top + dy, bounds.top, bounds.bottom - r.Height());
  return {left, top, left + r.Width(), top + r.Height()};
}

}  // namespace

TRegionSelect::TRegionSelect(const TRect& bounds, std::vector<TRect> windows)
    : bounds_(bounds),
      windows_(std::move(windows)),
      pointer_{bounds.left + bounds.Width() / 2, bounds.top + bounds.Height() / 2} {}

TPoint TRegionSelect::Clamped(TPoint p) const {
  // The inner max keeps the limits in order for empty bounds, where the result is their left or
  // top.
  return {std::clamp(p.x, bounds_.left, std::max(bounds_.left, bounds_.right - 1)),
          std::clamp(p.y, bounds_.top, std::max(bounds_.top, bounds_.bottom - 1))};
}

std::optional<TRect> TRegionSelect::Offered() const {
  if (selection_ || grip_ != TGrip::None) return std::nullopt;
  for (const TRect& w : windows_) {
    if (!Contains(w, pointer_)) continue;
    const TRect r = IntersectRect(w, bounds_);
    return IsRectEmpty(r) ? std::nullopt : std::optional<TRect>(r);
  }
  return std::nullopt;
}

THandle TRegionSelect::HandleAt(TPoint p, int handleSize) const {
  if (!selection_) return THandle::None;
  const TRect& r = *selection_;
  const int half = std::max(handleSize / 2, 1);
  const bool withinX = p.x >= r.left - half && p.x <= r.right - 1 + half;
  const bool withinY = p.y >= r.top - half && p.y <= r.bottom - 1 + half;
  if (!withinX || !withinY) return THandle::None;
  // Edges win over the inside: with half = 4 a selection 10 pixels wide has no column that gives
  // Move, and one of 11 pixels has a single one.
  const int h = NearEdge(p.x, r.left, r.right - 1, half);
  const int v = NearEdge(p.y, r.top, r.bottom - 1, half);
  static constexpr THandle kTable[3][3] = {
      // h: left, none, right
      {THandle::TopLeft, THandle::Top, THandle::TopRight},           // v: top
      {THandle::Left, THandle::Move, THandle::Right},                // v: none
      {THandle::BottomLeft, THandle::Bottom, THandle::BottomRight},  // v: bottom
  };
  const THandle part = kTable[v + 1][h + 1];
  return part == THandle::Move && !Contains(r, p) ? THandle::None : part;
}

void TRegionSelect::MoveTo(TPoint p) {
  pointer_ = Clamped(p);
  if (grip_ != TGrip::None) Drag(pointer_);
}

void TRegionSelect::Press(TPoint p, int handleSize) {
  pointer_ = Clamped(p);
  pressed_ = pointer_;
  moved_ = false;
  // Asked before grip_ is set, because Offered gives nothing once a grip is held.
  offeredAtPress_ = Offered();
  handle_ = HandleAt(pointer_, handleSize);
  grip_ = handle_ == THandle::None ? TGrip::New : TGrip::Handle;
  if (selection_) atPress_ = *selection_;
}

void TRegionSelect::Drag(TPoint p) {
  const int dx = p.x - pressed_.x, dy = p.y - pressed_.y;
  if (grip_ == TGrip::New) {
    // Once set, moved_ stays set until the next press, so dragging back to the start is still a
    // drag. A distance of 2 pixels is a click, 3 is not.
    moved_ = moved_ || std::abs(dx) > kClickSlack || std::abs(dy) > kClickSlack;
    if (!moved_) return;
    // The + 1 includes the far pixel: from (10, 10) to (7, 12) gives 7..11 by 10..13, which is 4 x
    // 3 pixels.
    selection_ = TRect{std::min(p.x, pressed_.x), std::min(p.y, pressed_.y),
                       std::max(p.x, pressed_.x) + 1, std::max(p.y, pressed_.y) + 1};
    return;
  }
  moved_ = moved_ || dx != 0 || dy != 0;
  if (handle_ == THandle::Move) {
    selection_ = ShiftedInside(atPress_, dx, dy, bounds_);
    return;
  }
  // Edges are worked out from atPress_, not from the last result, so clamping loses nothing when
  // the pointer comes back. A corner is in two of the lists and moves two edges; the opposite edge
  // limits each, leaving 1 pixel.
  TRect r = atPress_;
  const auto is = [this](std::initializer_list<THandle> set) {
    return std::find(set.begin(), set.end(), handle_) != set.end();
  };
  if (is({THandle::Left, THandle::TopLeft, THandle::BottomLeft}))
    r.left = std::clamp(atPress_.left + dx, bounds_.left, atPress_.right - 1);
  if (is({THandle::Right, THandle::TopRight, THandle::BottomRight}))
    r.right = std::clamp(atPress_.right + dx, atPress_.left + 1, bounds_.right);
  if (is({THandle::Top, THandle::TopLeft, THandle::TopRight}))
    r.top = std::clamp(atPress_.top + dy, bounds_.top, atPress_.bottom - 1);
  if (is({THandle::Bottom, THandle::BottomLeft, THandle::BottomRight}))
    r.bottom = std::clamp(atPress_.bottom + dy, atPress_.top + 1, bounds_.bottom);
  selection_ = r;
}

void TRegionSelect::Release(TPoint p) {
  if (grip_ == TGrip::None) return;
  // The final position goes through Drag first, since it can still turn a click into a drag.
  MoveTo(p);
  // A click outside the selection drops it, or takes the window frame offered there.
  if (grip_ == TGrip::New && !moved_) selection_ = offeredAtPress_;
  grip_ = TGrip::None;
  handle_ = THandle::None;
}

void TRegionSelect::Nudge(int dx, int dy, bool resize) {
  // During a drag an arrow key acts as pointer movement and so goes on through Drag.
  if (!selection_ || grip_ != TGrip::None) return MoveTo({pointer_.x + dx, pointer_.y + dy});
  TRect& r = *selection_;
  if (resize) {
    r.right = std::clamp(r.right + dx, r.left + 1, bounds_.right);
    r.bottom = std::clamp(r.bottom + dy, r.top + 1, bounds_.bottom);
  } else {
    r = ShiftedInside(r, dx, dy, bounds_);
  }
}

std::optional<TRect> TRegionSelect::Confirmed() const {
  if (!selection_) return Offered();
  const TRect r = IntersectRect(*selection_, bounds_);
  return IsRectEmpty(r) ? std::nullopt : std::optional<TRect>(r);
}

}  // namespace quorv
