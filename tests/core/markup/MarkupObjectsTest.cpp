/*
 * Checks the geometry behind markup objects: snapping a drag, shaping arrow heads, bounding boxes,
 * picking, step numbers and moving. Make builds an object from a kind, its points and a stroke
 * width, and the tests pass it to free functions and compare the numbers that come back, with
 * nothing painted. Coordinates are pixels with y growing downwards, and a rectangle's right and
 * bottom edges lie at x + w and y + h, just past its last pixel. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/markup/MarkupObjects.h"

namespace quorv {
namespace {

// Fields not set here keep their defaults; tests that need a font size or a step number set it on
// the returned object.
TMarkupObject Make(TMarkupKind kind, std::vector<TMarkupPoint> points, int width = 3) {
  TMarkupObject o;
  o.kind = kind;
  o.points = std::move(points);
  o.style.width = width;
  return o;
}

// Touching edges count as inside, so a rectangle contains itself.
bool Contains(const TMarkupRect& outer, const TMarkupRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

TEST(MarkupGeometry, ShiftKeepsLinesToMultiplesOf45Degrees) {
  const TMarkupPoint from{10, 10};
  struct Case {
    TMarkupPoint to, expected;
  } cases[] = {
      {{50, 14}, {50, 10}},    // nearly horizontal
      {{-30, 5}, {-30, 10}},   // leftwards
      {{12, 60}, {10, 60}},    // nearly vertical
      {{9, -40}, {10, -40}},   // upwards
      {{40, 36}, {40, 40}},    // down right: the longer side wins
      {{-20, 38}, {-20, 40}},  // down left
      {{34, -20}, {40, -20}},  // up right
      {{10, 10}, {10, 10}},    // no drag
  };
  // The drag to (40, 36) is (30, 26) from the start; the longer side, 30, is used for both axes
  // and gives (40, 40). The drag to (50, 14) is (40, 4), close enough to level that only y is put
  // back to 10.
  for (const Case& c : cases)
    EXPECT_EQ(ConstrainTo45(from, c.to), c.expected) << c.to.x << "," << c.to.y;
}

TEST(MarkupGeometry, ShiftMakesSquaresOnTheDraggedSide) {
  EXPECT_EQ(ConstrainToSquare({0, 0}, {30, 10}), (TMarkupPoint{30, 30}));
  EXPECT_EQ(ConstrainToSquare({0, 0}, {-5, 20}), (TMarkupPoint{-20, 20}));
  // Each axis keeps its own direction while the longer side sets the length: the drag (-4, -20)
  // becomes (-20, -20), which from (5, 5) ends at (-15, -15).
  EXPECT_EQ(ConstrainToSquare({5, 5}, {1, -15}), (TMarkupPoint{-15, -15}));
}

TEST(MarkupGeometry, ArrowHeadGrowsWithTheWidthAndEndsAtTheTip) {
  double previous = 0;
  for (int width : {1, 3, 6, 12}) {
    const TArrowHead h = ArrowHeadOf({0, 0}, {200, 0}, width);
    EXPECT_EQ(h.tip, (TMarkupPoint{200, 0}));
    // The line lies along the x axis and ends at 200, so the distance from base to tip is a plain
    // difference. For the same reason the two corners of the head mirror each other in y.
    const double length = 200 - h.base.x;
    EXPECT_GT(length, previous);
    EXPECT_GT(length, 2.0 * width);  // wider than the shaft in every case
    EXPECT_NEAR(h.left.y, -h.right.y, 1e-9);
    EXPECT_GT(std::abs(h.left.y), width / 2.0);
    previous = length;
  }
  // On a line shorter than the head, the head takes the whole line.
  EXPECT_EQ(ArrowHeadOf({0, 0}, {5, 0}, 10).base, (TMarkupPoint{0, 0}));
}

TEST(MarkupGeometry, BoundsHoldTheStrokeOfEveryKind) {
  // A stroke of width w around the points reaches w/2 beyond them, the head of an
  // arrow further; the marker is wider.
  const TMarkupRect line = ObjectBounds(Make(TMarkupKind::Line, {{10, 20}, {30, 20}}, 4));
  // Columns 8 to 32 and rows 18 to 22: the points themselves with half the width of 4 on every
  // side.
  EXPECT_TRUE(Contains(line, {8, 18, 25, 5}));
  const TMarkupObject arrow = Make(TMarkupKind::Arrow, {{10, 50}, {100, 50}}, 4);
  const TArrowHead head = ArrowHeadOf({10, 50}, {100, 50}, 4);
  // The width of 91 counts both end pixels, 10 and 100; the height is the span between the head's
  // two corners.
  EXPECT_TRUE(
      Contains(ObjectBounds(arrow), {10, int(head.right.y), 91, int(head.left.y - head.right.y)}));
  const TMarkupRect marker = ObjectBounds(Make(TMarkupKind::Marker, {{10, 10}, {20, 10}}, 3));
  EXPECT_LE(marker.y, 10 - 6);
  EXPECT_GE(marker.y + marker.h, 10 + 7);
  // The corners come in mixed order. They cover columns 2 to 5 and rows 6 to 9, four pixels each
  // way, and a margin of one pixel all round makes that 6 by 6 from (1, 5).
  EXPECT_EQ(ObjectBounds(Make(TMarkupKind::Fill, {{5, 6}, {2, 9}})), (TMarkupRect{1, 5, 6, 6}));
  TMarkupObject step = Make(TMarkupKind::Step, {{50, 50}});
  step.style.fontSize = 20;
  const TMarkupRect s = ObjectBounds(step);
  EXPECT_TRUE(Contains(s, {35, 35, 31, 31}));
  // A text object's single point says nothing of its extent, so the box of the text is passed in
  // and comes back one pixel larger on each side.
  EXPECT_EQ(ObjectBounds(Make(TMarkupKind::Text, {{3, 4}}), {3, 4, 40, 20}),
            (TMarkupRect{2, 3, 42, 22}));
}

TEST(MarkupGeometry, PickingFollowsWhatIsDrawn) {
  const TMarkupObject rect = Make(TMarkupKind::Rect, {{10, 10}, {50, 40}}, 2);
  EXPECT_TRUE(HitsObject(rect, {10, 25}, 2));   // left edge
  EXPECT_TRUE(HitsObject(rect, {30, 41}, 2));   // just below the bottom edge
  EXPECT_FALSE(HitsObject(rect, {30, 25}, 2));  // the inside of an outline is free
  const TMarkupObject fill = Make(TMarkupKind::Fill, {{10, 10}, {50, 40}});
  EXPECT_TRUE(HitsObject(fill, {30, 25}, 2));
  EXPECT_FALSE(HitsObject(fill, {60, 25}, 2));
  const TMarkupObject ellipse = Make(TMarkupKind::Ellipse, {{0, 0}, {100, 50}}, 2);
  EXPECT_TRUE(HitsObject(ellipse, {50, 0}, 2));
  EXPECT_TRUE(HitsObject(ellipse, {100, 25}, 2));
  EXPECT_FALSE(HitsObject(ellipse, {50, 25}, 2));
  // Measured from the centre (50, 25), this point gives (48/50)² + (23/25)², about 1.77, well
  // beyond the 1 of the outline.
  EXPECT_FALSE(HitsObject(ellipse, {2, 2}, 2));  // the corner of the box is outside
  const TMarkupObject pen = Make(TMarkupKind::Pen, {{0, 0}, {10, 0}, {10, 10}}, 1);
  EXPECT_TRUE(HitsObject(pen, {10, 5}, 1));
  // This point is 6 pixels from the level leg of the stroke and 7 from the upright one.
  EXPECT_FALSE(HitsObject(pen, {3, 6}, 1));
  EXPECT_TRUE(HitsObject(Make(TMarkupKind::Text, {{0, 0}}), {30, 10}, 0, {0, 0, 40, 20}));
  EXPECT_FALSE(HitsObject(Make(TMarkupKind::Text, {{0, 0}}), {45, 10}, 0, {0, 0, 40, 20}));
}

TEST(MarkupGeometry, StepsCountOnFromTheHighest) {
  std::vector<TMarkupObject> objects;
  EXPECT_EQ(NextStepNumber(objects), 1);
  TMarkupObject step = Make(TMarkupKind::Step, {{0, 0}});
  step.number = 1;
  objects.push_back(step);
  step.number = 4;
  objects.push_back(step);
  objects.push_back(Make(TMarkupKind::Line, {{0, 0}, {1, 1}}));
  // The highest number plus one, not the count: steps 1 and 4 give 5, and the gap between them
  // stays.
  EXPECT_EQ(NextStepNumber(objects), 5);
}

TEST(MarkupGeometry, MovingShiftsEveryPoint) {
  TMarkupObject pen = Make(TMarkupKind::Pen, {{1, 2}, {3, 4}, {5, 6}});
  MoveObject(pen, 10, -1);
  EXPECT_EQ(pen.points, (std::vector<TMarkupPoint>{{11, 1}, {13, 3}, {15, 5}}));
}

}  // namespace
}  // namespace quorv
