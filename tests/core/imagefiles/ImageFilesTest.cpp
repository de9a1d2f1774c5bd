// Opening and saving by extension, whole-or-nothing writes, size limits, and files
// that other programs must read.
#include <sys/stat.h>

#include <cstdlib>

#include "TestFiles.h"
#include "core/imagefiles/ImageFiles.h"
#include "core/imagefiles/JpegCodec.h"

namespace quorv {
namespace {

using namespace quorv::test;
namespace fs = std::filesystem;

// Gives each test its own empty directory, named from the process id and the test name, so tests
// running in separate processes do not touch each other's files. Whatever an earlier run left
// under the same name is removed before the directory is created, and the whole tree goes again in
// TearDown.
class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("quorv-files-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Names every entry, so a temporary file left behind by a save shows up too. They are sorted
  // because directory iteration has no defined order and the tests compare against literal lists.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The largest components are 8 * 20 = 160 and 4 * 40 = 160, so nothing wraps in a byte and all
  // 45 pixels differ in colour.
  static TBitmap Picture() {
    TBitmap b(9, 5, TPixelFormat::pf24bit);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x)
        b.SetValue(x, y, MakeColor(uint8_t(x * 20), uint8_t(y * 40), 128));
    return b;
  }
  fs::path dir_;
};

// Only a dot after the last slash counts, so "/dir.bmp/name" has no extension. Unlike
// std::filesystem, a name that starts with its only dot, such as ".png", does have one.
TEST(ImageFiles, ExtensionIsTakenFromTheNamePartAndUpperCased) {
  const std::pair<const char*, const char*> rows[] = {
      {"a.jpg", ".JPG"},   {"a.JPG", ".JPG"},           {"a.Jpg", ".JPG"},
      {"a.jpeg", ".JPEG"}, {"/x/shot.tar.png", ".PNG"}, {"/dir.bmp/name", ""},
      {"noext", ""},       {"/x/.png", ".PNG"},         {"a.", "."}};
  for (const auto& [name, ext] : rows) EXPECT_EQ(UpperExtension(name), ext) << name;
}

TEST(ImageFiles, FourExtensionsSelectAFormat) {
  const std::pair<const char*, TImageFormat> rows[] = {
      {".BMP", TImageFormat::Bmp}, {".jpg", TImageFormat::Jpeg},  {".GIF", TImageFormat::Gif},
      {".Png", TImageFormat::Png}, {".JPEG", TImageFormat::None}, {".TIF", TImageFormat::None},
      {"", TImageFormat::None},    {"BMP", TImageFormat::None}};
  for (const auto& [ext, format] : rows) {
    EXPECT_EQ(FormatOfExtension(ext), format) << ext;
    EXPECT_EQ(IsWritableExtension(ext), format != TImageFormat::None) << ext;
  }
}

// Neither file exists, so getting an empty bitmap instead of an exception shows that an unknown
// extension is settled without needing the file.
TEST_F(TempDir, UnknownExtensionsOpenNothingWithoutAnError) {
  EXPECT_TRUE(LoadImageFile(dir_ / "missing.jpeg").Empty());
  EXPECT_TRUE(LoadImageFile(dir_ / "missing").Empty());
}

TEST_F(TempDir, OpeningErrorsNameTheFile) {
  // The extension picks the decoder, not the content: PNG bytes under a .jpg name reach the JPEG
  // decoder and fail there, while the second name fails because there is no file.
  WriteFileAtomically(dir_ / "png-data.jpg", EncodeImage(Picture(), ".PNG"));
  for (const char* name : {"png-data.jpg", "missing.png"}) {
    try {
      LoadImageFile(dir_ / name);
      FAIL() << name << " opened";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST_F(TempDir, OnlyRegularFilesAreRead) {
  fs::create_directory(dir_ / "folder.png");
  // A plain blocking open of a pipe for reading waits until a writer appears. None ever does here,
  // so a loader that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  for (const char* name : {"folder.png", "pipe.png"}) {
    EXPECT_THROW(LoadImageFile(dir_ / name), std::runtime_error) << name;
  }
}

TEST_F(TempDir, SavesAndOpensEveryFormatByExtension) {
  for (const char* name : {"a.bmp", "b.JPG", "c.gif", "d.Png"}) {
    SaveImageFile(Picture(), dir_ / name);
    EXPECT_EQ(ReadBytes(dir_ / name), EncodeImage(Picture(), UpperExtension(name))) << name;
    // Only the size is compared after reading back, since JPEG does not keep exact pixel values.
    const TBitmap back = LoadImageFile(dir_ / name);
    EXPECT_EQ(back.Width(), 9);
    EXPECT_EQ(back.Height(), 5);
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.bmp", "b.JPG", "c.gif", "d.Png"}));
}

TEST_F(TempDir, SavingUnderAnExtensionWithoutWriterFailsAndWritesNothing) {
  for (const char* name : {"a.tif", "a.jpeg", "noext"}) {
    try {
      SaveImageFile(Picture(), dir_ / name);
      FAIL() << name << " reported success";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(".bmp, .jpg, .gif, .png"), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(Listing().empty());
}

TEST_F(TempDir, AFailedSaveLeavesTheOldFileAndNoLeftovers) {
  const fs::path target = dir_ / "old.png";
  WriteFileAtomically(target, std::vector<uint8_t>{'o', 'l', 'd'});
  ::chmod(target.c_str(), 0640);
  // The two failures happen at different stages: an empty bitmap cannot be encoded, whereas the
  // second picture is sound but has no folder to be written to.
  EXPECT_THROW(SaveImageFile(TBitmap(), target), std::runtime_error);  // nothing to encode
  EXPECT_THROW(SaveImageFile(Picture(), dir_ / "no-such-folder" / "x.png"), std::runtime_error);
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"old.png"});
  // A successful overwrite keeps the file's permissions.
  SaveImageFile(Picture(), target);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(LoadImageFile(target).Width(), 9);
}

// CRC-32 of PNG chunks, bit by bit.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Overwrites four bytes in place, highest first: 20000 is 0x4E20 and becomes 00 00 4E 20. The
// vector must already reach at + 4.
void PutBe32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Files that claim more than kMaxPixels pixels, made from a small real file of each format.
std::vector<std::pair<std::string, std::vector<uint8_t>>> HugeClaims() {
  TBitmap small(4, 4, TPixelFormat::pf24bit);
  std::vector<uint8_t> bmp = EncodeImage(small, ".BMP");
  // Width and height are little-endian 32-bit fields at 18 and 22. Setting the third byte adds
  // 65536 to what the low bytes hold, so a width of 4 becomes 65540.
  for (size_t at : {18u, 22u}) bmp[at + 2] = 1;  // 65536 x 65536
  std::vector<uint8_t> png = EncodeImage(small, ".PNG");
  PutBe32(png, 16, 20000), PutBe32(png, 20, 20000);
  // The IHDR checksum at 29 covers the chunk type and its 13 data bytes, 17 in all from offset 12.
  // It has to be recomputed after the size is patched, or the file could be refused for its
  // checksum instead of its size.
  PutBe32(png, 29, Crc32(png.data() + 12, 17));
  std::vector<uint8_t> gif = EncodeImage(small, ".GIF");
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;  // logical screen 65535 x 65535
  std::vector<uint8_t> jpg = EncodeImage(small, ".JPG");
  // Walks the segments from just after the two-byte start marker. A segment's length counts its
  // own two bytes but not the marker, hence the extra 2. In the frame header, height is at p + 5
  // and width at p + 7, both big-endian.
  for (size_t p = 2; p + 9 < jpg.size(); p += 2 + size_t(jpg[p + 2] << 8 | jpg[p + 3]))
    if (jpg[p + 1] == 0xC0) {
      jpg[p + 5] = jpg[p + 7] = 0xEA, jpg[p + 6] = jpg[p + 8] = 0x60;  // 60000 x 60000
      break;
    }
  return {{".BMP", bmp}, {".PNG", png}, {".GIF", gif}, {".JPG", jpg}};
}

TEST(ImageFiles, ImagesAboveThePixelLimitAreRefusedBeforeDecoding) {
  for (const auto& [ext, data] : HugeClaims()) {
    try {
      DecodeImage(data, FormatOfExtension(ext));
      FAIL() << ext << " decoded";
    } catch (const std::runtime_error& e) {
      // The message matters as well as the exception: these files hold data for only 4 x 4 pixels,
      // so a decoder that missed the limit could still fail, but for lack of data.
      EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos)
          << ext << ": " << e.what();
    }
  }
}

TEST(ImageFiles, TruncatedFilesAreRefused) {
  TBitmap noisy(40, 30, TPixelFormat::pf24bit);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      noisy.SetValue(x, y, MakeColor(uint8_t(x * 6), uint8_t(y * 8), uint8_t(x * y)));
  for (const char* ext : {".BMP", ".JPG", ".GIF", ".PNG"}) {
    std::vector<uint8_t> data = EncodeImage(noisy, ext);
    data.resize(data.size() / 2);
    EXPECT_THROW(DecodeImage(data, FormatOfExtension(ext)), std::runtime_error) << ext;
    // An empty file: no bytes, and no buffer behind them either.
    EXPECT_THROW(DecodeImage({}, FormatOfExtension(ext)), std::runtime_error) << ext;
  }
}

// Inputs the fuzzers once found mishandled (an exception of the wrong type, a leak on
// an error path, a few bytes claiming a huge picture) are refused with a message.
TEST(ImageFiles, FormerFuzzFindingsAreRefused) {
  const fs::path dir = fs::path(QUORV_FIXTURES) / "fuzz";
  for (const auto& e : fs::directory_iterator(dir)) {
    const TImageFormat format = FormatOfExtension(UpperExtension(e.path().string()));
    // An extension that selects no format stops the test, so a misnamed fixture cannot go
    // unnoticed.
    ASSERT_NE(format, TImageFormat::None) << e.path();
    EXPECT_THROW(DecodeImage(ReadBytes(e.path()), format), std::runtime_error) << e.path();
  }
}

// Runs a shell command line; false when it fails.
bool Shell(const std::string& command) {
  // The redirection is appended to the end of the line, so in a pipeline it covers just the last
  // command, whose exit status also decides the result.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(TempDir, OtherProgramsReadOurFiles) {
  if (!Shell("command -v djpeg") || !Shell("command -v identify"))
    GTEST_SKIP() << "djpeg or ImageMagick missing";
  TBitmap noisy(64, 48, TPixelFormat::pf24bit);  // 3072 different colours
  // Red steps by 4 up to 252 and green by 5 up to 235, neither wrapping, so each of the 64 * 48
  // pixels has its own colour. Blue may wrap without harming that.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      noisy.SetValue(x, y, MakeColor(uint8_t(x * 4), uint8_t(y * 5), uint8_t(x * y)));
  for (const char* name : {"a.jpg", "a.png", "a.bmp", "a.gif"}) SaveImageFile(noisy, dir_ / name);
  const std::string d = dir_.string();
  EXPECT_TRUE(Shell("djpeg -bmp -outfile '" + d + "/dj.bmp' '" + d + "/a.jpg'"));
  for (const char* name : {"a.jpg", "a.png", "a.bmp", "a.gif"}) {
    EXPECT_TRUE(Shell("identify '" + d + "/" + name + "'")) << name;
  }
  // ImageMagick sees at most 256 colours in the GIF, and every colour the BMP holds.
  EXPECT_TRUE(Shell("test $(identify -format %k '" + d + "/a.gif') -le 256"));
  EXPECT_TRUE(Shell("test $(identify -format %k '" + d + "/a.bmp') -eq 3072"));
  // The factors mean that brightness is stored at full resolution and both colour components at
  // half, across and down.
  EXPECT_TRUE(
      Shell("identify -format %[jpeg:sampling-factor] '" + d + "/a.jpg' | grep -q 2x2,1x1,1x1"));
}

}  // namespace
}  // namespace quorv
