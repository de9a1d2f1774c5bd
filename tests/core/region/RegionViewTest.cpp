#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "core/region/RegionView.h"

namespace quorv {
namespace {

using test::FakeDesktop;
using test::FakeWindow;

// Every window position of a device pixel maps back to that pixel, at every scale and
// on screens that do not begin at the origin.
TEST(RegionView, WindowPositionsMapToTheirDevicePixels) {
  const TScreenPlace screens[] = {
      {{0, 0, 1920, 1080}, 1},       {{1920, 0, 5760, 2160}, 2},    {{-2880, 0, 0, 1620}, 1.5},
      {{0, 1080, 2500, 2080}, 1.25}, {{3000, -700, 4750, 0}, 1.75},
  };
  for (const TScreenPlace& s : screens)
    for (int d = 0; d < 600; ++d) {
      const double local = d / s.scale;
      ASSERT_EQ(DeviceFromLocal(s, local, local), (TPoint{s.device.left + d, s.device.top + d}))
          << s.scale << " " << d;
      // A position inside the pixel (not on its corner) is still in it.
      const double inside = (d + 0.5) / s.scale;
      ASSERT_EQ(DeviceFromLocal(s, inside, 0).x, s.device.left + d);
    }
}

TEST(RegionView, ScreenAtFindsTheScreenOrTheNearestOne) {
  const std::vector<TScreenPlace> screens = {{{0, 0, 1920, 1080}, 1}, {{1920, 0, 5760, 2160}, 2}};
  EXPECT_EQ(ScreenAt(screens, {1919, 500}), &screens[0]);
  EXPECT_EQ(ScreenAt(screens, {1920, 500}), &screens[1]);
  EXPECT_EQ(ScreenAt(screens, {100, 2000}), &screens[0]);  // the empty corner below
  EXPECT_EQ(ScreenAt(screens, {6000, 10}), &screens[1]);
  EXPECT_EQ(ScreenAt({}, {0, 0}), nullptr);
}

TEST(RegionView, CutAndMagnifierTakeThePicturesPixelsAndBlackOffIt) {
  const TRect bounds{-10, 5, 30, 35};  // the picture of a screen not at the origin
  TBitmap picture(bounds.Width(), bounds.Height(), TPixelFormat::pfDevice);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.SetValue(x, y, MakeColor(uint8_t(x * 5), uint8_t(y * 7), 0x33));
  const auto at = [&](int sx, int sy) -> TColorValue {
    const bool on =
        sx >= bounds.left && sx < bounds.right && sy >= bounds.top && sy < bounds.bottom;
    return on ? picture.ColorAt(sx - bounds.left, sy - bounds.top) : 0;
  };

  const TRect cut{-12, 20, 3, 40};
  const TBitmap got = CutFrozen(picture, bounds, cut);
  ASSERT_EQ(got.PixelFormat(), TPixelFormat::pfDevice);
  ASSERT_EQ(got.Width(), 15);
  ASSERT_EQ(got.Height(), 20);
  for (int y = 0; y < got.Height(); ++y)
    for (int x = 0; x < got.Width(); ++x)
      ASSERT_EQ(got.ColorAt(x, y), at(cut.left + x, cut.top + y)) << x << "," << y;

  for (const TPoint center : {TPoint{0, 10}, TPoint{-10, 5}, TPoint{29, 34}}) {
    const TBitmap cells = MagnifierCells(picture, bounds, center);
    ASSERT_EQ(cells.Width(), kMagnifierCells);
    ASSERT_EQ(cells.Height(), kMagnifierCells);
    EXPECT_EQ(cells.ColorAt(kMagnifierRadius, kMagnifierRadius), at(center.x, center.y));
    for (int y = 0; y < kMagnifierCells; ++y)
      for (int x = 0; x < kMagnifierCells; ++x)
        ASSERT_EQ(cells.ColorAt(x, y),
                  at(center.x - kMagnifierRadius + x, center.y - kMagnifierRadius + y));
  }
}

TEST(RegionView, BoxesBesideThePointerAndTheLabelStayOnTheScreen) {
  const TRect screen{100, 0, 1100, 800};
  EXPECT_EQ(PlaceBeside({500, 400}, 120, 150, 20, screen), (TRect{520, 420, 640, 570}));
  // Near the right and bottom edges it goes to the other side of the pointer.
  EXPECT_EQ(PlaceBeside({1050, 700}, 120, 150, 20, screen), (TRect{910, 530, 1030, 680}));
  // A box larger than the room on either side stays on the screen.
  EXPECT_EQ(PlaceBeside({150, 100}, 120, 150, 60, {100, 0, 300, 200}), (TRect{100, 0, 220, 150}));

  EXPECT_EQ(PlaceLabel({300, 300, 500, 400}, 80, 20, screen), (TRect{300, 280, 380, 300}));
  EXPECT_EQ(PlaceLabel({300, 10, 500, 400}, 80, 20, screen), (TRect{300, 10, 380, 30}));
  EXPECT_EQ(PlaceLabel({1080, 790, 1100, 800}, 80, 20, screen), (TRect{1020, 770, 1100, 790}));
}

TEST(RegionView, Texts) {
  EXPECT_EQ(SizeText({10, 20, 310, 220}), "300 × 200");
  EXPECT_EQ(PointText({-5, 1079}), "-5, 1079");
  EXPECT_EQ(ColourText(MakeColor(0x12, 0xAB, 0xF0)), "#12ABF0");
}

TEST(RegionView, OffersTheVisibleFramesOfShownWindowsTopmostFirst) {
  FakeDesktop desk(400, 300);
  desk.Add(FakeWindow(2, {10, 10, 100, 100}).Frame({15, 12, 95, 98}));
  desk.Add(FakeWindow(3, {50, 50, 200, 200}));  // no frame information: its rectangle
  desk.Add(FakeWindow(4, {0, 0, 400, 300}).Minimized());
  desk.Add(FakeWindow(5, {0, 0, 400, 300}).Hidden());
  EXPECT_EQ(OfferedFrames(desk), (std::vector<TRect>{{15, 12, 95, 98}, {50, 50, 200, 200}}));
  desk.findsWindows = false;
  EXPECT_TRUE(OfferedFrames(desk).empty());
}

}  // namespace
}  // namespace quorv
