/*
 * Checks how the program's options travel between a TStoredOptions value and an ini file, and how
 * the stored hot keys reach the desktop. Each test gets its own folder and ini object, writes the
 * file through WriteStoredOptions or as plain text, and compares either the exact file text or the
 * options read back. The last test hands options straight to RegisterStoredHotKeys and looks at
 * what a fake desktop was asked to grab.
 */
#include <gtest/gtest.h>

#include "core/settings/TempFolder.h"
#include "core/shell/MiniDesktop.h"
#include "shell/StoredOptions.h"

namespace quorv {
namespace {

using test::ReadText;
using test::WriteText;

class StoredOptions : public testing::Test {
 protected:
  // The folder is declared before the ini object because members are built in that order and the
  // path needs it.
  StoredOptions() : ini(dir / "quorvmini") { ini.SetFileName("quorvmini.ini"); }
  std::filesystem::path File() const { return dir / "quorvmini.ini"; }

  test::TempFolder dir;
  TIniGT ini;
  // Handed to ReadStoredOptions as the placement to use for items the file lacks.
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
  EXPECT_FALSE(std::filesystem::exists(File()));  // reading creates nothing
}

TEST_F(StoredOptions, WritingStoresEveryItemInOrder) {
  TStoredOptions o;
  o.Placement = {TWindowPlacement::RestoreToMaximized,
                 TWindowPlacement::ShowMaximized,
                 {-4, -4},
                 {100, 50, 740, 530}};
  o.HotKeyDesktop = "Shift+Ctrl+D";
  o.HotActiveWin = true;
  o.PictEditor = "/usr/bin/gimp";
  WriteStoredOptions(ini, o);
  // Form.XSize and Form.YSize hold the placement's last two numbers unchanged, 740 and 530, not
  // their distance from X and Y.
  EXPECT_EQ(ReadText(File()),
            "[Windows]\n"
            "Form.Flags=2\nForm.Show=3\nForm.MaxX=-4\nForm.MaxY=-4\n"
            "Form.X=100\nForm.Y=50\nForm.XSize=740\nForm.YSize=530\n"
            "[HotKey]\nActiveWin=Ctrl+F11\nDesktop=Shift+Ctrl+D\n"
            "[Option]\nHotActiveWin=1\nHotADesktop=0\nPictEditor=/usr/bin/gimp\n");
  EXPECT_EQ(ReadStoredOptions(ini, current), o);
}

TEST_F(StoredOptions, MissingItemsKeepTheirDefaults) {
  // The names differ in case from those the program writes, so this also checks that lookup
  // ignores case.
  WriteText(File(), "[windows]\nform.show=3\n[Option]\nhotadesktop=1\n");
  TStoredOptions o = ReadStoredOptions(ini, current);
  TWindowPlacement expected = current;
  expected.ShowCmd = TWindowPlacement::ShowMaximized;
  EXPECT_EQ(o.Placement, expected);
  EXPECT_EQ(o.HotKeyActiveWin, "Ctrl+F11");
  EXPECT_FALSE(o.HotActiveWin);
  EXPECT_TRUE(o.HotDesktop);
}

TEST_F(StoredOptions, RewritingKeepsTheFileInPlace) {
  TStoredOptions o;
  WriteStoredOptions(ini, o);
  const std::string first = ReadText(File());
  o.HotDesktop = true;
  WriteStoredOptions(ini, o);
  std::string expected = first;
  // The 13 characters are the length of "HotADesktop=0"; an item moved or added twice would break
  // the comparison.
  expected.replace(expected.find("HotADesktop=0"), 13, "HotADesktop=1");
  EXPECT_EQ(ReadText(File()), expected);
}

TEST_F(StoredOptions, BothHotKeysAreRegisteredWhateverTheCheckMarks) {
  test::MiniDesktop desk;
  THookHotKey hook(desk, nullptr, nullptr);
  TStoredOptions o;  // check marks off
  RegisterStoredHotKeys(hook, o);
  EXPECT_EQ(desk.grabbed, (std::map<int, TShortCut>{{0, scCtrl | 0x7A}, {1, scCtrl | 0x7B}}));

  test::MiniDesktop other;
  THookHotKey hook2(other, nullptr, nullptr);
  o.HotKeyActiveWin = "Ctrl+Nonsense";
  RegisterStoredHotKeys(hook2, o);
  // The unreadable text becomes shortcut 0 and is still passed on; 16507 is 0x407B, Ctrl with F12.
  EXPECT_EQ(other.calls, (std::vector<std::string>{"grab 0 0", "grab 1 16507"}));
}

}  // namespace
}  // namespace quorv
