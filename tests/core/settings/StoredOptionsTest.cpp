/*
 * Checks how options travel between the settings file and TStoredOptions, and what is done with
 * them at start. Most tests write raw text under the name the fixture's TIniGT uses and read it
 * back through ReadStoredOptions, which fills gaps and corrects bad values; others write a struct
 * and compare the file's text. Hot keys go from the struct through THookHotKey to a MiniDesktop
 * that records the grabs. PlacementOnScreen needs neither file nor desktop and is tested on plain
 * rectangles.
 */
#include <gtest/gtest.h>

#include "core/settings/MiniDesktop.h"
#include "core/settings/StoredOptions.h"
#include "core/settings/TempFolder.h"

namespace quorv {
namespace {

using test::ReadText;
using test::WriteText;

class StoredOptions : public testing::Test {
 protected:
  // The name set here replaces the last part of the constructor's path, which gives the file that
  // File() returns. dir has to be declared before ini, because members are built in declaration
  // order and ini takes its path from dir.
  StoredOptions() : ini(dir / "quorvmini") { ini.SetFileName("quorvmini.ini"); }
  std::filesystem::path File() const { return dir / "quorvmini.ini"; }

  test::TempFolder dir;
  TIniGT ini;
  // Passed to the reader as the placement to fall back on, so its numbers show up wherever the
  // file has none.
  const TWindowPlacement current{0, TWindowPlacement::ShowNormal, {-1, -1}, {0, 0, 644, 459}};
};

TEST_F(StoredOptions, FirstStartTakesTheDefaults) {
  TStoredOptions o = ReadStoredOptions(ini, current);
  EXPECT_EQ(o.Placement, current);
  EXPECT_EQ(o.HotKeyActiveWin, "Ctrl+F11");
  EXPECT_EQ(o.HotKeyDesktop, "Ctrl+F12");
  EXPECT_FALSE(o.HotActiveWin);
  EXPECT_FALSE(o.HotDesktop);
  EXPECT_EQ(o.PictEditor, "");
  EXPECT_EQ(o.UndoLevels, 50);
  EXPECT_EQ(o.UndoMemory, 512);
  EXPECT_EQ(o.AfterCapture, TAfterCapture{});
  // The comparison with TAfterCapture{} would pass whatever the defaults were, so the values are
  // spelled out as well.
  EXPECT_FALSE(o.AfterCapture.Copy);
  EXPECT_FALSE(o.AfterCapture.Save);
  EXPECT_EQ(o.AfterCapture.Pattern, "%Y%m%d_%H%M%S.png");
  EXPECT_EQ(o.Ocr.Languages, "jpn+eng");
  EXPECT_EQ(o.Ocr.Direction, TOcrSettings::Auto);
  EXPECT_FALSE(o.Ocr.CopyText);
  EXPECT_FALSE(std::filesystem::exists(File()));  // reading creates nothing
}

TEST_F(StoredOptions, WritingStoresEveryItemInOrder) {
  TStoredOptions o;
  // The rectangle is left, top, right, bottom, and the file keeps the far edges as they are:
  // Form.XSize=740 is the right edge, not the width of 640. LastRegion differs, for it is stored
  // as a size: -1620 - (-1920) gives Width=300.
  o.Placement = {TWindowPlacement::RestoreToMaximized,
                 TWindowPlacement::ShowMaximized,
                 {-4, -4},
                 {100, 50, 740, 530}};
  o.HotKeyDesktop = "Shift+Ctrl+D";
  o.HotActiveWin = true;
  o.PictEditor = "/usr/bin/gimp";
  o.UndoLevels = 200;
  o.AfterCapture = {false, true, "/home/u/写真", "shot%3#.jpg"};
  o.HotRegion = true;
  o.LastRegion = TRect{-1920, 40, -1620, 240};
  o.Ocr = {"jpn_vert+jpn", TOcrSettings::Vertical, true};
  WriteStoredOptions(ini, o);
  EXPECT_EQ(ReadText(File()),
            "[Windows]\n"
            "Form.Flags=2\nForm.Show=3\nForm.MaxX=-4\nForm.MaxY=-4\n"
            "Form.X=100\nForm.Y=50\nForm.XSize=740\nForm.YSize=530\n"
            "[HotKey]\nActiveWin=Ctrl+F11\nDesktop=Shift+Ctrl+D\nRegion=Shift+Ctrl+F12\n"
            "[Option]\nHotActiveWin=1\nHotADesktop=0\nPictEditor=/usr/bin/gimp\n"
            "UndoLevels=200\nUndoMemory=512\n"
            "CopyAfterCapture=0\nSaveAfterCapture=1\nAutoSaveFolder=/home/u/写真\n"
            "AutoSavePattern=shot%3#.jpg\nHotRegion=1\n"
            "LastRegion.Left=-1920\nLastRegion.Top=40\nLastRegion.Width=300\n"
            "LastRegion.Height=200\n"
            "OcrLanguages=jpn_vert+jpn\nOcrDirection=2\nOcrCopyText=1\n");
  // o differs from current in its placement, so equality shows that the stored placement was read
  // and not the fallback.
  EXPECT_EQ(ReadStoredOptions(ini, current), o);
}

TEST_F(StoredOptions, MissingItemsKeepTheirDefaults) {
  WriteText(File(), "[windows]\nform.show=3\n[Option]\nhotadesktop=1\n");
  TStoredOptions o = ReadStoredOptions(ini, current);
  // Fallback works item by item: Form.Show comes from the file while the position and flags beside
  // it stay those of current. The lower-case names in the text must match too.
  TWindowPlacement expected = current;
  expected.ShowCmd = TWindowPlacement::ShowMaximized;
  EXPECT_EQ(o.Placement, expected);
  EXPECT_EQ(o.HotKeyActiveWin, "Ctrl+F11");
  EXPECT_FALSE(o.HotActiveWin);
  EXPECT_TRUE(o.HotDesktop);
}

TEST_F(StoredOptions, UndoSettingsOutsideTheirRangeAreBroughtIntoIt) {
  struct Case {
    const char* text;
    int levels, memory;
  };
  // Numbers are clamped, levels to 1..9999 and memory to 1..1048576. Text that is no number, or
  // nothing at all, takes the default instead of the lower bound, so "many" gives 50 and not 1.
  const Case cases[] = {
      {"UndoLevels=0\nUndoMemory=-5\n", 1, 1},
      {"UndoLevels=100000\nUndoMemory=99999999\n", 9999, 1 << 20},
      {"UndoLevels=many\nUndoMemory=\n", 50, 512},
      {"UndoLevels=3\nUndoMemory=64\n", 3, 64},
  };
  for (const Case& c : cases) {
    WriteText(File(), std::string("[Option]\n") + c.text);
    // The same ini object serves all rows, so a read has to see text that was written after the
    // object was made.
    const TStoredOptions o = ReadStoredOptions(ini, current);
    EXPECT_EQ(o.UndoLevels, c.levels) << c.text;
    EXPECT_EQ(o.UndoMemory, c.memory) << c.text;
  }
}

// A stored region without a size, or one whose far edges do not fit in an int, is none.
TEST_F(StoredOptions, UnusableLastRegionIsNone) {
  // Both sizes must be positive. In the last row each number fits by itself, but the right edge 5
  // + 2147483647 does not.
  for (const char* region : {"Width=0\nLastRegion.Height=10", "Width=10\nLastRegion.Height=-3",
                             "Width=2147483647\nLastRegion.Height=10\nLastRegion.Left=5"}) {
    WriteText(File(), std::string("[Option]\nLastRegion.") + region + "\n");
    EXPECT_FALSE(ReadStoredOptions(ini, current).LastRegion) << region;
  }
  WriteText(File(), "[Option]\nLastRegion.Width=10\nLastRegion.Height=20\n");
  // Left and Top are missing from the text and count as 0, so the size alone makes a region.
  EXPECT_EQ(ReadStoredOptions(ini, current).LastRegion, (TRect{0, 0, 10, 20}));
}

// Languages become names of the engine's data files: a list that is not plain names joined
// with '+' takes the default, as does a direction out of range.
TEST_F(StoredOptions, UnusableRecognitionSettingsTakeTheDefaults) {
  struct Case {
    const char* text;
    const char* languages;
    TOcrSettings::TDirection direction;
  };
  // A plus sign at either end leaves an empty name and a blank is no separator, so those lists are
  // refused whole, not repaired; the underscore of jpn_vert is allowed. Directions run from 0 to
  // 2, and 3, -1 or a word gives Auto.
  const Case cases[] = {
      {"OcrLanguages=eng\nOcrDirection=1\n", "eng", TOcrSettings::Horizontal},
      {"OcrLanguages=jpn+jpn_vert+eng\nOcrDirection=0\n", "jpn+jpn_vert+eng", TOcrSettings::Auto},
      {"OcrLanguages=../../tmp/x\nOcrDirection=3\n", "jpn+eng", TOcrSettings::Auto},
      {"OcrLanguages=jpn+\nOcrDirection=-1\n", "jpn+eng", TOcrSettings::Auto},
      {"OcrLanguages=+eng\n", "jpn+eng", TOcrSettings::Auto},
      {"OcrLanguages=jpn eng\n", "jpn+eng", TOcrSettings::Auto},
      {"OcrLanguages=\nOcrDirection=vertical\n", "jpn+eng", TOcrSettings::Auto},
  };
  for (const Case& c : cases) {
    WriteText(File(), std::string("[Option]\n") + c.text);
    const TOcrSettings o = ReadStoredOptions(ini, current).Ocr;
    EXPECT_EQ(o.Languages, c.languages) << c.text;
    EXPECT_EQ(o.Direction, c.direction) << c.text;
  }
}

TEST_F(StoredOptions, RewritingKeepsTheFileInPlace) {
  TStoredOptions o;
  WriteStoredOptions(ini, o);
  const std::string first = ReadText(File());
  o.HotDesktop = true;
  WriteStoredOptions(ini, o);
  std::string expected = first;
  // The old and new text are both 13 characters long, and nothing else may differ: a second write
  // must not add, move or repeat a line.
  expected.replace(expected.find("HotADesktop=0"), 13, "HotADesktop=1");
  EXPECT_EQ(ReadText(File()), expected);
}

TEST_F(StoredOptions, EveryHotKeyIsRegisteredWhateverTheCheckMarks) {
  test::MiniDesktop desk;
  THookHotKey hook(desk, nullptr, nullptr);
  TStoredOptions o;  // check marks off
  RegisterStoredHotKeys(hook, o);
  // The ids follow the order active window, desktop, region, and all three are held although the
  // options that switch them on are false.
  EXPECT_EQ(desk.grabbed,
            (std::map<int, TShortCut>{
                {0, scCtrl | 0x7A}, {1, scCtrl | 0x7B}, {2, scShift | scCtrl | 0x7B}}));

  // A second desktop starts with an empty call list and no ids held, so the first registration
  // cannot affect this one.
  test::MiniDesktop other;
  THookHotKey hook2(other, nullptr, nullptr);
  o.HotKeyActiveWin = "Ctrl+Nonsense";
  RegisterStoredHotKeys(hook2, o);
  // Text that cannot be read becomes shortcut 0, which is still passed on and which MiniDesktop
  // refuses after recording it. The refusal must not stop ids 1 and 2; 16507 is Ctrl with 0x7B,
  // and 24699 adds Shift.
  EXPECT_EQ(other.calls, (std::vector<std::string>{"grab 0 0", "grab 1 16507", "grab 2 24699"}));
}

// A stored rectangle is brought onto today's screens before it is applied.
TEST(PlacementOnScreen, KeepsTheTitleBarAndAUsefulPartOnAScreen) {
  const TRect primary{0, 0, 1024, 768}, right{1024, 0, 2944, 1080};
  const std::vector<TRect> one{primary}, two{primary, right};
  // An expected value of nullopt means that the stored rectangle has no area and is not to be
  // applied.
  struct Case {
    const char* name;
    TRect stored;
    std::vector<TRect> areas;
    std::optional<TRect> expected;
  };
  // The width between these two limits is 4294967295, more than an int32_t holds, so that row
  // fails if sizes are computed in 32 bits.
  const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  // A window that is out of reach moves only as far as needed: at X=100000 a width of 640 ends at
  // the right edge 1024, so the left becomes 384. With 140 pixels still showing at the left
  // nothing moves. Size is limited to the screen the window is on, which is why 1800 by 1000
  // survives on the second one. An oversized window with a usable corner keeps it, so left 500
  // with the width cut to 1024 ends at 1524.
  const Case cases[] = {
      {"on screen: unchanged", {100, 50, 740, 530}, one, TRect{100, 50, 740, 530}},
      {"partly off the left: unchanged", {-500, 50, 140, 530}, one, TRect{-500, 50, 140, 530}},
      {"X=100000", {100000, 50, 100640, 530}, one, TRect{384, 50, 1024, 530}},
      {"far left", {-100000, 50, -99360, 530}, one, TRect{0, 50, 640, 530}},
      {"title bar above the screen", {100, -300, 740, 180}, one, TRect{100, 0, 740, 480}},
      {"below the screen", {100, 5000, 740, 5480}, one, TRect{100, 288, 740, 768}},
      {"XSize=YSize=40000", {0, 0, 40000, 40000}, one, TRect{0, 0, 1024, 768}},
      {"too large but placed usably", {500, 0, 40500, 40000}, one, TRect{500, 0, 1524, 768}},
      {"huge from far away", {-90000, 90000, 40000, 40000 + 180000}, one, TRect{0, 0, 1024, 768}},
      {"narrow window kept whole", {2000, 100, 2050, 130}, one, TRect{974, 100, 1024, 130}},
      {"extreme numbers", {kMin, kMin, kMax, kMax}, one, TRect{0, 0, 1024, 768}},
      {"on the second screen: unchanged", {1500, 100, 2300, 700}, two, TRect{1500, 100, 2300, 700}},
      {"larger than the first, on the second",
       {1100, 0, 2900, 1000},
       two,
       TRect{1100, 0, 2900, 1000}},
      {"second screen gone", {1500, 100, 2300, 700}, one, TRect{224, 100, 1024, 700}},
      {"empty", {100, 50, 100, 530}, one, std::nullopt},
      {"inverted", {740, 530, 100, 50}, one, std::nullopt},
      {"no screens known", {100000, 0, 100640, 480}, {}, TRect{100000, 0, 100640, 480}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlacementOnScreen(c.stored, c.areas), c.expected) << c.name;
}

}  // namespace
}  // namespace quorv
