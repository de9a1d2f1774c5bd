#include <gtest/gtest.h>

#include "core/region/RegionSelect.h"

namespace quorv {
namespace {

constexpr TRect kScreen{0, 0, 200, 100};
constexpr int kHandle = 8;

// A selection made by dragging from a to b.
TRegionSelect Dragged(TPoint a, TPoint b, std::vector<TRect> windows = {}) {
  TRegionSelect s(kScreen, std::move(windows));
  s.Press(a, kHandle);
  s.MoveTo(b);
  s.Release(b);
  return s;
}

TEST(RegionSelect, DragSelectsBothEndPixelsInAnyDirection) {
  const struct {
    TPoint from, to;
    TRect selection;
  } rows[] = {
      {{10, 20}, {49, 59}, {10, 20, 50, 60}},
      {{49, 59}, {10, 20}, {10, 20, 50, 60}},
      {{49, 20}, {10, 59}, {10, 20, 50, 60}},
      // Past the screen's edges the drag stops at the last pixel.
      {{190, 90}, {500, -30}, {190, 0, 200, 91}},
      {{0, 0}, {199, 99}, kScreen},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from.x << "," << row.from.y);
    const TRegionSelect s = Dragged(row.from, row.to);
    EXPECT_EQ(s.Selection(), row.selection);
    EXPECT_EQ(s.Confirmed(), row.selection);
  }
}

TEST(RegionSelect, SelectionFollowsThePointerWhileDragging) {
  TRegionSelect s(kScreen, {});
  s.Press({30, 30}, kHandle);
  EXPECT_TRUE(s.Dragging());
  s.MoveTo({31, 32});  // within the click's slack: nothing selected yet
  EXPECT_FALSE(s.Selection());
  s.MoveTo({40, 35});
  EXPECT_EQ(s.Selection(), (TRect{30, 30, 41, 36}));
  s.MoveTo({31, 31});  // once a drag, always a drag
  EXPECT_EQ(s.Selection(), (TRect{30, 30, 32, 32}));
}

TEST(RegionSelect, WindowUnderThePointerIsOfferedAndAClickTakesIt) {
  const TRect top{50, 10, 120, 60}, below{20, 20, 180, 90}, offScreen{150, 50, 260, 140};
  TRegionSelect s(kScreen, {top, below, offScreen});
  s.MoveTo({60, 30});
  EXPECT_EQ(s.Offered(), top);
  s.MoveTo({30, 80});
  EXPECT_EQ(s.Offered(), below);
  s.MoveTo({5, 5});
  EXPECT_FALSE(s.Offered());
  EXPECT_FALSE(s.Confirmed());  // Enter over nothing confirms nothing

  // A click (a little slack allowed) takes the frame, cut to the screen.
  s.Press({195, 95}, kHandle);
  EXPECT_FALSE(s.Offered());  // nothing is offered while the button is down
  s.Release({197, 97});
  EXPECT_EQ(s.Selection(), (TRect{150, 50, 200, 100}));
  // Once something is selected, no window is offered; a click outside drops it.
  s.MoveTo({60, 30});
  EXPECT_FALSE(s.Offered());
  s.Press({5, 5}, kHandle);
  s.Release({5, 5});
  EXPECT_FALSE(s.Selection());
  EXPECT_FALSE(s.Confirmed());
}

TEST(RegionSelect, HandlesTakeTheEdgesCornersAndInside) {
  const TRegionSelect s = Dragged({40, 20}, {139, 79});  // 40,20 .. 140,80
  const struct {
    TPoint at;
    THandle handle;
  } rows[] = {
      {{40, 20}, THandle::TopLeft},    {{139, 79}, THandle::BottomRight},
      {{36, 83}, THandle::BottomLeft}, {{143, 16}, THandle::TopRight},
      {{90, 19}, THandle::Top},        {{90, 80}, THandle::Bottom},
      {{44, 50}, THandle::Left},       {{135, 50}, THandle::Right},
      {{90, 50}, THandle::Move},       {{90, 15}, THandle::None},
      {{145, 50}, THandle::None},      {{10, 10}, THandle::None},
  };
  for (const auto& row : rows)
    EXPECT_EQ(s.HandleAt(row.at, kHandle), row.handle) << row.at.x << "," << row.at.y;
  EXPECT_EQ(TRegionSelect(kScreen, {}).HandleAt({40, 20}, kHandle), THandle::None);
}

TEST(RegionSelect, DraggingAHandleResizesOrMovesWithinTheScreen) {
  const struct {
    TPoint press, release;
    TRect selection;
  } rows[] = {
      {{139, 79}, {159, 84}, {40, 20, 160, 85}},    // bottom right corner
      {{40, 50}, {30, 50}, {30, 20, 140, 80}},      // left edge
      {{40, 50}, {300, 50}, {139, 20, 140, 80}},    // left edge stops 1 pixel short of the right
      {{90, 20}, {90, -50}, {40, 0, 140, 80}},      // top edge stops at the screen
      {{90, 50}, {100, 45}, {50, 15, 150, 75}},     // moved
      {{90, 50}, {500, 500}, {100, 40, 200, 100}},  // moved into the corner, size kept
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.press.x << "," << row.press.y);
    TRegionSelect s = Dragged({40, 20}, {139, 79});
    s.Press(row.press, kHandle);
    s.MoveTo(row.release);
    s.Release(row.release);
    EXPECT_EQ(s.Selection(), row.selection);
  }
}

