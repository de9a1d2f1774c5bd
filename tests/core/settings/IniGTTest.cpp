/*
 * Tests TIniGT, which keeps typed settings in an INI file. Most tests work in a fresh folder: they
 * either write through ini and compare the file's exact text, or place raw text and read it back.
 * The fence set on ini is state that shapes later string calls, while numbers have their own
 * rules: bad integers give the default, bad hexadecimal and floating-point text raises
 * EConvertError. The last tests change HOME and XDG_CONFIG_HOME to see where Loaded puts the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <random>

#include "core/settings/IniGT.h"
#include "core/settings/TempFolder.h"

namespace quorv {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteText;

// An INI file "a.ini" in a fresh folder; the executable is said to live there too.
class IniFixture : public testing::Test {
 protected:
  // The name has no folder, so it is resolved beside the given executable path, which is where
  // Text and SetText look.
  IniFixture() : ini(dir / "quorvmini") { ini.SetFileName("a.ini"); }
  std::string Text() const { return ReadText(dir / "a.ini"); }
  void SetText(const std::string& s) const { WriteText(dir / "a.ini", s); }

  // Declared before ini, because ini's constructor argument is built from it.
  TempFolder dir;
  TIniGT ini;
};

// --- Strings and fences ---------------------------------------------------------------

struct FenceCase {
  TIniGTFence fence;
  std::string value;
  std::string stored;  // the line written
  std::string read;    // what ReadStr returns
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in its
// messages.
void PrintTo(const FenceCase& c, std::ostream* os) {
  *os << "fence " << c.fence << " value [" << c.value << "]";
}

class Fences : public IniFixture, public testing::WithParamInterface<FenceCase> {};

// The whole file is compared, so a write that adds a stray key or blank line fails too.
TEST_P(Fences, WriteStrStoresTheFencedTextAndReadStrGivesItBack) {
  ini.SetFence(GetParam().fence);
  ini.WriteStr("S", "k", GetParam().value);
  EXPECT_EQ(Text(), "[S]\n" + GetParam().stored + "\n");
  EXPECT_EQ(ini.ReadStr("S", "k", "default"), GetParam().read);
}

// Reading first trims blanks and one pair of quotation marks, then removes the fence. So "quoted"
// with its marks is stored under fnDoubleQuote with two marks on each side, loses the outer pair
// and comes back whole, while under fnNone it loses its own. Inside ｢ ｣ the marks are no longer at
// the ends and survive. fnVer11Mode writes the same brackets as fnParenthesis.
INSTANTIATE_TEST_SUITE_P(
    Values, Fences,
    testing::Values(FenceCase{fnNone, "plain", "k=plain", "plain"},
                    FenceCase{fnNone, "  blanks  ", "k=  blanks  ", "blanks"},
                    // The profile file drops one enclosing pair of quotation marks.
                    FenceCase{fnNone, "\"quoted\"", "k=\"quoted\"", "quoted"},
                    FenceCase{fnNone, "'single'", "k='single'", "single"},
                    FenceCase{fnDoubleQuote, "  blanks  ", "k=\"  blanks  \"", "  blanks  "},
                    FenceCase{fnDoubleQuote, "\"quoted\"", "k=\"\"quoted\"\"", "\"quoted\""},
                    FenceCase{fnDoubleQuote, "", "k=\"\"", ""},
                    FenceCase{fnParenthesis, " x ", "k=｢ x ｣", " x "},
                    FenceCase{fnParenthesis, "｢in｣", "k=｢｢in｣｣", "｢in｣"},
                    FenceCase{fnParenthesis, "\"q\"", "k=｢\"q\"｣", "\"q\""},
                    FenceCase{fnVer11Mode, " 日本 ", "k=｢ 日本 ｣", " 日本 "},
                    FenceCase{fnVer11Mode, "\"q\"", "k=｢\"q\"｣", "\"q\""}));

// The quoted value has already lost its marks when the fence is looked at, and without brackets it
// is taken as it is; the other one has its brackets removed.
TEST_F(IniFixture, Ver11ModeReadsWhatTheOtherFencesWrote) {
  ini.SetFence(fnDoubleQuote);
  ini.WriteStr("S", "dq", " a ");
  ini.SetFence(fnParenthesis);
  ini.WriteStr("S", "par", " b ");
  ini.SetFence(fnVer11Mode);
  EXPECT_EQ(ini.ReadStr("S", "dq", ""), " a ");
  EXPECT_EQ(ini.ReadStr("S", "par", ""), " b ");
}

// A lone ｢ is one character and cannot be both ends of a pair, so it stays. ｢｣ is a real pair
// around nothing: the result is empty, not the default "?".
TEST_F(IniFixture, ParenthesisLeavesTextWithoutBothBracketsAlone) {
  SetText("[S]\na=｢x\nb=x｣\nc=｢\nd=｢｣\n");
  ini.SetFence(fnParenthesis);
  EXPECT_EQ(ini.ReadStr("S", "a", ""), "｢x");
  EXPECT_EQ(ini.ReadStr("S", "b", ""), "x｣");
  EXPECT_EQ(ini.ReadStr("S", "c", ""), "｢");
  EXPECT_EQ(ini.ReadStr("S", "d", "?"), "");
}

// The default must not pass through the trimming and unfencing that stored text gets, or "｢b｣"
// would come back as "b" and " blanks " without its blanks. A missing section counts like a
// missing key.
TEST_F(IniFixture, MissingKeyReturnsTheDefaultUnchangedInEveryFence) {
  SetText("[S]\nother=1\n");
  for (TIniGTFence fence : {fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone}) {
    ini.SetFence(fence);
    for (std::string def : {"", "d", " blanks ", "\"q\"", "'s'", "｢b｣", "\"\""}) {
      EXPECT_EQ(ini.ReadStr("S", "missing", def), def) << "fence " << fence;
      EXPECT_EQ(ini.ReadStr("None", "k", def), def) << "fence " << fence;
    }
  }
}

TEST_F(IniFixture, NamesMatchWithoutLetterCase) {
  ini.WriteStr("Option", "PictEditor", "/usr/bin/gimp");
  EXPECT_EQ(ini.ReadStr("OPTION", "picteditor", ""), "/usr/bin/gimp");
  ini.WriteStr("option", "PICTEDITOR", "/usr/bin/kolourpaint");
  // The second write replaces the value but keeps the spelling of section and key from the first.
  EXPECT_EQ(Text(), "[Option]\nPictEditor=/usr/bin/kolourpaint\n");
}

// The limit counts characters, not UTF-8 bytes: the opening bracket takes one place and leaves
// 2046 for the x's.
TEST_F(IniFixture, LongValuesAreCutTo2047Characters) {
  ini.SetFence(fnParenthesis);
  ini.WriteStr("S", "k", std::string(3000, 'x'));
  // The cut comes before the fence is removed, so the closing bracket is gone.
  EXPECT_EQ(ini.ReadStr("S", "k", ""), "｢" + std::string(2046, 'x'));
}

// --- Numbers ------------------------------------------------------------------------

struct IntCase {
  std::string text;
  int expected;  // with default 77
};

class ReadIntText : public IniFixture, public testing::WithParamInterface<IntCase> {};

// 77 is the value of no valid row, so getting it shows that the text was refused.
TEST_P(ReadIntText, ParsesDecimalAndHexadecimalOrGivesTheDefault) {
  SetText("[S]\nk=" + GetParam().text + "\n");
  EXPECT_EQ(ini.ReadInt("S", "k", 77), GetParam().expected) << "[" << GetParam().text << "]";
}

// Hexadecimal may use all 32 bits and wraps into the sign, so $FFFFFFFF is -1, while $100000000
// needs a 33rd bit and is refused. Decimal has to fit the signed range: 2147483647 is taken,
// 2147483648 is not. One sign may stand before the prefix, as in -$10, but not after it, as in
// 0x-1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadIntText,
    testing::Values(IntCase{"12", 12}, IntCase{"-5", -5}, IntCase{"+5", 5}, IntCase{"007", 7},
                    IntCase{" 9 ", 9}, IntCase{"\"42\"", 42}, IntCase{"$1F", 31},
                    IntCase{"$1f", 31}, IntCase{"-$10", -16}, IntCase{"0x1f", 31},
                    IntCase{"0X1F", 31}, IntCase{"$FFFFFFFF", -1}, IntCase{"0x80000000", INT32_MIN},
                    IntCase{"2147483647", INT32_MAX}, IntCase{"-2147483648", INT32_MIN},
                    IntCase{"2147483648", 77}, IntCase{"$100000000", 77}, IntCase{"0x", 77},
                    IntCase{"$", 77}, IntCase{"", 77}, IntCase{"abc", 77}, IntCase{"1.5", 77},
                    IntCase{"12a", 77}, IntCase{"--5", 77}, IntCase{"+-5", 77}, IntCase{"0x-1", 77},
                    IntCase{"- 5", 77}));

TEST_F(IniFixture, IntegersAndBooleansAreWrittenInDecimal) {
  ini.WriteInt("S", "neg", -16777192);
  ini.WriteInt("S", "pos", 42);
  ini.WriteBool("S", "t", true);
  ini.WriteBool("S", "f", false);
  EXPECT_EQ(Text(), "[S]\nneg=-16777192\npos=42\nt=1\nf=0\n");
}

// Any number other than 0 is true. Each key is read with both defaults, which shows that a valid
// value does not depend on the default and that an invalid, empty or missing one returns it.
TEST_F(IniFixture, BooleansReadAsIntegers) {
  SetText("[S]\none=1\nzero=0\ntwo=2\nhex=$10\nbad=yes\nempty=\n");
  for (bool def : {false, true}) {
    EXPECT_TRUE(ini.ReadBool("S", "one", def));
    EXPECT_FALSE(ini.ReadBool("S", "zero", def));
    EXPECT_TRUE(ini.ReadBool("S", "two", def));
    EXPECT_TRUE(ini.ReadBool("S", "hex", def));
    EXPECT_EQ(ini.ReadBool("S", "bad", def), def);
    EXPECT_EQ(ini.ReadBool("S", "empty", def), def);
    EXPECT_EQ(ini.ReadBool("S", "missing", def), def);
  }
}

// Negative numbers are written as their 32-bit two's complement pattern, so -16777192 becomes
// 0xFF000018.
TEST_F(IniFixture, HexIsWrittenAsEightUpperCaseDigits) {
  ini.WriteHex("S", "a", 255);
  ini.WriteHex("S", "b", -16777192);
  ini.WriteColor("S", "c", static_cast<TColor>(0x8000000F));  // a system colour
  ini.WriteHex("S", "d", 0);
  EXPECT_EQ(Text(), "[S]\na=0x000000FF\nb=0xFF000018\nc=0x8000000F\nd=0x00000000\n");
  EXPECT_EQ(ini.ReadColor("S", "c", 0), static_cast<TColor>(0x8000000F));
}

struct HexCase {
  std::string text;
  int expected;
};

class ReadHexText : public IniFixture, public testing::WithParamInterface<HexCase> {};

// ReadColor has to follow the same rules as ReadHex, so both read each text.
TEST_P(ReadHexText, SkipsTwoCharactersAndTakesAtMostEightDigits) {
  SetText("[S]\nk=" + GetParam().text + "\n");
  EXPECT_EQ(ini.ReadHex("S", "k", 77), GetParam().expected);
  EXPECT_EQ(ini.ReadColor("S", "k", 77), GetParam().expected);
}

// The first two characters are dropped unread, whatever they are: 12345678 leaves 345678, and あい
// goes as two characters although it is six bytes in UTF-8. Of 0x123456789 the ninth digit is
// ignored, which gives 0x12345678.
INSTANTIATE_TEST_SUITE_P(Texts, ReadHexText,
                         testing::Values(HexCase{"0x0000ff", 255}, HexCase{"0xFF000018", -16777192},
                                         HexCase{"12345678", 0x345678}, HexCase{"$$ff", 255},
                                         HexCase{"0x123456789", 0x12345678}, HexCase{"あいff", 255},
                                         HexCase{"0x7", 7}));

// Unlike ReadInt, a key that is present but empty or invalid raises an error; the default serves
// just for a missing key.
TEST_F(IniFixture, InvalidHexRaisesAConversionError) {
  SetText("[S]\nshort=0x\nbad=0xZZ\nempty=\nsign=0x-1\n");
  for (const char* key : {"short", "bad", "empty", "sign"}) {
    EXPECT_THROW(ini.ReadHex("S", key, 1), EConvertError) << key;
    EXPECT_THROW(ini.ReadColor("S", key, 1), EConvertError) << key;
  }
  EXPECT_EQ(ini.ReadHex("S", "missing", -2), -2);
}

TEST_F(IniFixture, FloatsUseThePointAndTheShortestText) {
  ini.WriteFloat("S", "a", 0.1);
  ini.WriteFloat("S", "b", 1.5);
  ini.WriteFloat("S", "c", -100);
  ini.WriteFloat("S", "d", 1e20);
  // A date is stored as a plain number of days, so the fraction .75 is 18 of 24 hours.
  ini.WriteDateTime("S", "e", 45000.75);  // 15 March 2023, 18:00
  EXPECT_EQ(Text(), "[S]\na=0.1\nb=1.5\nc=-100\nd=1e+20\ne=45000.75\n");
  EXPECT_EQ(ini.ReadDateTime("S", "e", 0), 45000.75);
}

// Random 64-bit patterns cover exponents and signs that hand-picked values would miss; the fixed
// list adds signed zeros, the smallest subnormal, the largest finite value and infinity.
TEST_F(IniFixture, FloatsReadBackBitForBit) {
  std::mt19937_64 rng(7);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0 / 3,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 200; ++i) {
    double d = std::bit_cast<double>(rng());
    if (d == d) values.push_back(d);  // NaN payloads are not kept
  }
  for (double v : values) {
    ini.WriteFloat("S", "k", v);
    // Bits are compared because == treats 0.0 and -0.0 as equal and would not notice a lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(ini.ReadFloat("S", "k", 0)), std::bit_cast<uint64_t>(v))
        << ReadText(dir / "a.ini");
  }
}

// The whole text has to be a number: 1,5 is refused rather than read as 1. 1e999 is beyond the
// range of a double and raises an error instead of becoming infinity, and a single plus sign is
// accepted.
TEST_F(IniFixture, InvalidFloatRaisesAConversionError) {
  SetText("[S]\ncomma=1,5\nword=abc\nempty=\nexp=1e999\nsign=+-1\nplus=+2.5\n");
  for (const char* key : {"comma", "word", "empty", "exp", "sign"}) {
    EXPECT_THROW(ini.ReadFloat("S", key, 1), EConvertError) << key;
    EXPECT_THROW(ini.ReadDateTime("S", key, 1), EConvertError) << key;
  }
  EXPECT_EQ(ini.ReadFloat("S", "plus", 0), 2.5);
  EXPECT_EQ(ini.ReadFloat("S", "missing", 0.25), 0.25);
}

// --- Lists and fonts ----------------------------------------------------------------

TEST_F(IniFixture, ShorterListLeavesOldKeysButReadsOnlyItsOwn) {
  ini.SetFence(fnDoubleQuote);
  ini.WriteList("S", "L", {"a", "b", "c", "d", "e"});
  ini.WriteList("S", "L", {" x ", "y", "z"});
  // The second write sets the count to 3 and replaces three items; L.3 and L.4 stay in the file,
  // and the count keeps ReadList from taking them.
  EXPECT_EQ(Text(), "[S]\nL.Count=3\nL.0=\" x \"\nL.1=\"y\"\nL.2=\"z\"\nL.3=\"d\"\nL.4=\"e\"\n");
  std::vector<std::string> list = {"old"};
  ini.ReadList("S", "L", list);
  EXPECT_EQ(list, (std::vector<std::string>{" x ", "y", "z"}));
}

// An item without a key keeps what the passed list holds at that index, or becomes empty past its
// end. With a count of 4 and {a, b}, index 0 stays a, index 1 is read as one, and 2 and 3 are
// empty.
TEST_F(IniFixture, ReadListTakesMissingItemsFromTheList) {
  SetText("[S]\nL.Count=4\nL.1=one\n[T]\nL.0=zero\n[U]\nL.Count=0\nL.0=x\n");
  std::vector<std::string> list = {"a", "b"};
  ini.ReadList("S", "L", list);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "one", "", ""}));

  list = {"a", "b"};  // no count: the list's own length
  ini.ReadList("T", "L", list);
  EXPECT_EQ(list, (std::vector<std::string>{"zero", "b"}));

  // A count of 0 is a real count: the list is emptied although L.0 exists.
  ini.ReadList("U", "L", list);
  EXPECT_TRUE(list.empty());
}

TEST_F(IniFixture, FontNameIsNeverFencedOnWritingAndUnfencedOnReading) {
  ini.SetFence(fnDoubleQuote);
  // The two style flags are separate bits, and together they give the 9 written to F.Style.
  TFontData font{"ＭＳ ゴシック", 9, TFontData::fsBold | TFontData::fsStrikeOut, 0x00FF0000};
  ini.WriteFont("S", "F", font);
  EXPECT_EQ(Text(), "[S]\nF.Name=ＭＳ ゴシック\nF.Size=9\nF.Style=9\nF.Color=0x00FF0000\n");
  TFontData back;
  ini.ReadFont("S", "F", back);
  EXPECT_EQ(back, font);

  // The name is unfenced from brackets although the fence is fnDoubleQuote, and that fence must
  // still be set afterwards. 271 is 256 + 15, so 0x0F remains; size and colour have no key and
  // keep their current values.
  SetText("[S]\nF.Name=｢ Sans ｣\nF.Style=271\n");  // the style keeps its low 8 bits
  TFontData current{"Tahoma", 11, 0, 0x123456};
  ini.ReadFont("S", "F", current);
  EXPECT_EQ(current, (TFontData{" Sans ", 11, 0x0F, 0x123456}));
  EXPECT_EQ(ini.Fence(), fnDoubleQuote);
}

// The name in the file is valid, so an unchanged font shows that nothing is assigned until the
// colour has been read without error.
TEST_F(IniFixture, InvalidFontColourLeavesTheFontAlone) {
  SetText("[S]\nF.Name=Other\nF.Color=0xZZ\n");
  TFontData font{"Tahoma", 11, 0, 5};
  EXPECT_THROW(ini.ReadFont("S", "F", font), EConvertError);
  EXPECT_EQ(font, (TFontData{"Tahoma", 11, 0, 5}));
}

// --- Windows ------------------------------------------------------------------------

TEST_F(IniFixture, WriteWinStoresEdgesWhileWriteWinSizeStoresSizes) {
  // WriteWin and WriteWinSize use the same key names with different meanings. For this window,
  // from 100 to 740 across, WriteWin puts the right edge 740 under XSize, while its width is 640.
  TWindowPlacement p;
  p.Flags = TWindowPlacement::RestoreToMaximized;
  p.ShowCmd = TWindowPlacement::ShowMaximized;
  p.MaxPosition = {-4, -4};
  p.NormalPosition = {100, 50, 740, 530};
  ini.WriteWin("Windows", "Form", p);
  ini.WriteWinSize("Size", "Form", TFormSize{640, 480});
  ini.WriteWinPos("Pos", "Form", TFormPos{-10, 20});
  EXPECT_EQ(Text(),
            "[Windows]\nForm.Flags=2\nForm.Show=3\nForm.MaxX=-4\nForm.MaxY=-4\nForm.X=100\n"
            "Form.Y=50\nForm.XSize=740\nForm.YSize=530\n"
            "[Size]\nForm.XSize=640\nForm.YSize=480\n"
            "[Pos]\nForm.X=-10\nForm.Y=20\n");

  TWindowPlacement back;
  ini.ReadWin("Windows", "Form", back);
  EXPECT_EQ(back, p);
  TFormSize size;
  ini.ReadWinSize("Size", "Form", size);
  EXPECT_EQ(size, (TFormSize{640, 480}));
  TFormPos pos;
  ini.ReadWinPos("Pos", "Form", pos);
  EXPECT_EQ(pos, (TFormPos{-10, 20}));
}

// Each field's current value is the default for its key, so a missing key changes nothing, and
// neither does an invalid integer such as Form.Y=bad.
TEST_F(IniFixture, MissingWindowKeysKeepTheCurrentValues) {
  SetText("[Windows]\nForm.Show=3\nForm.XSize=900\nForm.Y=bad\n");
  TWindowPlacement p{0, 1, {1, 2}, {10, 20, 30, 40}};
  ini.ReadWin("Windows", "Form", p);
  EXPECT_EQ(p, (TWindowPlacement{0, 3, {1, 2}, {10, 20, 900, 40}}));
  // The edge 900 stored for the placement is taken here as a width, because the key is the same;
  // keep sizes and placements in separate sections.
  TFormSize size{5, 6};
  ini.ReadWinSize("Windows", "Form", size);
  EXPECT_EQ(size, (TFormSize{900, 6}));
  TFormPos pos{7, 8};
  ini.ReadWinPos("Windows", "Form", pos);
  EXPECT_EQ(pos, (TFormPos{7, 8}));
}

// --- Sections and Check -------------------------------------------------------------

TEST_F(IniFixture, SectionOperationsAndCheck) {
  // The value of quotes is empty once its pair of marks is dropped, so Check treats it like empty:
  // it asks for a value, not just for a key.
  SetText("[S]\nfull=x\nempty=\nquotes=\"\"\n[T]\nk=1\n");
  EXPECT_EQ(ini.ReadSection("s"), (std::vector<std::string>{"full", "empty", "quotes"}));
  EXPECT_EQ(ini.ReadSectionValues("S"), (std::vector<std::string>{"full=x", "empty=", "quotes="}));
  EXPECT_TRUE(ini.Check("S", "FULL"));
  EXPECT_FALSE(ini.Check("S", "empty"));
  EXPECT_FALSE(ini.Check("S", "quotes"));
  EXPECT_FALSE(ini.Check("S", "missing"));
  // Erasing removes the header line along with the keys and leaves the next section untouched.
  ini.EraseSection("s");
  EXPECT_EQ(Text(), "[T]\nk=1\n");
}

// --- Where the file lives -----------------------------------------------------------

TEST_F(IniFixture, FileNameIsResolvedByDefaultDir) {
  struct Row {
    TIniGTDefaultDir dir;
    std::string name;
    std::filesystem::path expected;
  };
  const auto exeDir = dir.Path();
  for (const Row& r :
       {Row{ddApplication, "x.ini", exeDir / "x.ini"}, Row{ddWindows, "x.ini", "/etc/x.ini"},
        Row{ddNone, "x.ini", "x.ini"}, Row{ddApplication, "/var/x.ini", "/var/x.ini"},
        Row{ddWindows, "sub/x.ini", "sub/x.ini"}, Row{ddNone, "/var/x.ini", "/var/x.ini"}}) {
    // Back to ddNone first, so the name is set without a folder and the path expected below can
    // come only from the later SetDefaultDir.
    ini.SetDefaultDir(ddNone);
    ini.SetFileName(r.name);
    ini.SetDefaultDir(r.dir);  // resolves the name anew
    EXPECT_EQ(ini.Path(), r.expected) << r.name << " " << r.dir;
    EXPECT_EQ(ini.FileName(), r.name);
  }
}

TEST_F(IniFixture, ReadOnlyFileIsMadeWritableWhenItsNameIsSet) {
  SetText("[S]\nk=1\n");
  ::chmod((dir / "a.ini").c_str(), 0444);
  // The name is the one already set, so setting it again has to look at the file anew.
  ini.SetFileName("a.ini");
  struct stat st;
  ASSERT_EQ(::stat((dir / "a.ini").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // Attr is 0 after the mode had to be changed, the file's full mode when it was writable already,
  // and -1 when there is no file.
  EXPECT_EQ(ini.Attr(), 0);
  ini.WriteInt("S", "k", 2);
  EXPECT_EQ(ini.ReadInt("S", "k", 0), 2);

  ini.SetFileName("a.ini");  // writable now: the mode is kept
  EXPECT_EQ(ini.Attr(), static_cast<int>(st.st_mode));
  ini.SetFileName("none.ini");
  EXPECT_EQ(ini.Attr(), -1);
}

TEST_F(IniFixture, UnwritableFileRaisesTheWriteError) {
  ini.SetFileName((dir / "missing" / "a.ini").string());
  // A try block instead of EXPECT_THROW, because the message with the full path is checked as
  // well.
  try {
    ini.WriteStr("S", "k", "v");
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "missing" / "a.ini").string() + " に書き込めません");
  }
  // Reading stays quiet where writing fails: a file that cannot be found just yields the default.
  EXPECT_EQ(ini.ReadStr("S", "k", "d"), "d");
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value removes the variable. The old value is copied into a string, because the pointer
  // from getenv may not survive the setenv that follows.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Kept as a pointer, so the name must outlive the object; the callers pass literals.
  const char* name_;
  // Empty when the variable was not set, which differs from set to an empty string and makes the
  // destructor unset it again.
  std::optional<std::string> old_;
};

TEST(IniGTLoaded, PlacesTheFileInTheConfigurationFolder) {
  TempFolder dir;
  const std::string home = (dir / "home").string();
  const std::string xdg = (dir / "xdg").string();
  struct Row {
    const char* xdg;
    std::filesystem::path folder;
  };
  // XDG_CONFIG_HOME counts just when it holds an absolute path; unset, empty and relative values
  // fall back to .config under HOME. These last three rows share one folder, so they also run
  // Loaded on a folder and file that exist already.
  for (const Row& r : {Row{xdg.c_str(), dir / "xdg" / "quorvmini"},
                       Row{nullptr, dir / "home" / ".config" / "quorvmini"},
                       Row{"", dir / "home" / ".config" / "quorvmini"},
                       Row{"relative/path", dir / "home" / ".config" / "quorvmini"}}) {
    ScopedEnv h("HOME", home.c_str());
    ScopedEnv x("XDG_CONFIG_HOME", r.xdg);
    // The path need not exist: its last part names both the folder and the INI file.
    TIniGT ini("/opt/bin/quorvmini");
    ini.Loaded();
    EXPECT_EQ(ini.FileName(), (r.folder / "quorvmini.ini").string());
    EXPECT_EQ(ini.Path(), r.folder / "quorvmini.ini");
    EXPECT_TRUE(std::filesystem::is_directory(r.folder));
    ini.WriteBool("Option", "HotActiveWin", true);
    EXPECT_EQ(ReadText(r.folder / "quorvmini.ini"), "[Option]\nHotActiveWin=1\n");
  }
}

TEST(IniGTLoaded, KeepsAFileNameAlreadySet) {
  TempFolder dir;
  // Loaded would create its folder directly under dir, so the absence of dir/quorvmini shows that
  // it left the set name alone and created nothing.
  ScopedEnv x("XDG_CONFIG_HOME", dir.Path().c_str());
  TIniGT ini(dir / "quorvmini");
  ini.SetFileName("own.ini");
  ini.Loaded();
  EXPECT_EQ(ini.Path(), dir / "own.ini");
  EXPECT_FALSE(std::filesystem::exists(dir / "quorvmini"));
}

// Without a path the name comes from the running test program itself, which /proc/self/exe links
// to on Linux; stem drops an extension, if there is one.
TEST(IniGTLoaded, NamesTheFolderAfterTheRunningExecutable) {
  TempFolder dir;
  ScopedEnv x("XDG_CONFIG_HOME", dir.Path().c_str());
  TIniGT ini;
  ini.Loaded();
  const auto exe = std::filesystem::read_symlink("/proc/self/exe").stem().string();
  EXPECT_EQ(ini.Path(), dir / exe / (exe + ".ini"));
}

}  // namespace
}  // namespace quorv
