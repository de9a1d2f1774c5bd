// Encoding then decoding gives back the picture: BMP and PNG exactly (BMP keeps bit
// count and palette), JPEG a baseline quality-90 colour file, GIF the 8-bit conversion.
#include <random>

#include "TestFiles.h"
#include "core/bitmap/NkDIB.h"
#include "core/imagefiles/BmpCodec.h"
#include "core/imagefiles/GifCodec.h"
#include "core/imagefiles/JpegCodec.h"
#include "core/imagefiles/PngCodec.h"

namespace quorv {
namespace {

using namespace quorv::test;

// A small picture in the given format: random indexes over a random palette, or random colours.
TBitmap RandomBitmap(TPixelFormat pf, int w, int h, uint32_t seed) {
  // The generator is seeded by the caller and drawn from in a fixed order (palette first, then
  // pixels row by row), so one seed gives the same picture on every run.
  std::mt19937 rng(seed);
  TBitmap b(w, h, pf);
  // The palette has to be full before the pixels are drawn, because each index is taken modulo its
  // size: 2, 16 or 256 entries for 1, 4 or 8 bits. Other formats keep an empty palette and take a
  // 24-bit colour instead.
  if (IsIndexed(pf))
    for (int i = 0; i < (1 << BitsPerPixel(pf)); ++i)
      b.Palette().push_back(TRGBQuad{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetValue(x, y, IsIndexed(pf) ? rng() % b.Palette().size() : rng() & 0xFFFFFF);
  return b;
}

const TPixelFormat kAllFormats[] = {TPixelFormat::pf1bit,  TPixelFormat::pf4bit,
                                    TPixelFormat::pf8bit,  TPixelFormat::pf24bit,
                                    TPixelFormat::pf32bit, TPixelFormat::pfDevice};

// The result becomes part of a test name, which googletest wants unique and made of letters,
// digits and underscores. The device format also has 32 bits per pixel, so by its bit count alone
// it would clash with "32bit".
std::string FormatName(TPixelFormat pf) {
  return pf == TPixelFormat::pfDevice ? "device" : std::to_string(BitsPerPixel(pf)) + "bit";
}

class LosslessRoundTrip : public testing::TestWithParam<std::tuple<std::string, TPixelFormat>> {};

TEST_P(LosslessRoundTrip, KeepsEveryPixel) {
  const auto& [format, pf] = GetParam();
  // These widths leave rows that end off a byte or a 4-byte boundary. At 4 bits, 7 pixels fill
  // three and a half bytes; at 1 bit, 33 pixels need 5 bytes, which BMP pads to 8; at 24 bits, 7
  // pixels need 21 bytes, padded to 24.
  for (int w : {1, 7, 33}) {
    const TBitmap src = RandomBitmap(pf, w, 5, uint32_t(w));
    const TBitmap back = format == "bmp" ? DecodeBmp(EncodeBmp(src)) : DecodePng(EncodePng(src));
    ExpectSameColours(src, back);
    if (IsIndexed(pf)) {
      EXPECT_EQ(back.PixelFormat(), pf);
      EXPECT_EQ(back.Palette(), src.Palette());
    } else {
      // 24 bits stay 24; 32-bit and device bitmaps are 32-bit BMPs, and RGB in PNG.
      EXPECT_EQ(back.PixelFormat(), format == "bmp" && BitsPerPixel(pf) == 32
                                        ? TPixelFormat::pf32bit
                                        : TPixelFormat::pf24bit);
    }
    // Equality of the whole bitmap is asked only of 1, 4, 8 and 24-bit BMPs; the other cases rest
    // on the colour, format and palette checks above.
    if (format == "bmp" && pf != TPixelFormat::pfDevice && pf != TPixelFormat::pf32bit) {
      EXPECT_EQ(back, src);
    }
  }
}

// Two file formats times six pixel formats give 12 tests, with names such as bmp_1bit and
// png_device.
INSTANTIATE_TEST_SUITE_P(Formats, LosslessRoundTrip,
                         testing::Combine(testing::Values("bmp", "png"),
                                          testing::ValuesIn(kAllFormats)),
                         [](const auto& row) {
                           return std::get<0>(row.param) + "_" + FormatName(std::get<1>(row.param));
                         });

// Three entries where 8 bits allow 256: comparing whole bitmaps also shows that the palette is not
// padded on the way. Index 2 is the last valid one.
TEST(Bmp, ShortPaletteIsKeptAndEmptyPaletteWritesBlack) {
  TBitmap b(3, 2, TPixelFormat::pf8bit);
  b.Palette() = {TRGBQuad{1, 2, 3, 0}, TRGBQuad{4, 5, 6, 0}, TRGBQuad{7, 8, 9, 0}};
  b.SetValue(2, 1, 2);
  EXPECT_EQ(DecodeBmp(EncodeBmp(b)), b);
  TBitmap bare(2, 2, TPixelFormat::pf4bit);
  const TBitmap back = DecodeBmp(EncodeBmp(bare));
  EXPECT_EQ(back.ColorAt(1, 1), MakeColor(0, 0, 0));
}

// The standard luminance and chrominance tables, which quality q scales by
// (q < 50 ? 5000 / q : 200 - 2q) percent.
constexpr int kBaseTables[2][64] = {
    {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
     14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
     18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
     49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99},
    {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
     99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}};

struct TJpegMarkers {
  std::vector<int> sofTypes;
  int components = 0;
  std::vector<std::vector<int>> tables;  // in zig-zag order, by table id
};

// Walks the segments that follow the two-byte start marker. It stops at the scan header (0xDA),
// since the entropy-coded data after it is not laid out in segments with lengths.
TJpegMarkers ScanMarkers(const std::vector<uint8_t>& d) {
  TJpegMarkers m;
  size_t p = 2;
  while (p + 4 <= d.size() && d[p] == 0xFF) {
    const int marker = d[p + 1];
    const size_t len = size_t(d[p + 2] << 8 | d[p + 3]);
    if (marker == 0xDA) break;
    // 0xC4, 0xC8 and 0xCC lie within the range of the frame headers but are not frame headers
    // themselves.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      m.sofTypes.push_back(marker);
      // The component count follows the marker (2 bytes), length (2), precision (1), height (2)
      // and width (2), hence offset 9.
      m.components = d[p + 9];
    }
    // One segment may hold several tables, each an id byte and 64 values. A length of 132 is 2 + 2
    // × 65, so q takes p + 4 and p + 69 and then stops.
    if (marker == 0xDB)
      for (size_t q = p + 4; q + 65 <= p + 2 + len; q += 65) {
        EXPECT_EQ(d[q] >> 4, 0) << "8-bit tables expected";
        // Only grows, so tables may arrive in any order or in separate segments; an id that is
        // skipped leaves an empty table.
        m.tables.resize(std::max<size_t>(m.tables.size(), size_t(d[q] & 15) + 1));
        m.tables[d[q] & 15].assign(d.begin() + std::ptrdiff_t(q) + 1,
                                   d.begin() + std::ptrdiff_t(q) + 65);
      }
    // The length counts its own two bytes but not the two of the marker.
    p += 2 + len;
  }
  return m;
}

class JpegOutput : public testing::TestWithParam<TPixelFormat> {};

TEST_P(JpegOutput, IsBaselineColourAtQuality90) {
  const TBitmap src = RandomBitmap(GetParam(), 40, 24, 3);
  const std::vector<uint8_t> jpg = EncodeJpeg(src);
  const TJpegMarkers m = ScanMarkers(jpg);
  // Comparing the whole list demands exactly one frame header as well as its baseline type.
  EXPECT_EQ(m.sofTypes, std::vector<int>{0xC0});
  EXPECT_EQ(m.components, 3);
  ASSERT_EQ(m.tables.size(), 2u);
  // Quality 90 scales the standard tables to 20 %, rounded, at least 1; the file
  // lists them in zig-zag order.
  static constexpr int kZigZag[64] = {
      0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
      41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
      30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  // Luminance entry 2 is natural position 8, base value 12: (12 × 20 + 50) / 100 = 2. A base value
  // of 99 gives 2030 / 100 = 20.
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < 64; ++i)
      EXPECT_EQ(m.tables[size_t(t)][size_t(i)],
                std::max(1, (kBaseTables[t][kZigZag[i]] * 20 + 50) / 100))
          << "table " << t << " entry " << i;
  const TBitmap back = DecodeJpeg(jpg);
  EXPECT_EQ(back.Width(), 40);
  EXPECT_EQ(back.Height(), 24);
  EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
}

INSTANTIATE_TEST_SUITE_P(Formats, JpegOutput, testing::ValuesIn(kAllFormats),
                         [](const auto& row) { return FormatName(row.param); });

// A flat picture has no detail for the transform to lose, and 32 × 16 fills its blocks without
// edge padding, so only small rounding differences remain.
TEST(Jpeg, FlatColourSurvivesClosely) {
  TBitmap src(32, 16, TPixelFormat::pf24bit);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) src.SetValue(x, y, MakeColor(200, 30, 90));
  ExpectSameColours(src, DecodeJpeg(EncodeJpeg(src)), 3);
}

TEST(Gif, HoldsExactlyTheEightBitConversion) {
  // A noisy picture of far more than 256 colours.
  const TBitmap src = RandomBitmap(TPixelFormat::pf24bit, 50, 40, 9);
  TNkDIB dib(src);
  // The conversion must come before the bitmap is read below, as its result is the expected
  // picture.
  dib.SetPixelFormat(TNkPixelFormat::nkPf8Bit);
  const TBitmap& want = dib.Bitmap();
  const TBitmap back = DecodeGif(EncodeGif(src));
  ASSERT_EQ(back.PixelFormat(), TPixelFormat::pf8bit);
  // A GIF colour table has a power-of-two length, so 200 colours would come back as 256 entries;
  // the loop below wants the surplus to be zero.
  ASSERT_GE(back.Palette().size(), want.Palette().size());
  ASSERT_LE(back.Palette().size(), 256u);
  for (size_t i = 0; i < back.Palette().size(); ++i)
    EXPECT_EQ(back.Palette()[i], i < want.Palette().size() ? want.Palette()[i] : TRGBQuad{});
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) ASSERT_EQ(back.GetValue(x, y), want.GetValue(x, y));
}

TEST(Gif, PaletteImagesKeepTheirIndexes) {
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
    const TBitmap src = RandomBitmap(pf, 17, 9, 4);
    const TBitmap back = DecodeGif(EncodeGif(src));
    ExpectSameColours(src, back);
    // Colours and palette order together pin the indexes, unless two entries share a colour.
    // Entries beyond the source palette are not looked at.
    for (size_t i = 0; i < src.Palette().size(); ++i)
      EXPECT_EQ(back.Palette()[i], src.Palette()[i]);
  }
}

}  // namespace
}  // namespace quorv
