// Reading an image file's headers only: the same size and depth as opening the file,
// the same refusals for damaged headers, and no more than a clear error for a cut one.
#include <unistd.h>

#include <fstream>
#include <functional>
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
    "jpeg-arith-cut.jpg",             // a cut scan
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

using TBytes = std::vector<uint8_t>;

// f with piece put in at offset at.
TBytes Spliced(const TBytes& f, size_t at, const TBytes& piece) {
  TBytes out;
  out.reserve(f.size() + piece.size());
  for (size_t i = 0; i < f.size(); ++i) {
    if (i == at)
      for (uint8_t b : piece) out.push_back(b);
    out.push_back(f[i]);
  }
  return out;
}

// The offset of the first JPEG segment with the marker (at its FF byte) before the
// picture data; the file's size when there is none.
size_t FindSegment(const TBytes& f, uint8_t marker) {
  size_t at = 2;
  while (at + 4 <= f.size() && f[at + 1] != marker) at += 2 + size_t(f[at + 2] << 8 | f[at + 3]);
  return std::min(at, f.size());
}

size_t Segment(const TBytes& f, uint8_t marker) {
  const size_t at = FindSegment(f, marker);
  EXPECT_LT(at, f.size()) << "no segment " << int(marker);
  return at;
}

TBytes SegmentBytes(const TBytes& f, size_t at) {
  return TBytes(f.begin() + long(at),
                f.begin() + long(at + 2 + size_t(f[at + 2] << 8 | f[at + 3])));
}

// The offset of the first PNG chunk of the type (at its length).
size_t Chunk(const TBytes& f, const char* type) {
  for (size_t at = 8; at + 12 <= f.size();) {
    if (std::equal(type, type + 4, f.begin() + long(at) + 4)) return at;
    at += 12 + size_t(f[at] << 24 | f[at + 1] << 16 | f[at + 2] << 8 | f[at + 3]);
  }
  ADD_FAILURE() << "no chunk " << type;
  return 0;
}

TBytes ChunkBytes(const TBytes& f, size_t at) {
  return TBytes(
      f.begin() + long(at),
      f.begin() +
          long(at + 12 + size_t(f[at] << 24 | f[at + 1] << 16 | f[at + 2] << 8 | f[at + 3])));
}

// The first image data chunk with its first two bytes (the zlib header) replaced.
TBytes WithZlibHeader(TBytes f, uint8_t cmf, uint8_t flg) {
  const size_t at = Chunk(f, "IDAT");
  TBytes idat = ChunkBytes(f, at);
  TBytes data(idat.begin() + 8, idat.end() - 4);
  data[0] = cmf, data[1] = flg;
  idat = PngChunk("IDAT", data);
  std::copy(idat.begin(), idat.end(), f.begin() + long(at));
  return f;
}

// The flag byte that makes a valid check value for cmf, with the dictionary bit given.
uint8_t FlagFor(uint8_t cmf, bool dictionary) {
  const int base = dictionary ? 0x20 : 0;
  return uint8_t(base + (31 - (cmf * 256 + base) % 31) % 31);
}

struct THeaderDamage {
  const char* what;
  const char* ext;
  std::function<TBytes(TBytes)> damage;
};

// Damage that the decoder refuses on reading the headers is refused by reading the
// headers too, each case made from a sound file.
TEST_F(ImageInfo, HeaderDamageIsRefusedAsOpeningRefusesIt) {
  std::mt19937 rng(5);
  const TBitmap colour = quorv::testing::RandomBitmap(37, 11, TPixelFormat::pf24bit, rng);
  TBitmap indexed = quorv::testing::RandomBitmap(37, 11, TPixelFormat::pf8bit, rng);
  indexed.Palette().resize(256);
  const auto sof = [](const TBytes& f) { return Segment(f, 0xC0); };
  const std::vector<THeaderDamage> cases = {
      {"sound", ".JPG", [](TBytes f) { return f; }},
      {"two frame headers", ".JPG",
       [&](TBytes f) { return Spliced(f, sof(f), SegmentBytes(f, sof(f))); }},
      {"sampling factor 0", ".JPG", [&](TBytes f) { return f[sof(f) + 11] = 0x10, f; }},
      {"sampling factors 5 x 5", ".JPG", [&](TBytes f) { return f[sof(f) + 11] = 0x55, f; }},
      {"no quantisation tables", ".JPG",
       [](TBytes f) {
         for (size_t at; (at = FindSegment(f, 0xDB)) < f.size();)
           f.erase(f.begin() + long(at), f.begin() + long(at + SegmentBytes(f, at).size()));
         return f;
       }},
      {"undefined quantisation table", ".JPG", [&](TBytes f) { return f[sof(f) + 12] = 3, f; }},
      {"no scan", ".JPG",
       [](TBytes f) {
         f.resize(Segment(f, 0xDA));
         f.push_back(0xFF), f.push_back(0xD9);
         return f;
       }},
      {"duplicate component id", ".JPG",
       [&](TBytes f) { return f[sof(f) + 13] = f[sof(f) + 10], f; }},
      {"width 65535", ".JPG",
       [&](TBytes f) {
         const size_t at = sof(f);
         f[at + 5] = 0, f[at + 6] = 1, f[at + 7] = 0xFF, f[at + 8] = 0xFF;
         return f;
       }},
      {"sound", ".PNG", [](TBytes f) { return f; }},
      {"second IHDR", ".PNG", [](TBytes f) { return Spliced(f, 8, ChunkBytes(f, 8)); }},
      {"duplicate PLTE", ".PNG",
       [](TBytes f) { return Spliced(f, Chunk(f, "PLTE"), ChunkBytes(f, Chunk(f, "PLTE"))); }},
      {"unknown critical chunk", ".PNG",
       [](TBytes f) {
         return Spliced(f, Chunk(f, "PLTE"), PngChunk("QUAX", {1, 2, 3}));
       }},
      {"zlib: not deflate", ".PNG",
       [](TBytes f) { return WithZlibHeader(f, 0x77, FlagFor(0x77, false)); }},
      {"zlib: 64 KB window", ".PNG",
       [](TBytes f) { return WithZlibHeader(f, 0x88, FlagFor(0x88, false)); }},
      {"zlib: check value", ".PNG",
       [](TBytes f) { return WithZlibHeader(f, 0x78, FlagFor(0x78, false) + 1); }},
      {"zlib: preset dictionary", ".PNG",
       [](TBytes f) { return WithZlibHeader(f, 0x78, FlagFor(0x78, true)); }},
  };
  for (const THeaderDamage& c : cases) {
    const bool sound = std::string(c.what) == "sound";
    const TBitmap& picture = std::string(c.ext) == ".JPG" ? colour : indexed;
    const fs::path file =
        Write("damaged" + std::string(c.ext), c.damage(EncodeImage(picture, c.ext)));
    if (sound) {
      EXPECT_EQ(ReadImageFileInfo(file), InfoOf(LoadImageFile(file))) << c.ext;
      continue;
    }
    EXPECT_THROW(LoadImageFile(file), std::runtime_error) << c.what;
    try {
      ReadImageFileInfo(file);
      ADD_FAILURE() << c.what << ": the headers were read";
    } catch (const std::runtime_error& e) {
      const std::string format = std::string(c.ext) == ".JPG" ? "JPEG" : "PNG";
      EXPECT_NE(std::string(e.what()).find(": invalid " + format + " data: "), std::string::npos)
          << c.what << ": " << e.what();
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
