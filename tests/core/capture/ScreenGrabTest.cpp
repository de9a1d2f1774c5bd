/*
 * Checks which rectangle a screen grab chooses and that its pixels match the screen. Each test
 * builds a FakeDesktop, runs TScreenGrab or CaptureWindowBitmap on it, and compares the result
 * with the rectangles logged in desk.grabs, with a reference computed pixel by pixel, or with
 * both. TScreenGrab takes the primary display until SetActiveWindow(true) makes it start from the
 * foreground window, while CaptureWindowBitmap is given its window directly.
 */
#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "core/capture/ScreenGrab.h"

namespace quorv {
namespace {

using test::FakeDesktop;
using test::FakeWindow;

// Reference for a grab of r: the screen's pixel where r lies on the screen,
// black elsewhere.
void ExpectGrabOf(const TBitmap& got, const TRect& r, const FakeDesktop& desk) {
  // The sizes are asserted first because the loops below read got over the full extent of r. A
  // failed assertion only leaves this helper, so the calling test goes on.
  ASSERT_EQ(got.Width(), r.Width());
  ASSERT_EQ(got.Height(), r.Height());
  EXPECT_EQ(got.PixelFormat(), TPixelFormat::pfDevice);
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      // Maps a grab pixel to its screen position: with r.left at -5, column 0 is screen x -5 and
      // expected black, and column 5 is the first one on the screen.
      const int sx = r.left + x, sy = r.top + y;
      const bool on = sx >= 0 && sy >= 0 && sx < desk.screen.Width() && sy < desk.screen.Height();
      ASSERT_EQ(got.ColorAt(x, y), on ? desk.screen.ColorAt(sx, sy) : 0u) << x << "," << y;
    }
}

TEST(ScreenGrab, DesktopCaptureIsThePrimaryDisplay) {
  FakeDesktop desk(40, 30);
  // A maximised foreground window is present so that a grab which wrongly followed the active
  // window would be noticed.
  desk.Add(FakeWindow(5, {2, 2, 10, 10}).Maximized());
  desk.foreground = 5;
  TScreenGrab grab(desk);
  EXPECT_FALSE(grab.ActiveWindow());
  ExpectGrabOf(grab.Capture(), {0, 0, 40, 30}, desk);
}

TEST(ScreenGrab, NoDesktopWindowGrabsNothing) {
  FakeDesktop desk;
  // Without a desktop window both captures return an empty bitmap and do not even ask the desktop
  // for a grab.
  desk.desktop = 0;
  TScreenGrab grab(desk);
  EXPECT_TRUE(grab.Capture().Empty());
  EXPECT_TRUE(grab.CaptureB().Empty());
  EXPECT_TRUE(desk.grabs.empty());
}

struct ChoiceCase {
  const char* name;
  std::vector<FakeWindow> windows;  // top first
  WindowId foreground;
  std::optional<TRect> grabbed;  // nullopt: nothing grabbed, empty result
};

class ActiveWindowChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ActiveWindowChoice, GrabsTheChosenRectangle) {
  FakeDesktop desk;
  // Starts at y 6 so that a grab of the work area cannot be mistaken for one of the whole screen.
  desk.workArea = {0, 6, 64, 48};
  for (const FakeWindow& w : GetParam().windows) desk.Add(w);
  desk.foreground = GetParam().foreground;
  TScreenGrab grab(desk);
  grab.SetActiveWindow(true);
  const TBitmap got = grab.Capture();
  // Returns before the comparisons below, which dereference the optional rectangle.
  if (!GetParam().grabbed) {
    EXPECT_TRUE(got.Empty());
    EXPECT_EQ(got.Width(), 0);
    EXPECT_TRUE(desk.grabs.empty());
    return;
  }
  ASSERT_EQ(desk.grabs.size(), 1u);
  EXPECT_EQ(desk.grabs[0], *GetParam().grabbed);
  ExpectGrabOf(got, *GetParam().grabbed, desk);
}

// All rectangles differ, so the logged one tells both which window was chosen and whether its
// frame bounds or its window rectangle was used. kF1 is 13 by 12 inside the 17 by 14 of kR1.
const TRect kR1{3, 4, 20, 18}, kF1{5, 4, 18, 16};
const TRect kR2{10, 10, 30, 25}, kF2{11, 10, 29, 24};
const TRect kR3{0, 0, 8, 8};

