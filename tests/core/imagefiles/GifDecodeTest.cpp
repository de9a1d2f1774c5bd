// Reading GIFs: the first image drawn on the logical screen, transparency showing the
// background colour, interlaced rows, local colour tables. The files are built here
// byte by byte.
#include "TestFiles.h"
#include "core/imagefiles/GifCodec.h"

namespace quorv {
namespace {

using namespace quorv::test;

// Builds a GIF of 2-bit colour tables. Pixels are LZW-coded the plain way: 3-bit codes
// with a clear code before every pair, so the code width never grows.
class TGifWriter {
 public:
  TGifWriter(int screenW, int screenH, int background) {
    bytes_ = {'G', 'I', 'F', '8', '9', 'a'};
    Word(screenW), Word(screenH);
    bytes_.push_back(0xF1);  // global table of 4 entries
    bytes_.push_back(uint8_t(background));
    bytes_.push_back(0);
    Table({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});  // black, red, green, blue
  }
  void Transparent(int index) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(index), 0});
  }
  void Image(int x, int y, int w, int h, const std::vector<uint8_t>& pixels,
             bool interlaced = false, const std::vector<uint8_t>& localTable = {}) {
    bytes_.push_back(0x2C);
    Word(x), Word(y), Word(w), Word(h);
    bytes_.push_back(uint8_t((interlaced ? 0x40 : 0) | (localTable.empty() ? 0 : 0x81)));
    if (!localTable.empty()) Table(localTable);
    bytes_.push_back(2);  // minimum code size
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int bits = 0;
    const auto code = [&](uint32_t c) {
      acc |= c << bits, bits += 3;
      while (bits >= 8) data.push_back(uint8_t(acc)), acc >>= 8, bits -= 8;
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (i % 2 == 0) code(4);
      code(pixels[i]);
    }
    code(5);
    if (bits > 0) data.push_back(uint8_t(acc));
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      bytes_.push_back(uint8_t(n));
      bytes_.insert(bytes_.end(), data.begin() + std::ptrdiff_t(i),
                    data.begin() + std::ptrdiff_t(i + n));
    }
    bytes_.push_back(0);
  }
  std::vector<uint8_t> Finish() {
    bytes_.push_back(0x3B);
    return bytes_;
  }

 private:
  void Word(int v) { bytes_.push_back(uint8_t(v)), bytes_.push_back(uint8_t(v >> 8)); }
  void Table(const std::vector<uint8_t>& rgb) {
    bytes_.insert(bytes_.end(), rgb.begin(), rgb.end());
  }
  std::vector<uint8_t> bytes_;
};

std::vector<uint32_t> Indexes(const TBitmap& b) {
  std::vector<uint32_t> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) v.push_back(b.GetValue(x, y));
  return v;
}

TEST(GifDecode, FirstImageOnTheScreenWithTransparencyShowingTheBackground) {
  TGifWriter g(4, 3, 2);
  g.Transparent(3);
  g.Image(1, 1, 2, 2, {0, 3, 1, 0});
  g.Image(0, 0, 4, 3, std::vector<uint8_t>(12, 1));  // a second frame is not drawn
  const TBitmap b = DecodeGif(g.Finish());
  ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(b.Palette().size(), 4u);
  EXPECT_EQ(Indexes(b), (std::vector<uint32_t>{2, 2, 2, 2,  //
                                               2, 0, 2, 2,  //
                                               2, 1, 0, 2}));
}

TEST(GifDecode, ImagesReachingPastTheScreenAreCut) {
  TGifWriter g(3, 2, 0);
  g.Image(2, 1, 2, 2, {1, 2, 3, 1});
  EXPECT_EQ(Indexes(DecodeGif(g.Finish())), (std::vector<uint32_t>{0, 0, 0, 0, 0, 1}));
}

TEST(GifDecode, InterlacedRowsLandInPlace) {
  // Stored order of 6 rows: 0, 4 | 2 | 1, 3, 5.
  TGifWriter g(1, 6, 0);
  g.Image(0, 0, 1, 6, {0, 2, 1, 3, 1, 3}, true);
  EXPECT_EQ(Indexes(DecodeGif(g.Finish())), (std::vector<uint32_t>{0, 3, 1, 1, 2, 3}));
}

TEST(GifDecode, LocalColourTableGivesColours) {
  TGifWriter g(2, 1, 1);  // background: red from the global table
  g.Transparent(0);
  g.Image(0, 0, 2, 1, {0, 1}, false, {9, 9, 9, 10, 20, 30, 0, 0, 0, 0, 0, 0});
  const TBitmap b = DecodeGif(g.Finish());
  ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(b.ColorAt(0, 0), MakeColor(255, 0, 0));
  EXPECT_EQ(b.ColorAt(1, 0), MakeColor(10, 20, 30));
}

TEST(GifDecode, BrokenFilesAreRefused) {
  TGifWriter g(4, 3, 0);
  g.Image(0, 0, 4, 3, std::vector<uint8_t>(12, 1));
  const std::vector<uint8_t> good = g.Finish();
  ASSERT_NO_THROW(DecodeGif(good));
  for (size_t cut : {size_t(3), size_t(13), size_t(30), good.size() - 6}) {
    const std::vector<uint8_t> part(good.begin(), good.begin() + std::ptrdiff_t(cut));
    EXPECT_THROW(DecodeGif(part), std::runtime_error) << "cut at " << cut;
  }
  TGifWriter none(2, 2, 0);
  EXPECT_THROW(DecodeGif(none.Finish()), std::runtime_error);
}

}  // namespace
}  // namespace quorv
