/*
 * Works out where markup objects lie: the pixels they may touch, whether a click picks them, and
 * where a constrained drag ends. ObjectBounds and HitsObject both switch on the kind and take
 * sizes from StrokeWidth, StepRadius and ArrowHeadOf, so a change to one of those moves bounds and
 * picking together. Nothing is kept between calls, and the extent of text must be passed in as
 * textBox.
 */
#include "core/markup/MarkupObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorv {

namespace {

// Pixels reached by antialiasing beyond the exact outline.
constexpr int kAntialiasMargin = 2;

// Zero counts as positive, so a drag straight along one axis still gives a square: (0, 0) to (10,
// 0) ends at (10, 10) in ConstrainToSquare.
double Sign(double v) { return v < 0 ? -1 : 1; }

double Distance(TMarkupPoint a, TMarkupPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

double DistanceToSegment(TMarkupPoint p, TMarkupPoint a, TMarkupPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 == 0) return Distance(p, a);
  // t is how far along the segment the nearest point lies. From (0, 0) to (10, 0), the point (13,
  // 4) gives 1.3, clamped to 1, so its distance is measured to the end and is 5.
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

double DistanceToPolyline(TMarkupPoint p, const std::vector<TMarkupPoint>& points) {
  if (points.empty()) return INFINITY;
  double best = Distance(p, points[0]);
  for (size_t i = 1; i < points.size(); ++i)
    best = std::min(best, DistanceToSegment(p, points[i - 1], points[i]));
  return best;
}

// The pixels within `reach` of the points (each point stands for the centre of its
// pixel), with the antialiasing margin.
TMarkupRect PixelsAround(const std::vector<TMarkupPoint>& points, double reach) {
  if (points.empty()) return {};
  double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (const TMarkupPoint& p : points) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // The added 0.5 moves each coordinate to its pixel's centre. A lone point at x = 10 with reach
  // 1.5 gives left 7 and right 14, the right edge being exclusive.
  const int left = int(std::floor(x0 + 0.5 - reach)) - kAntialiasMargin;
  const int top = int(std::floor(y0 + 0.5 - reach)) - kAntialiasMargin;
  const int right = int(std::ceil(x1 + 0.5 + reach)) + kAntialiasMargin;
  const int bottom = int(std::ceil(y1 + 0.5 + reach)) + kAntialiasMargin;
  return {left, top, right - left, bottom - top};
}

bool Inside(const TMarkupRect& r, TMarkupPoint p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

TMarkupPoint First(const TMarkupObject& o) {
  return o.points.empty() ? TMarkupPoint{} : o.points[0];
}
TMarkupPoint Last(const TMarkupObject& o) {
  return o.points.empty() ? TMarkupPoint{} : o.points.back();
}

}  // namespace

double StepRadius(int fontSize) { return 0.75 * std::max(1, fontSize); }

double StrokeWidth(const TMarkupObject& object) {
  const int width = std::max(1, object.style.width);
  return object.kind == TMarkupKind::Marker ? width * kMarkerWidthFactor : width;
}

TArrowHead ArrowHeadOf(TMarkupPoint from, TMarkupPoint to, int width) {
  const double length = Distance(from, to);
  // The head grows with the line; on a short line it takes the whole length.
  const double headLength = std::min(3.0 * std::max(1, width) + 8, length);
  // Width 3 gives a head 17 long and 9.35 to each side; on a line of length 10 it is 10 long and
  // its base falls on from.
  const double halfWidth = 0.55 * headLength;
  // A line without length has no direction; pointing right avoids dividing by zero, and the head
  // shrinks to a point.
  const double ux = length > 0 ? (to.x - from.x) / length : 1;
  const double uy = length > 0 ? (to.y - from.y) / length : 0;
  const TMarkupPoint base{to.x - ux * headLength, to.y - uy * headLength};
  return {to,
          {base.x - uy * halfWidth, base.y + ux * halfWidth},
          {base.x + uy * halfWidth, base.y - ux * halfWidth},
          base};
}

TMarkupPoint ConstrainTo45(TMarkupPoint from, TMarkupPoint to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double octant = std::round(std::atan2(dy, dx) / (std::numbers::pi / 4));
  // Adding 8 keeps the operand positive, as % would keep a minus sign; opposite directions then
  // share a value. A drag by (-10, -10) gives octant -3, then 5 % 4 = 1, a diagonal.
  const int direction = (int(octant) + 8) % 4;  // 0 horizontal, 2 vertical, 1 and 3 diagonal
  if (direction == 0) return {to.x, from.y};
  if (direction == 2) return {from.x, to.y};
  const double side = std::max(std::abs(dx), std::abs(dy));
  return {from.x + Sign(dx) * side, from.y + Sign(dy) * side};
}

TMarkupPoint ConstrainToSquare(TMarkupPoint from, TMarkupPoint to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double side = std::max(std::abs(dx), std::abs(dy));
  return {from.x + Sign(dx) * side, from.y + Sign(dy) * side};
}

TMarkupRect SpannedRect(TMarkupPoint a, TMarkupPoint b) {
  const int left = int(std::floor(std::min(a.x, b.x)));
  const int top = int(std::floor(std::min(a.y, b.y)));
  const int right = int(std::floor(std::max(a.x, b.x)));
  const int bottom = int(std::floor(std::max(a.y, b.y)));
  // Both corner pixels belong to the rectangle, hence the 1: x from 2 to 5 is 4 wide, and equal
  // corners give one pixel.
  return {left, top, right - left + 1, bottom - top + 1};
}

TMarkupRect UnitedRect(const TMarkupRect& a, const TMarkupRect& b) {
  // An empty rectangle must not count, or its position would stretch the union.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return {left, top, right - left, bottom - top};
}

TMarkupRect Inflated(const TMarkupRect& r, int by) {
  return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

TMarkupRect ObjectBounds(const TMarkupObject& object, const TMarkupRect& textBox) {
  const double half = StrokeWidth(object) / 2;
  switch (object.kind) {
    case TMarkupKind::Arrow: {
      const TArrowHead head = ArrowHeadOf(First(object), Last(object), object.style.width);
      // The head's corners can stick out beyond the shaft's stroke; its base lies midway between
      // them and adds nothing.
      return UnitedRect(PixelsAround(object.points, half),
                        PixelsAround({head.tip, head.left, head.right}, half));
    }
    case TMarkupKind::Marker:  // square caps reach out diagonally
      return PixelsAround(object.points, half * std::numbers::sqrt2);
    case TMarkupKind::Fill:
      return Inflated(SpannedRect(First(object), Last(object)), 1);
    case TMarkupKind::Text:
      return Inflated(textBox, 1);
    case TMarkupKind::Step:
      return PixelsAround(object.points, StepRadius(object.style.fontSize));
    default:
      return PixelsAround(object.points, half);
  }
}

bool HitsObject(const TMarkupObject& object, TMarkupPoint p, double slack,
                const TMarkupRect& textBox) {
  const double reach = StrokeWidth(object) / 2 + slack;
  const TMarkupPoint a = First(object), b = Last(object);
  switch (object.kind) {
    case TMarkupKind::Pen:
    case TMarkupKind::Line:
    case TMarkupKind::Marker:
      return DistanceToPolyline(p, object.points) <= reach;
    case TMarkupKind::Arrow: {
      const TArrowHead head = ArrowHeadOf(a, b, object.style.width);
      return DistanceToSegment(p, a, b) <= reach ||
             DistanceToPolyline(p, {head.left, head.tip, head.right, head.left}) <= reach;
    }
    case TMarkupKind::Rect: {
      // a and b are opposite corners, so c and d are needed to walk the sides instead of the
      // diagonal.
      const TMarkupPoint c{a.x, b.y}, d{b.x, a.y};
      return DistanceToPolyline(p, {a, c, b, d, a}) <= reach;
    }
    case TMarkupKind::Ellipse: {
      const double rx = std::abs(b.x - a.x) / 2, ry = std::abs(b.y - a.y) / 2;
      const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
      // So flat an ellipse is picked as a line, which also keeps zero radii out of the divisions.
      if (rx < 1 || ry < 1) return DistanceToSegment(p, a, b) <= reach;
      // The radial distance from the outline, in pixels of the shorter radius.
      const double r = std::hypot((p.x - cx) / rx, (p.y - cy) / ry);
      // r is 1 on the outline. With radii 40 across and 20 down, a point 22 above the centre gives
      // 1.1, hence 2 pixels.
      return std::abs(r - 1) * std::min(rx, ry) <= reach;
    }
    case TMarkupKind::Fill:
      return Inside(Inflated(SpannedRect(a, b), int(std::ceil(slack))), p);
    case TMarkupKind::Text:
      return Inside(Inflated(textBox, int(std::ceil(slack))), p);
    case TMarkupKind::Step:
      return Distance(p, a) <= StepRadius(object.style.fontSize) + slack;
  }
  return false;
}

void MoveObject(TMarkupObject& object, double dx, double dy) {
  for (TMarkupPoint& p : object.points) p.x += dx, p.y += dy;
}

bool HasHandles(const TMarkupObject& object) {
  switch (object.kind) {
    case TMarkupKind::Pen:
    case TMarkupKind::Text:
    case TMarkupKind::Step:
      return false;
    default:
      // Any other count of points leaves no pair of ends or corners to drag.
      return object.points.size() == 2;
  }
}

int NextStepNumber(const std::vector<TMarkupObject>& objects) {
  int highest = 0;
  for (const TMarkupObject& o : objects)
    if (o.kind == TMarkupKind::Step) highest = std::max(highest, o.number);
  // Gaps are not filled: steps 1, 2 and 5 give 6, and no steps give 1.
  return highest + 1;
}

}  // namespace quorv
