// The rules that turn monitors and panels into the primary display and the work
// areas, on a screen of two monitors side by side.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/desktop/DesktopGeometry.h"

namespace quorv::test {
namespace {

// Right and bottom are exclusive, so the two monitors share the value 1920 without overlapping.
constexpr TRect kScreen{0, 0, 3840, 1080};
constexpr TRect kLeft{0, 0, 1920, 1080}, kRight{1920, 0, 3840, 1080};

TEST(PrimaryDisplay, FlaggedMonitorThenPrimaryOutputThenOriginThenScreen) {
  // Each source is used only when the ones before it give nothing. The first row offers the right
  // monitor as output to show that the flag wins. The origin row lists the right monitor first, so
  // position in the list cannot decide, and the last row returns the whole screen although one
  // monitor is known.
  const struct {
    const char* name;
    std::vector<TMonitor> monitors;
    std::optional<TRect> output;
    TRect expected;
  } rows[] = {
      {"left flagged", {{kLeft, true}, {kRight, false}}, kRight, kLeft},
      {"right flagged", {{kLeft, false}, {kRight, true}}, std::nullopt, kRight},
      {"no flag: the primary output", {{kLeft, false}, {kRight, false}}, kRight, kRight},
      {"no primary at all: the origin's monitor", {{kRight, false}, {kLeft, false}}, {}, kLeft},
      {"empty flagged monitor is passed over", {{TRect{}, true}, {kRight, false}}, kRight, kRight},
      {"no monitors", {}, std::nullopt, kScreen},
      {"no monitor at the origin", {{kRight, false}}, std::nullopt, kScreen},
  };
  for (const auto& row : rows)
    EXPECT_EQ(PrimaryDisplay(row.monitors, row.output, kScreen), row.expected) << row.name;
}

TEST(MonitorOf, TheMonitorWithTheLargestShare) {
  const std::vector<TMonitor> monitors{{kLeft, true}, {kRight, false}};
  // Equal to no monitor, so a returned fallback can be told from a real match.
  const TRect fallback{1, 2, 3, 4};
  // A maximised window's frame reaches past its monitor's edges.
  EXPECT_EQ(MonitorOf(monitors, {1916, -4, 3844, 1084}, fallback), kRight);
  // The left monitor holds 920 of the 1500 columns and the right one 580. In the next check the
  // start moves to 1400, which leaves 520 on the left against 580 and turns the result.
  EXPECT_EQ(MonitorOf(monitors, {1000, 100, 2500, 300}, fallback), kLeft);
  EXPECT_EQ(MonitorOf(monitors, {1400, 100, 2500, 300}, fallback), kRight);
  // Each monitor holds 100 columns; the tie goes to the left one, which is listed first.
  EXPECT_EQ(MonitorOf(monitors, {1820, 100, 2020, 300}, fallback), kLeft);  // equal shares
  EXPECT_EQ(MonitorOf(monitors, {5000, 0, 5100, 100}, fallback), fallback);
  EXPECT_EQ(MonitorOf({}, kLeft, fallback), fallback);
}

TEST(StrutFromValues, PartialFullOrNothing) {
  // Twelve distinct values show which position feeds which field: four widths in the order left,
  // right, top, bottom, then a start and an end for each side.
  const std::optional<TStrut> partial =
      StrutFromValues({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kScreen);
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->left, 1);
  EXPECT_EQ(partial->bottom, 4);
  EXPECT_EQ(partial->leftStartY, 5);
  EXPECT_EQ(partial->bottomEndX, 12);
  // With only four values the spans cover the whole screen. Their ends are inclusive, hence 3839
  // and 1079 rather than 3840 and 1080.
  const std::optional<TStrut> full = StrutFromValues({0, 0, 25, 0}, kScreen);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->top, 25);
  EXPECT_EQ(full->topStartX, 0);
  EXPECT_EQ(full->topEndX, 3839);
  EXPECT_EQ(full->leftEndY, 1079);
  EXPECT_FALSE(StrutFromValues({}, kScreen));
  EXPECT_FALSE(StrutFromValues({1, 2, 3}, kScreen));
}

TEST(MonitorWorkArea, StrutsCountOnTheMonitorTheyLieOn) {
  // Dereferences without a check, so the rows must pass a list that StrutFromValues accepts, here
  // four or twelve values.
  const auto strut = [](std::vector<unsigned long> v) { return *StrutFromValues(v, kScreen); };
  // Widths are measured from the edge of the whole screen, not of the monitor. A right strut of
  // 1970 begins at x 3840 - 1970 = 1870 and so takes 50 columns from the left monitor. A left
  // strut of 1980 takes 60 columns from the right monitor, and the left one, which it spans
  // completely, stays whole.
  const struct {
    const char* name;
    TStrut strut;
    TRect left, right;
  } rows[] = {
      {"top panel on the right monitor",
       strut({0, 0, 40, 0, 0, 0, 0, 0, 1920, 3839, 0, 0}),
       kLeft,
       {1920, 40, 3840, 1080}},
      {"bottom panel on the left monitor",
       strut({0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1919}),
       {0, 0, 1920, 1050},
       kRight},
      {"left panel on the right monitor (measured from the screen's left edge)",
       strut({1980, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}),
       kLeft,
       {1980, 0, 3840, 1080}},
      {"right panel on the left monitor",
       strut({0, 1970, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0}),
       {0, 0, 1870, 1080},
       kRight},
      {"full-width top strut", strut({0, 0, 25, 0}), {0, 25, 1920, 1080}, {1920, 25, 3840, 1080}},
      {"left panel of the left monitor",
       strut({60, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}),
       {60, 0, 1920, 1080},
       kRight},
  };
  for (const auto& row : rows) {
    // Both monitors are checked for each strut, so one that is applied to the wrong monitor as
    // well is caught.
    EXPECT_EQ(MonitorWorkArea(kLeft, kScreen, {row.strut}), row.left) << row.name;
    EXPECT_EQ(MonitorWorkArea(kRight, kScreen, {row.strut}), row.right) << row.name;
  }
}

TEST(MonitorWorkArea, MonitorsOfDifferentSizesAndSeveralPanels) {
  // A smaller monitor right of a larger one: its bottom panel's strut is
  // measured from the screen's bottom, below the small monitor's own bottom.
  const TRect screen{0, 0, 3200, 1080}, big{0, 0, 1920, 1080}, small{1920, 0, 3200, 720};
  // The strut begins at y 1080 - 390 = 690. Of its 390 rows, 360 lie below the small monitor's
  // bottom at 720, so only 30 are taken from that monitor.
  const TStrut bottomOfSmall =
      *StrutFromValues({0, 0, 0, 390, 0, 0, 0, 0, 0, 0, 1920, 3199}, screen);
  const TStrut topOfBig = *StrutFromValues({0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0}, screen);
  // Both struts are passed to both monitors; the spans, x 1920 to 3199 and x 0 to 1919, decide
  // which one counts where.
  EXPECT_EQ(MonitorWorkArea(small, screen, {bottomOfSmall, topOfBig}), (TRect{1920, 0, 3200, 690}));
  EXPECT_EQ(MonitorWorkArea(big, screen, {bottomOfSmall, topOfBig}), (TRect{0, 30, 1920, 1080}));
  EXPECT_EQ(MonitorWorkArea(big, screen, {}), big);
}

// The server's picture (rows padded past the pixels, spare bytes noise) lands in
// the grab as B, G, R, 0 wherever r lies on the screen; the rest of r is black.
TEST(GrabFromBgrx, CopiesTheScreenPartAndBlackensTheRest) {
  // The fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 rng(5);
  // Each pair holds the wanted rectangle and its part on the screen. In the last one only 17 by 13
  // of 40 by 30 pixels come from the server.
  const TRect cases[][2] = {
      {{10, 20, 47, 31}, {10, 20, 47, 31}},  // wholly on the screen
      {{-5, -3, 30, 9}, {0, 0, 30, 9}},      // past the top left corner
      {{100, 50, 140, 80}, {100, 50, 117, 63}},
  };
  for (const auto& [r, on] : cases) {
    // Twelve bytes of padding follow each row, so a copy that steps by width times 4 drifts from
    // the second row on.
    const size_t bytesPerLine = size_t(on.Width()) * 4 + 12;
    std::vector<uint8_t> server(bytesPerLine * size_t(on.Height()));
    for (uint8_t& b : server) b = uint8_t(rng());
    const TBitmap grab = GrabFromBgrx(r, on, server.data(), bytesPerLine);
    ASSERT_EQ(grab.PixelFormat(), TPixelFormat::pfDevice);
    ASSERT_EQ(grab.Width(), r.Width());
    ASSERT_EQ(grab.Height(), r.Height());
    // Mismatches are counted so that a broken copy gives one message per case instead of one per
    // pixel.
    int wrong = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        // Grab rows and columns count from r, server ones from on. With r.left at -5 and on.left
        // at 0, screen x 0 is column 5 here and column 0 in the server's data.
        const uint8_t* got = grab.ScanLine(y - r.top) + size_t(x - r.left) * 4;
        const bool onScreen = x >= on.left && x < on.right && y >= on.top && y < on.bottom;
        // Only three bytes are copied over the zeros, so the fourth is expected to be 0 even where
        // the server's spare byte holds noise.
        uint8_t want[4] = {0, 0, 0, 0};
        if (onScreen)
          std::memcpy(want, &server[size_t(y - on.top) * bytesPerLine + size_t(x - on.left) * 4],
                      3);
        wrong += std::memcmp(got, want, 4) != 0;
      }
    EXPECT_EQ(wrong, 0) << r.left << "," << r.top;
  }
}

}  // namespace
}  // namespace quorv::test
