// Names of files saved without asking: the pattern's fields, the free name among the files
// already there, and a save that never replaces a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/imagefiles/FileNamePattern.h"
#include "core/imagefiles/ImageFiles.h"
#include "core/settings/TempFolder.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempFolder;
using test::WriteText;

// 2026-03-07 09:05:04, the 66th day of the year.
std::tm When() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 4;
  t.tm_yday = 65;
  return t;
}

TBitmap Picture() {
  TBitmap bmp(3, 2, TPixelFormat::pf24bit);
  bmp.ScanLine(1)[4] = 0x7f;
  return bmp;
}

TEST(FileNamePattern, FieldsExpand) {
  const struct {
    const char* pattern;
    int counter;
    const char* name;
  } rows[] = {
      {"%Y%m%d_%H%M%S.png", 1, "20260307_090504.png"},
      {"%y-%j.jpg", 1, "26-066.jpg"},
      {"shot%#.png", 12, "shot12.png"},
      {"shot%3#.png", 7, "shot007.png"},
      {"shot%3#.png", 12345, "shot12345.png"},
      {"100%%_%d.bmp", 1, "100%_07.bmp"},
      {"%q%0#%", 5, "%q%0#%"},  // not fields: kept as they stand
      {"%%#", 5, "%#"},         // an escaped "%", then a plain "#"
      {"", 1, ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(ExpandFileNamePattern(r.pattern, When(), r.counter), r.name) << r.pattern;
}

TEST(FileNamePattern, CandidatesCountOrTakeASuffix) {
  const struct {
    const char* pattern;
    int n;
    const char* name;
  } rows[] = {
      {"%Y.png", 1, "2026.png"},     {"%Y.png", 2, "2026_2.png"},
      {"%Y.png", 13, "2026_13.png"}, {"a.b.gif", 3, "a.b_3.gif"},
      {"noext", 2, "noext_2"},       {".png", 2, ".png_2"},
      {"s%2#.png", 1, "s01.png"},    {"s%2#.png", 3, "s03.png"},
      {"%%#.png", 2, "%#_2.png"},  // no counter field there
  };
  for (const auto& r : rows)
    EXPECT_EQ(CandidateFileName(r.pattern, When(), r.n), r.name) << r.pattern << " " << r.n;
}

// The files already in the folder, and the name the next save takes.
TEST(FileNamePattern, SaveTakesTheFirstFreeName) {
  const struct {
    const char* pattern;
    std::vector<std::string> existing;
    const char* taken;
  } rows[] = {
      {"%Y%m%d.png", {}, "20260307.png"},
      {"%Y%m%d.png", {"20260307.png"}, "20260307_2.png"},
      {"%Y%m%d.png", {"20260307.png", "20260307_2.png", "20260307_4.png"}, "20260307_3.png"},
      {"n%3#.bmp", {"n001.bmp", "n002.bmp"}, "n003.bmp"},
      {"n%#.bmp", {"n2.bmp"}, "n1.bmp"},
      {"x.png", {"X.png", "x.PNG"}, "x.png"},  // names differ in case on this file system
  };
  for (const auto& r : rows) {
    TempFolder dir;
    for (const std::string& e : r.existing) WriteText(dir / e, "old " + e);
    const fs::path taken = SaveImageFileByPattern(Picture(), dir.Path(), r.pattern, When());
    EXPECT_EQ(taken, dir / r.taken) << r.pattern;
    EXPECT_TRUE(LoadImageFile(taken) == Picture()) << r.pattern;
    for (const std::string& e : r.existing) EXPECT_EQ(ReadText(dir / e), "old " + e);
  }
}

// A link or a folder under the name counts as taken: nothing is written through it.
TEST(FileNamePattern, LinksAndFoldersAreNotReplaced) {
  TempFolder dir, elsewhere;
  WriteText(elsewhere / "target.png", "theirs");
  fs::create_symlink(elsewhere / "target.png", dir / "a.png");
  fs::create_symlink(elsewhere / "missing.png", dir / "a_2.png");  // dangling
  fs::create_directory(dir / "a_3.png");
  EXPECT_EQ(SaveImageFileByPattern(Picture(), dir.Path(), "a.png", When()), dir / "a_4.png");
  EXPECT_EQ(ReadText(elsewhere / "target.png"), "theirs");
  EXPECT_FALSE(fs::exists(elsewhere / "missing.png"));
}

// What a failed save says, and that it leaves nothing behind.
TEST(FileNamePattern, FailuresSayWhy) {
  TempFolder dir;
  const struct {
    fs::path folder;
    const char* pattern;
    const char* japanese;
  } rows[] = {
      {dir.Path(), "", "ファイル名のパターン \"\" からはファイル名ができません"},
      {dir.Path(), "sub/%Y.png",
       "ファイル名のパターン \"sub/%Y.png\" からはファイル名ができません"},
      {dir.Path(), "..", "からはファイル名ができません"},
      {dir.Path(), "%Y.tif", "保存できる形式は .bmp, .jpg, .gif, .png です"},
      {dir / "missing", "%Y.png", "を開けません (見つかりません)"},
  };
  for (const auto& r : rows) {
    try {
      SaveImageFileByPattern(Picture(), r.folder, r.pattern, When());
      ADD_FAILURE() << r.pattern << " saved";
    } catch (const TSaveError& e) {
      EXPECT_NE(e.Japanese().find(r.japanese), std::string::npos) << e.Japanese();
      EXPECT_EQ(e.Japanese().rfind("画像ファイル ", 0), 0u) << e.Japanese();
    }
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(FileNamePattern, AllNamesTakenIsAnError) {
  TempFolder dir;
  WriteText(dir / "same.png", "old");
  try {
    SaveNewImageFile(
        Picture(), [&](int) { return dir / "same.png"; }, 5);
    ADD_FAILURE() << "saved";
  } catch (const TSaveError& e) {
    EXPECT_NE(e.Japanese().find("使えるファイル名がもうありません"), std::string::npos);
  }
  EXPECT_EQ(ReadText(dir / "same.png"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quorv