// The walk begins at the foreground window and goes down the stacking order past hidden and
// minimised windows, ignoring those above. Only a maximised foreground window gives the work area,
// even when it has frame bounds; a maximised window reached by walking gives its frame bounds.
// When the walk finds nothing, nothing is grabbed.
INSTANTIATE_TEST_SUITE_P(
    Capture, ActiveWindowChoice,
    testing::Values(
        ChoiceCase{"MaximisedForegroundGrabsWorkArea",
                   {FakeWindow(7, {-4, -4, 68, 52}).Frame(kF1).Maximized()},
                   7,
                   TRect{0, 6, 64, 48}},
        ChoiceCase{"NormalForegroundGrabsFrameBounds",
                   {FakeWindow(7, kR1).Frame(kF1), FakeWindow(8, kR2).Frame(kF2)},
                   7,
                   kF1},
        ChoiceCase{"NoFrameInformationGrabsWindowRect", {FakeWindow(7, kR1)}, 7, kR1},
        ChoiceCase{"HiddenForegroundWalksDown",
                   {FakeWindow(7, kR1).Frame(kF1).Hidden(), FakeWindow(8, kR2).Frame(kF2)},
                   7,
                   kF2},
        ChoiceCase{
            "WalkPassesHiddenAndMinimised",
            {FakeWindow(7, kR1).Minimized(), FakeWindow(8, kR2).Hidden(), FakeWindow(9, kR3)},
            7,
            kR3},
        ChoiceCase{"WalkStartsAtTheForegroundNotTheTop",
                   {FakeWindow(6, kR3), FakeWindow(7, kR1).Frame(kF1)},
                   7,
                   kF1},
        ChoiceCase{"MaximisedWindowBelowIsNotTheWorkArea",
                   {FakeWindow(7, kR1).Minimized(), FakeWindow(8, kR2).Frame(kF2).Maximized()},
                   7,
                   kF2},
        ChoiceCase{"WalkRunsOutGrabsNothing",
                   {FakeWindow(7, kR1).Minimized(), FakeWindow(8, kR2).Hidden()},
                   7,
                   std::nullopt},
        ChoiceCase{"NoForegroundGrabsNothing", {FakeWindow(7, kR1)}, 0, std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

// Windows that run past an edge of the screen: the grab keeps the rectangle's
// size, the part off the screen is black.
class GrabPastTheEdge : public testing::TestWithParam<TRect> {};

TEST_P(GrabPastTheEdge, OffScreenPartIsBlack) {
  FakeDesktop desk(32, 24);
  desk.Add(FakeWindow(7, GetParam()));
  desk.foreground = 7;
  TScreenGrab grab(desk);
  grab.SetActiveWindow(true);
  ExpectGrabOf(grab.Capture(), GetParam(), desk);
}

// The rectangles pass the top left corner, the bottom right corner, both sides at once, and the
// screen altogether. The second is 15 by 12, of which only 7 by 6 pixels lie on the 32 by 24
// screen; the last must come out all black at its full 10 by 5 size.
INSTANTIATE_TEST_SUITE_P(Capture, GrabPastTheEdge,
                         testing::Values(TRect{-5, -3, 10, 9}, TRect{25, 18, 40, 30},
                                         TRect{-2, 5, 34, 9}, TRect{40, 30, 50, 35}));

TEST(ScreenGrab, CaptureBGrabsTheWorkAreaAtAnyEdge) {
  // The three areas leave out a strip at the bottom, at the top and at the left, so both the
  // origin and the size of the grab are tested.
  for (const TRect wa : {TRect{0, 0, 64, 40}, TRect{0, 8, 64, 48}, TRect{10, 0, 64, 48}}) {
    FakeDesktop desk;
    desk.workArea = wa;
    ExpectGrabOf(TScreenGrab(desk).CaptureB(), wa, desk);
  }
}

// A maximised active window is captured as the work area of its own monitor,
// which need not be the primary one.
TEST(ScreenGrab, MaximisedForegroundOnAnotherMonitorGrabsThatMonitorsWorkArea) {
  FakeDesktop desk;
  desk.workArea = {0, 0, 32, 44};
  // The window reaches 4 pixels onto the primary monitor and past the screen's edges, so neither
  // its own rectangle nor the primary work area is the right answer.
  desk.Add(FakeWindow(7, {28, -4, 68, 52}).Maximized());
  desk.monitorWorkArea[7] = {32, 0, 64, 48};
  desk.foreground = 7;
  TScreenGrab grab(desk);
  grab.SetActiveWindow(true);
  ExpectGrabOf(grab.Capture(), {32, 0, 64, 48}, desk);
}

TEST(CaptureWindowBitmap, RectangleRuleOfThePickedWindow) {
  FakeDesktop desk;
  desk.workArea = {6, 0, 64, 48};
  desk.Add(FakeWindow(7, kR1).Frame(kF1));
  desk.Add(FakeWindow(8, kR2));
  desk.Add(FakeWindow(9, {-4, -4, 68, 52}).Frame(kF1).Maximized());
  desk.Add(FakeWindow(10, {28, -4, 68, 44}).Maximized());  // on a second monitor
  desk.monitorWorkArea[10] = {32, 0, 64, 40};

  // Checked before the loop, while desk.grabs is still empty: window 0 gives no bitmap and
  // requests no grab.
  EXPECT_FALSE(CaptureWindowBitmap(desk, 0).has_value());
  EXPECT_TRUE(desk.grabs.empty());

  // Frame bounds win over the window rectangle, which serves when there are none. A maximised
  // window takes the work area instead, the one registered for it if there is one (10) and
  // otherwise the desktop's (9).
  const struct {
    WindowId w;
    TRect r;
  } rows[] = {{7, kF1}, {8, kR2}, {9, desk.workArea}, {10, TRect{32, 0, 64, 40}}};
  for (const auto& row : rows) {
    const std::optional<TBitmap> got = CaptureWindowBitmap(desk, row.w);
    ASSERT_TRUE(got.has_value());
    // The log grows with every row, so only its last entry belongs to this one.
    EXPECT_EQ(desk.grabs.back(), row.r) << row.w;
    ExpectGrabOf(*got, row.r, desk);
  }
}

}  // namespace
}  // namespace quorv
