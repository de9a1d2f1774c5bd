// Reading an image file's headers only: the same size and depth as opening the file,
// the same refusals for damaged headers, and no more than a clear error for a cut one.
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>

#include "TestFiles.h"
#include "core/imagefiles/ImageFiles.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

using namespace quorv::test;
namespace fs = std::filesystem;

TImageInfo InfoOf(const TBitmap& b) {
  const bool indexed = IsIndexed(b.PixelFormat());
  return TImageInfo{b.Width(), b.Height(), BitsPerPixel(b.PixelFormat()),
                    indexed ? b.Palette().size() : 0};
}

class ImageInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quorv-info-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }

  // Files our encoders write, in every pixel format.
  std::vector<fs::path> EncodedFiles() const {
    std::mt19937 rng(71);
    std::vector<fs::path> files;
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit,
                                    TPixelFormat::pf8bit, TPixelFormat::pf24bit,
                                    TPixelFormat::pf32bit};
    for (TPixelFormat pf : formats) {
      TBitmap b = quorv::testing::RandomBitmap(37, 11, pf, rng);
      if (IsIndexed(pf)) b.Palette().resize(size_t(1) << BitsPerPixel(pf) >> 1);
      for (const char* ext : {".BMP", ".JPG", ".GIF", ".PNG"}) {
        const std::string name = "e" + std::to_string(int(pf)) + ext;
        files.push_back(Write(name, EncodeImage(b, ext)));
      }
    }
    return files;
  }

  fs::path dir_;
};

// Files whose damage lies in the picture data, which reading the headers does not see.
const std::set<std::string> kDamagedData = {
    "xcsn0g01.png",                   // IDAT CRC
    "png-extra-compressed-data.png",  // too much compressed data
    "png-error-in-interlaced-rows.png",
    "jpeg-arith-cut.jpg",  // a cut scan
};

TEST_F(ImageInfo, HeadersGiveWhatOpeningGives) {
  std::vector<fs::path> files = EncodedFiles();
  for (const fs::path& folder :
       {TestData("pngsuite/png"), TestData("bmpsuite/g"), TestData("bmpsuite/q"),
        TestData("bmpsuite/b"), TestData("bmpsuite/reference"),
        fs::path(QUORV_FIXTURES) / "hostile", fs::path(QUORV_FIXTURES) / "fuzz",
        fs::path(QUORV_FIXTURES) / "headers"})
    for (const auto& e : fs::directory_iterator(folder))
      if (FormatOfExtension(UpperExtension(e.path().string())) != TImageFormat::None)
        files.push_back(e.path());
  int opened = 0, refused = 0;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    TBitmap bmp;
    try {
      bmp = LoadImageFile(file);
    } catch (const std::runtime_error&) {
      ++refused;
      if (kDamagedData.count(name)) {
        EXPECT_NO_THROW(ReadImageFileInfo(file)) << name;
      } else {
        EXPECT_THROW(ReadImageFileInfo(file), std::runtime_error) << name;
      }
      continue;
    }
    ++opened;
    EXPECT_EQ(ReadImageFileInfo(file), InfoOf(bmp)) << name;
  }
  // The folders are all there: many files of each kind.
  EXPECT_GT(opened, 200);
  EXPECT_GT(refused, 30);
}

// Opening a BMP file reads the rows it can straight into the bitmap: the same bitmap,
// or the same error, as decoding the file's bytes.
TEST_F(ImageInfo, OpeningABmpFileIsDecodingItsBytes) {
  std::vector<fs::path> files;
  for (const fs::path& f : EncodedFiles())
    if (f.extension() == ".BMP") files.push_back(f);
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b"})
    for (const std::string& name : FilesIn(TestData(folder), ".bmp"))
      files.push_back(TestData(folder) / name);
  for (const fs::path& file : files) {
    std::string decoded, opened;
    TBitmap a, b;
    try {
      a = DecodeImage(ReadBytes(file), TImageFormat::Bmp);
    } catch (const std::runtime_error& e) {
      decoded = e.what();
    }
    try {
      b = LoadImageFile(file);
    } catch (const std::runtime_error& e) {
      opened = e.what();
    }
    EXPECT_TRUE(a == b) << file;
    EXPECT_EQ(decoded.empty() ? "" : "cannot open image file \"" + file.string() + "\": " + decoded,
              opened);
  }
}

TEST_F(ImageInfo, CutHeadersAreRefusedWithAClearMessage) {
  for (const fs::path& whole : EncodedFiles()) {
    const std::string ext = whole.extension().string();
    const TImageInfo expected = ReadImageFileInfo(whole);
    const fs::path cut = Write("cut" + ext, ReadBytes(whole));
    // Cut shorter and shorter, from well past the headers down to nothing.
    for (size_t n = std::min<size_t>(fs::file_size(whole), 1000); n-- > 0;) {
      fs::resize_file(cut, n);
      try {
        // Once the headers are in, the rest is not looked at (a BMP file's size still is).
        EXPECT_EQ(ReadImageFileInfo(cut), expected) << whole << " cut to " << n;
        EXPECT_NE(ext, ".BMP") << whole << " cut to " << n;
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open image file \"" + cut.string() + "\": "),
                  std::string::npos)
            << e.what();
      }
    }
  }
}

TEST_F(ImageInfo, UnknownExtensionsAndMissingFiles) {
  EXPECT_EQ(ReadImageFileInfo(dir_ / "a.tif"), TImageInfo());
  EXPECT_THROW(ReadImageFileInfo(dir_ / "missing.png"), std::runtime_error);
  fs::create_directory(dir_ / "folder.bmp");
  EXPECT_THROW(ReadImageFileInfo(dir_ / "folder.bmp"), std::runtime_error);
}

}  // namespace
}  // namespace quorv