TEST(RegionSelect, ArrowKeysNudgeThePointerOrTheSelection) {
  TRegionSelect s(kScreen, {});
  s.MoveTo({10, 10});
  s.Nudge(kShiftNudgeStep, 0, false);
  s.Nudge(0, -kNudgeStep, false);
  EXPECT_EQ(s.Pointer(), (TPoint{20, 9}));
  s.Nudge(-100, 0, false);
  EXPECT_EQ(s.Pointer(), (TPoint{0, 9}));  // kept on the screen
  EXPECT_FALSE(s.Selection());

  // A drag can be made with the keys: the pointer moves, the selection follows.
  s.Press(s.Pointer(), kHandle);
  s.Nudge(kShiftNudgeStep, kShiftNudgeStep, false);
  s.Release(s.Pointer());
  EXPECT_EQ(s.Selection(), (TRect{0, 9, 11, 20}));

  const struct {
    int dx, dy;
    bool resize;
    TRect selection;
  } steps[] = {
      {kNudgeStep, 0, false, {1, 9, 12, 20}},
      {0, kShiftNudgeStep, false, {1, 19, 12, 30}},
      {-kShiftNudgeStep, 0, false, {0, 19, 11, 30}},  // stops at the screen's edge
      {kNudgeStep, -kNudgeStep, true, {0, 19, 12, 29}},
      {-kShiftNudgeStep * 2, 0, true, {0, 19, 1, 29}},  // 1 pixel stays
      {0, 1000, true, {0, 19, 1, 100}},
      {0, 1000, false, {0, 19, 1, 100}},
  };
  for (const auto& step : steps) {
    s.Nudge(step.dx, step.dy, step.resize);
    EXPECT_EQ(s.Selection(), step.selection) << step.dx << "," << step.dy << " " << step.resize;
  }
}

TEST(RegionSelect, ScreenNotAtTheOriginKeepsItsCoordinates) {
  // Monitors left of and above the primary one give negative coordinates.
  const TRect bounds{-1920, -200, 1920, 1080};
  TRegionSelect s(bounds, {});
  s.Press({-1920, -200}, kHandle);
  s.MoveTo({-1000, 0});
  s.Release({-1000, 0});
  EXPECT_EQ(s.Confirmed(), (TRect{-1920, -200, -999, 1}));
}

}  // namespace
}  // namespace quorv
