// Markup drawn over a picture: lines, arrows, boxes, ellipses, marker strokes,
// filled boxes, text and numbered steps, each with its own colour and sizes. All
// coordinates and sizes are bitmap pixels, which the image window shows one to one
// on device pixels. The geometry here is plain: the renderer (ui/markup) draws
// these objects and measures text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorv {

enum class TMarkupKind { Pen, Line, Arrow, Rect, Ellipse, Marker, Fill, Text, Step };

struct TMarkupPoint {
  double x = 0, y = 0;
  friend bool operator==(const TMarkupPoint&, const TMarkupPoint&) = default;
};

// A rectangle of whole pixels (x, y its top left).
struct TMarkupRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const TMarkupRect&, const TMarkupRect&) = default;
};

// Colour as 0xRRGGBB.
using TMarkupColor = uint32_t;

struct TMarkupStyle {
  TMarkupColor color = 0xFF0000;
  int width = 3;      // line width in pixels
  int fontSize = 20;  // text and step numbers: pixel height of the font
  friend bool operator==(const TMarkupStyle&, const TMarkupStyle&) = default;
};

struct TMarkupObject {
  TMarkupKind kind = TMarkupKind::Line;
  // Pen: the stroke's points. Line, Arrow, Marker: from and to (an arrow's head at
  // the second). Rect, Ellipse, Fill: two opposite corners. Text: its top left.
  // Step: the circle's centre.
  std::vector<TMarkupPoint> points;
  TMarkupStyle style;
  std::string text;  // Text: UTF-8, lines split by '\n'
  int number = 0;    // Step: the number shown
  friend bool operator==(const TMarkupObject&, const TMarkupObject&) = default;
};

// Sizes that follow from the style.
// A marker stroke is this many times the line width, and translucent.
constexpr int kMarkerWidthFactor = 4;
constexpr int kMarkerAlpha = 112;  // of 255
// A step's circle has a diameter of 1.5 font sizes.
double StepRadius(int fontSize);
// The width of an object's stroke (the marker's is wider).
double StrokeWidth(const TMarkupObject& object);

// An arrow head: its tip at `to`, its two back corners, in proportion to the width.
struct TArrowHead {
  TMarkupPoint tip, left, right, base;  // base: where the shaft meets the head
};
TArrowHead ArrowHeadOf(TMarkupPoint from, TMarkupPoint to, int width);

// The end point of a drag from `from` to `to` with Shift held: lines and arrows keep to
// the nearest multiple of 45 degrees; rectangles and ellipses become squares and circles
// (the longer side wins, the corner stays on the side it was dragged to).
TMarkupPoint ConstrainTo45(TMarkupPoint from, TMarkupPoint to);
TMarkupPoint ConstrainToSquare(TMarkupPoint from, TMarkupPoint to);

// The rectangle spanned by two corners, rounded outwards to whole pixels.
TMarkupRect SpannedRect(TMarkupPoint a, TMarkupPoint b);
TMarkupRect UnitedRect(const TMarkupRect& a, const TMarkupRect& b);
TMarkupRect Inflated(const TMarkupRect& r, int by);

// The pixels an object may touch, antialiasing included. Text needs its measured box
// (textBox, from the renderer); other kinds ignore it.
TMarkupRect ObjectBounds(const TMarkupObject& object, const TMarkupRect& textBox = {});

// Whether a click at p picks the object (within `slack` pixels of what is drawn).
// Text is picked anywhere in its box, steps in their circle, filled boxes inside,
// the rest on their strokes.
bool HitsObject(const TMarkupObject& object, TMarkupPoint p, double slack,
                const TMarkupRect& textBox = {});

// Moves every point of the object by dx, dy.
void MoveObject(TMarkupObject& object, double dx, double dy);

// Handles for resizing: the points a user can drag (both ends of lines, arrows, marker
// strokes; the two corners of boxes and ellipses). Pens, text and steps have none.
bool HasHandles(const TMarkupObject& object);

// The number the next step takes: one more than the highest step there.
int NextStepNumber(const std::vector<TMarkupObject>& objects);

}  // namespace quorv
