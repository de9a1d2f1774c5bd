/*
 * Drives TProfileFile through real files in a temporary folder and compares either the value read
 * or the exact bytes left on disk. Two tables hold the ordinary rules: a row gives the file's text
 * and one key to read or write, and a parameterised body runs it. The single tests set up what a
 * row cannot, such as missing folders, links, mode bits, pipes, devices and sizes at the limit.
 * Each test makes its own folder, so no file passes from one to another.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "core/settings/ProfileFile.h"
#include "core/settings/TempFolder.h"

namespace quorv {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteText;

// The optional in expected tells a key that is not there (nullopt) from one stored with nothing
// after its equals sign (an empty string).
struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReadCase. Without it a failing row is printed as raw bytes instead of its name.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, ReturnsTheValueAsStored) {
  TempFolder dir;
  WriteText(dir / "a.ini", GetParam().file);
  TProfileFile ini(dir / "a.ini");
  EXPECT_EQ(ini.Read(GetParam().section, GetParam().key), GetParam().expected);
}

// A matching outer pair of marks comes off once, so k=""x"" gives "x" with its inner marks, while
// a lone or mixed mark belongs to the value. Quoting is how blanks at the ends survive the
// trimming. Only the first equals sign splits a line, so k=a=b has the value a=b, and of two equal
// keys the first counts.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileRead,
    testing::Values(ReadCase{"plain", "[S]\nk=v\n", "S", "k", "v"},
                    ReadCase{"blanks trimmed", "[S]\n  k \t=  a b \t\n", "S", "k", "a b"},
                    ReadCase{"double quotes", "[S]\nk=\" a b \"\n", "S", "k", " a b "},
                    ReadCase{"single quotes", "[S]\nk=' x '\n", "S", "k", " x "},
                    ReadCase{"one pair only", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
                    ReadCase{"mixed marks stay", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
                    ReadCase{"lone mark stays", "[S]\nk=\"\n", "S", "k", "\""},
                    ReadCase{"empty value", "[S]\nk=\n", "S", "k", ""},
                    ReadCase{"section case", "[SeCtIoN]\nk=1\n", "section", "k", "1"},
                    ReadCase{"key case", "[S]\nKeY=1\n", "s", "kEy", "1"},
                    ReadCase{"first of two", "[S]\nk=1\nk=2\n", "S", "k", "1"},
                    ReadCase{"later section", "[A]\nx=1\n[B]\nk=2\n", "B", "k", "2"},
                    ReadCase{"header blanks", "  [ S ]  \nk=1\n", "S", "k", "1"},
                    ReadCase{"equals in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
                    ReadCase{"CRLF lines", "[S]\r\nk=v\r\n", "S", "k", "v"},
                    ReadCase{"byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
                    ReadCase{"UTF-8 text", "[S]\nk=日本語\n", "S", "k", "日本語"},
                    ReadCase{"no final newline", "[S]\nk=v", "S", "k", "v"},
                    ReadCase{"other section", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
                    ReadCase{"before any section", "k=1\n[S]\n", "S", "k", std::nullopt},
                    ReadCase{"comment", "[S]\n;k=1\n", "S", "k", std::nullopt},
                    ReadCase{"missing section", "[S]\nk=1\n", "T", "k", std::nullopt},
                    ReadCase{"empty file", "", "S", "k", std::nullopt}));

TEST(ProfileFile, MissingFileReadsAsEmpty) {
  TempFolder dir;
  TProfileFile ini(dir / "none.ini");
  EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
  EXPECT_TRUE(ini.ReadSection("S").empty());
}

TEST(ProfileFile, ValuesAreCutTo2047Characters) {
  TempFolder dir;
  std::string ascii(3000, 'a'), kana;
  // A kana takes three bytes in UTF-8, so a limit counted in bytes would stop after 682 of them
  // and one byte into the next.
  for (int i = 0; i < 3000; ++i) kana += "あ";
  WriteText(dir / "a.ini", "[S]\na=" + ascii + "\nk=" + kana + "\nq=\"" + ascii + "\"\n");
  TProfileFile ini(dir / "a.ini");
  EXPECT_EQ(ini.ReadString("S", "a", ""), std::string(2047, 'a'));
  EXPECT_EQ(ini.ReadString("S", "k", ""), kana.substr(0, 2047 * 3));  // characters, not bytes
  // The marks have to come off before the cut: cutting the 3002 quoted characters first would
  // leave the opening mark and 2046 letters, with no closing mark to pair it with.
  EXPECT_EQ(ini.ReadString("S", "q", ""), std::string(2047, 'a'));
  EXPECT_EQ(ini.ReadString("S", "x", ascii), ascii);  // a default is returned whole
}

// The after text is the whole file, so a row also fails when a write disturbs a line other than
// its own.
struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, PutsTheKeyWhereProfileFilesPutIt) {
  TempFolder dir;
  // An empty before text stands for a file that does not exist, so those rows also check that a
  // write creates it.
  if (!GetParam().before.empty()) WriteText(dir / "a.ini", GetParam().before);
  TProfileFile ini(dir / "a.ini");
  ini.WriteString(GetParam().section, GetParam().key, GetParam().value);
  EXPECT_EQ(ReadText(dir / "a.ini"), GetParam().after);
}

// A replaced line keeps the file's own spelling of the key: writing "key" over Key=1 gives Key=2.
// A new key goes behind the last filled line of its section, so c=2 lands before the blank line
// that parts [A] from [B]. The value is stored with its blanks and marks untouched, although a
// read would strip them.
INSTANTIATE_TEST_SUITE_P(
    Places, ProfileWrite,
    testing::Values(
        WriteCase{"new file", "", "S", "k", "v", "[S]\nk=v\n"},
        WriteCase{"replace in place", "[S]\na=1\nk=old\nb=2\n", "S", "k", "new",
                  "[S]\na=1\nk=new\nb=2\n"},
        WriteCase{"names matched without case", "[Sec]\nKey=1\n", "SEC", "key", "2",
                  "[Sec]\nKey=2\n"},
        WriteCase{"new key ends its section", "[A]\na=1\n\n[B]\nb=1\n", "A", "c", "2",
                  "[A]\na=1\nc=2\n\n[B]\nb=1\n"},
        WriteCase{"new key in empty section", "[A]\n[B]\nb=1\n", "A", "c", "2",
                  "[A]\nc=2\n[B]\nb=1\n"},
        WriteCase{"new section ends the file", "[A]\na=1\n", "B", "b", "2", "[A]\na=1\n[B]\nb=2\n"},
        WriteCase{"comments and other lines kept", "; note\n[A]\n;c\na=1\n", "A", "a", "3",
                  "; note\n[A]\n;c\na=3\n"},
        WriteCase{"value written as given", "", "S", "k", " \"x\" ", "[S]\nk= \"x\" \n"},
        WriteCase{"CRLF file rewritten with LF", "[S]\r\nk=1\r\n", "S", "k", "2", "[S]\nk=2\n"}));

TEST(ProfileFile, WriteReplacesTheFileAndLeavesNoTemporaryFile) {
  TempFolder dir;
  TProfileFile ini(dir / "a.ini");
  // The first write finds no file and the next four replace one, so both ways are taken before the
  // folder is listed.
  for (int i = 0; i < 5; ++i) ini.WriteString("S", "k" + std::to_string(i), "v");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(e.path().filename(), "a.ini");
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(ini.ReadString("S", "k4", ""), "v");
}

TEST(ProfileFile, WriteKeepsThePermissionBits) {
  TempFolder dir;
  WriteText(dir / "a.ini", "[S]\nk=1\n");
  ::chmod((dir / "a.ini").c_str(), 0640);
  // Mode 0640 differs from the 0644 a new file gets under the common umask and from the 0600 of
  // mkstemp, so a replacement that did not copy the old mode would show here.
  TProfileFile(dir / "a.ini").WriteString("S", "k", "2");
  struct stat st;
  ASSERT_EQ(::stat((dir / "a.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ProfileFile, WriteThroughASymbolicLinkKeepsTheLink) {
  TempFolder dir;
  WriteText(dir / "real.ini", "[S]\nk=1\n");
  std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
  // Renaming a new file onto the link's own name would turn the link into a regular file and leave
  // real.ini with the old value; the two checks below catch either half of that.
  TProfileFile(dir / "link.ini").WriteString("S", "k", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadText(dir / "real.ini"), "[S]\nk=2\n");
}

TEST(ProfileFile, RefusedWritesRaiseTheWriteErrorAndLeaveTheFile) {
  TempFolder dir;
  // The parent folder is missing as well, and a write is not expected to create it.
  const auto missing = dir / "no" / "a.ini";
  try {
    TProfileFile(missing).WriteString("S", "k", "v");
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), missing.string() + " に書き込めません");
  }
  std::filesystem::create_directory(dir / "folder.ini");
  EXPECT_THROW(TProfileFile(dir / "folder.ini").WriteString("S", "k", "v"), EIniFileException);

  // Text that would add lines, sections or other keys is not stored.
  WriteText(dir / "a.ini", "[S]\nk=1\n");
  TProfileFile ini(dir / "a.ini");
  // Stored as it stands, this value would read back as k=1 followed by a section T with its own
  // key x.
  EXPECT_THROW(ini.WriteString("S", "k", "1\n[T]\nx=2"), EIniFileException);
  // The line would become a=b=1, which reads as key a with the value b=1.
  EXPECT_THROW(ini.WriteString("S", "a=b", "1"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S", "[T]", "1"), EIniFileException);
  EXPECT_THROW(ini.WriteString("S]", "k", "1"), EIniFileException);
  EXPECT_EQ(ReadText(dir / "a.ini"), "[S]\nk=1\n");
}

// Whatever stands under the settings file's name, reading gives the defaults at once and
// writing raises the usual error, leaving the thing as it was.
TEST(ProfileFile, OnlyARegularFileOfAtMostOneMebibyteIsReadOrReplaced) {
  namespace fs = std::filesystem;
  TempFolder dir;
  const fs::path fifo = dir / "fifo.ini", device = dir / "zero.ini", folder = dir / "folder.ini",
                 huge = dir / "huge.ini", sparse = dir / "sparse.ini";
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
  // reader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The device never reaches an end of file, so reading until the end would not finish; it is
  // reached through a link to show that the target's type counts.
  fs::create_symlink("/dev/zero", device);
  fs::create_directory(folder);
  // The first two lines take 8 bytes and the last newline 1, hence size - 9 semicolons. They form
  // a comment line, which leaves k readable whenever the size is accepted.
  const auto padded = [](size_t size) { return "[S]\nk=1\n" + std::string(size - 9, ';') + "\n"; };
  WriteText(huge, padded((1 << 20) + 1));
  WriteText(sparse, "[S]\nk=1\n");
  // The cast comes before the shift because 200 << 30 does not fit in an int.
  fs::resize_file(sparse, uintmax_t(200) << 30);  // 200 GB, all holes
  for (const fs::path& p : {fifo, device, folder, huge, sparse}) {
    SCOPED_TRACE(p.filename().string());
    TProfileFile ini(p);
    EXPECT_EQ(ini.Read("S", "k"), std::nullopt);
    EXPECT_TRUE(ini.ReadSection("S").empty());
    try {
      ini.WriteString("S", "k", "2");
      // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would leave the test.
      ADD_FAILURE() << "written";
    } catch (const EIniFileException& e) {
      // The message names the path the caller gave, so for the device it is the link and not
      // /dev/zero.
      EXPECT_EQ(std::string(e.what()), p.string() + " に書き込めません");
    }
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(device));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::file_size(huge), (1u << 20) + 1);
  EXPECT_EQ(fs::file_size(sparse), uintmax_t(200) << 30);

  // One mebibyte exactly is still a settings file.
  WriteText(huge, padded(1 << 20));
  TProfileFile ini(huge);
  EXPECT_EQ(ini.Read("S", "k"), "1");
  // The new value is as long as the old one, so the file stays at the limit and the read after it
  // is still accepted.
  ini.WriteString("S", "k", "2");
  EXPECT_EQ(ini.Read("S", "k"), "2");
}

TEST(ProfileFile, SectionsAreListedAndErased) {
  TempFolder dir;
  WriteText(dir / "a.ini", "[A]\nOne=1\n;c\nTwo=\"2\"\n[b]\nx=1\n[C]\ny=2\n");
  TProfileFile ini(dir / "a.ini");
  EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(ini.ReadSectionValues("A"), (std::vector<std::string>{"One=1", "Two=2"}));
  EXPECT_TRUE(ini.ReadSection("none").empty());
  // The name matches [b] without regard to case, and the header goes together with its lines up to
  // [C]. The neighbouring sections keep their bytes, including the comment and the quote marks.
  ini.EraseSection("B");
  EXPECT_EQ(ReadText(dir / "a.ini"), "[A]\nOne=1\n;c\nTwo=\"2\"\n[C]\ny=2\n");

  TProfileFile none(dir / "none.ini");
  // Erasing from a missing file neither throws nor leaves an empty file behind.
  none.EraseSection("A");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

}  // namespace
}  // namespace quorv
