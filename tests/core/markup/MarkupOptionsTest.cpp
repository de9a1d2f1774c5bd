/*
 * Checks that markup options survive being written to an ini file and read back, and that values
 * edited by hand come back usable. The fixture points a TIniGT at a file in a temporary folder;
 * tests fill that file through WriteMarkupOptions or as plain text and read it with
 * ReadMarkupOptions.
 */
#include <gtest/gtest.h>

#include "core/markup/MarkupOptions.h"
#include "core/settings/TempFolder.h"

namespace quorv {
namespace {

class MarkupOptions : public testing::Test {
 protected:
  MarkupOptions() : ini(dir / "quorvmini") { ini.SetFileName("quorvmini.ini"); }
  std::filesystem::path File() const { return dir / "quorvmini.ini"; }

  // Must stay declared before ini: members are built in this order, and the constructor makes ini
  // from a path inside dir.
  test::TempFolder dir;
  TIniGT ini;
};

TEST_F(MarkupOptions, FirstStartTakesTheDefaultsAndWritingKeepsEveryItem) {
  EXPECT_EQ(ReadMarkupOptions(ini), TMarkupOptions{});
  TMarkupOptions o;
  o.style = {0x12AB0F, 7, 36};
  o.toolbar = false;
  WriteMarkupOptions(ini, o);
  EXPECT_EQ(ReadMarkupOptions(ini), o);
  const std::string text = test::ReadText(File());
  EXPECT_NE(text.find("MarkupColor=#12AB0F"), std::string::npos) << text;
  EXPECT_NE(text.find("MarkupWidth=7"), std::string::npos) << text;
}

TEST_F(MarkupOptions, EditedFilesAreBroughtIntoRange) {
  // An unreadable colour falls back to the default, while numbers are moved to the nearest limit:
  // -5 becomes 1.
  test::WriteText(File(), "[Option]\nMarkupColor=red\nMarkupWidth=-5\nMarkupFontSize=100000\n");
  const TMarkupOptions o = ReadMarkupOptions(ini);
  EXPECT_EQ(o.style.color, TMarkupStyle{}.color);
  EXPECT_EQ(o.style.width, 1);
  EXPECT_EQ(o.style.fontSize, kMaxMarkupFontSize);
}

TEST(MarkupColorText, OnlySixHexDigitsAfterTheHash) {
  TMarkupColor c = 1;
  EXPECT_EQ(ColorText(0x00FF80), "#00FF80");
  for (const char* bad : {"", "#", "00FF80", "#00FF8", "#00FF800", "#00FG80", "#-0FF80"}) {
    EXPECT_FALSE(ParseColorText(bad, c)) << bad;
    // A refused text must leave the caller's colour untouched, hence the start value of 1.
    EXPECT_EQ(c, 1u);
  }
  EXPECT_TRUE(ParseColorText("#abcdef", c));
  EXPECT_EQ(c, 0xABCDEFu);
}

}  // namespace
}  // namespace quorv
