/*
 * Checks how TNkDIB converts images between 1, 4, 8 and 24 bits. Many tests build a small source,
 * send it through Convert and compare the format, palette, indexes or colours that come back.
 * Widening must lose nothing, 1 bit follows an exact-white rule, and a reduction to 4 or 8 bits
 * builds its palette from the image. For random images no result is written down;
 * ExpectAdaptivePalette recomputes the rules from the source and the output instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/bitmap/NkDIB.h"

namespace quorv {
namespace {

using enum TNkPixelFormat;

// Despite the name, several colours give a pattern: they are dealt out in turn along the rows,
// pixel x + y * w taking that number modulo the count. The list must not be empty, as the modulo
// would divide by zero.
TBitmap Solid24(int w, int h, std::initializer_list<TColorValue> colours) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  const std::vector<TColorValue> c(colours);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetValue(x, y, c[size_t(x + y * w) % c.size()]);
  return b;
}

// The same seed gives the same image, as the members of a braced list are evaluated from left to
// right. paletteSize must be above 0, because the indexes are taken modulo it.
TBitmap RandomIndexed(TPixelFormat pf, int w, int h, uint32_t seed, size_t paletteSize) {
  std::mt19937 rng(seed);
  TBitmap b(w, h, pf);
  for (size_t i = 0; i < paletteSize; ++i)
    b.Palette().push_back(TRGBQuad{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0});
  // The smaller of this range and the palette size limits the indexes, so each pixel has an entry:
  // 10 entries at 8 bits give indexes 0 to 9.
  const uint32_t values = 1u << BitsPerPixel(pf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetValue(x, y, rng() % std::min<uint32_t>(values, uint32_t(paletteSize)));
  return b;
}

// A failed ASSERT leaves only this helper, at the first difference, and the calling test goes on.
// The sizes come first because the loops read b within the bounds of a.
void ExpectSameColours(const TBitmap& a, const TBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.ColorAt(x, y), b.ColorAt(x, y)) << "at " << x << ", " << y;
}

// Runs the whole path of assigning, converting and reading back. The result goes into an empty
// bitmap, so its format and palette come from the DIB alone.
TBitmap Convert(const TBitmap& src, TNkPixelFormat pf) {
  TNkDIB dib(src);
  dib.SetPixelFormat(pf);
  TBitmap out;
  dib.AssignTo(out);
  return out;
}

// to is the format asked of the DIB, expected that of the bitmap it hands back.
struct LosslessCase {
  TPixelFormat from;
  TNkPixelFormat to;
  TPixelFormat expected;
};

class LosslessConversion : public testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessConversion, KeepsEveryColourAndThePalette) {
  const LosslessCase c = GetParam();
  // The palette is full, with 2, 16 or 256 entries. A width of 37 ends inside a byte at 1 and 4
  // bits, so the last pixels of a row are tested on a partly used byte.
  const TBitmap src = RandomIndexed(c.from, 37, 5, 11, size_t(1) << BitsPerPixel(c.from));
  const TBitmap out = Convert(src, c.to);
  EXPECT_EQ(out.PixelFormat(), c.expected);
  ExpectSameColours(src, out);
  // A wider indexed format keeps the palette as it was and does not fill it up: 1 bit turned into
  // 8 still has 2 entries.
  if (IsIndexed(c.expected)) {
    EXPECT_EQ(out.Palette(), src.Palette());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LosslessConversion,
    testing::Values(LosslessCase{TPixelFormat::pf1bit, nkPf24Bit, TPixelFormat::pf24bit},
                    LosslessCase{TPixelFormat::pf4bit, nkPf24Bit, TPixelFormat::pf24bit},
                    LosslessCase{TPixelFormat::pf8bit, nkPf24Bit, TPixelFormat::pf24bit},
                    LosslessCase{TPixelFormat::pf1bit, nkPf8Bit, TPixelFormat::pf8bit},
                    LosslessCase{TPixelFormat::pf4bit, nkPf8Bit, TPixelFormat::pf8bit},
                    LosslessCase{TPixelFormat::pf1bit, nkPf4Bit, TPixelFormat::pf4bit}));

TEST(NkDIB, ShortPaletteIndexesReadAsBlackWhenExpanded) {
  TBitmap src(3, 1, TPixelFormat::pf8bit);
  src.Palette() = {TRGBQuad{1, 2, 3, 0}};
  // The palette has only entry 0, so index 7 points past its end. Pixel 0 stays at index 0.
  src.SetValue(1, 0, 7);
  const TBitmap out = Convert(src, nkPf24Bit);
  EXPECT_EQ(out.ColorAt(0, 0), MakeColor(3, 2, 1));
  EXPECT_EQ(out.ColorAt(1, 0), MakeColor(0, 0, 0));
}

TEST(NkDIB, AssignTakesDepthAndPaletteAndTurns32BitsInto24) {
  for (TPixelFormat pf : {TPixelFormat::pfDevice, TPixelFormat::pf32bit}) {
    TBitmap src(3, 2, pf);
    src.SetValue(2, 1, MakeColor(10, 20, 30));
    TNkDIB dib(src);
    EXPECT_EQ(dib.PixelFormat(), nkPf24Bit);
    EXPECT_EQ(dib.Bitmap().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(dib.GetPixels(2, 1), MakeColor(10, 20, 30));
    // This pixel was never set and must still carry the white of a new bitmap.
    EXPECT_EQ(dib.GetPixels(0, 0), MakeColor(255, 255, 255));
  }
  const TBitmap pal = RandomIndexed(TPixelFormat::pf4bit, 5, 3, 3, 16);
  TNkDIB dib(pal);
  EXPECT_EQ(dib.PixelFormat(), nkPf4Bit);
  TBitmap back;
  dib.AssignTo(back);
  EXPECT_EQ(back, pal);
}

TEST(NkDIB, PixelAccessUsesIndexesOrColoursAndChecksBounds) {
  TNkDIB dib(Solid24(2, 2, {MakeColor(1, 2, 3)}));
  dib.SetPixels(1, 1, MakeColor(200, 100, 50));
  // The pixel at x = 0 takes bytes 0 to 2, so byte 3 is the blue of x = 1.
  EXPECT_EQ(dib.Bitmap().ScanLine(1)[3], 50);  // blue first in the row
  EXPECT_EQ(dib.GetPixels(1, 1), MakeColor(200, 100, 50));
  EXPECT_THROW(dib.GetPixels(2, 0), std::out_of_range);
  EXPECT_THROW(dib.SetPixels(0, -1, 0), std::out_of_range);
  dib.SetPixelFormat(nkPf8Bit);
  // At 8 bits GetPixels returns a palette index and no longer a colour.
  EXPECT_LT(dib.GetPixels(1, 1), dib.Bitmap().Palette().size());
}

TEST(NkDIB, WritingTheCurrentFormatChangesNothing) {
  const std::pair<TPixelFormat, TNkPixelFormat> same[] = {{TPixelFormat::pf1bit, nkPf1Bit},
                                                          {TPixelFormat::pf4bit, nkPf4Bit},
                                                          {TPixelFormat::pf8bit, nkPf8Bit}};
  for (const auto& [pf, nk] : same) {
    // A palette that the conversions would never build: a red/blue 1-bit image stays so.
    const TBitmap src = RandomIndexed(pf, 9, 4, 5, size_t(1) << BitsPerPixel(pf));
    EXPECT_EQ(Convert(src, nk), src);
  }
  const TBitmap grey = Solid24(4, 4, {MakeColor(1, 2, 3), MakeColor(4, 5, 6)});
  EXPECT_EQ(Convert(grey, nkPf24Bit), grey);
}

TEST(NkDIB, ResizingKeepsFormatAndPalette) {
  TNkDIB dib(RandomIndexed(TPixelFormat::pf8bit, 4, 4, 9, 10));
  // auto makes a copy, so the comparison below is against the palette from before the resizing.
  const auto palette = dib.Bitmap().Palette();
  dib.SetWidth(7);
  dib.SetHeight(2);
  EXPECT_EQ(dib.Width(), 7);
  EXPECT_EQ(dib.Height(), 2);
  EXPECT_EQ(dib.PixelFormat(), nkPf8Bit);
  EXPECT_EQ(dib.Bitmap().Palette(), palette);
}

// One step below 255 in a single channel, red in the second pixel and blue in the fourth, already
// makes a pixel black. nkPfHalftoneBW must give the same result as nkPf1Bit, without any
// dithering.
TEST(NkDIB, ExactWhiteRuleForOneBit) {
  const TBitmap src = Solid24(4, 1,
                              {MakeColor(255, 255, 255), MakeColor(254, 255, 255),
                               MakeColor(0, 0, 0), MakeColor(255, 255, 254)});
  for (TNkPixelFormat pf : {nkPf1Bit, nkPfHalftoneBW}) {
    const TBitmap out = Convert(src, pf);
    ASSERT_EQ(out.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(out.Palette(), (std::vector<TRGBQuad>{{0, 0, 0, 0}, {255, 255, 255, 0}}));
    EXPECT_EQ(out.GetValue(0, 0), 1u);
    EXPECT_EQ(out.GetValue(1, 0), 0u);
    EXPECT_EQ(out.GetValue(2, 0), 0u);
    EXPECT_EQ(out.GetValue(3, 0), 0u);
  }
  // From a palette image the colours decide, not the indexes.
  TBitmap pal(2, 1, TPixelFormat::pf4bit);
  // White has index 0 here but 1 in the result, so indexes copied unchanged would come out
  // reversed.
  pal.Palette() = {TRGBQuad{255, 255, 255, 0}, TRGBQuad{0, 0, 0, 0}};
  pal.SetValue(1, 0, 1);
  const TBitmap out = Convert(pal, nkPf1Bit);
  EXPECT_EQ(out.GetValue(0, 0), 1u);
  EXPECT_EQ(out.GetValue(1, 0), 0u);
}

struct ReductionCase {
  const char* name;
  // These must stay distinct after the low bits are dropped, three of red and blue and two of
  // green, or they would share an entry. (0,0,0) and (8,0,0) just do, as 8 >> 3 is 1.
  std::vector<TColorValue> colours;
};

class FewColours : public testing::TestWithParam<std::tuple<ReductionCase, TNkPixelFormat>> {};

TEST_P(FewColours, KeepTheirColours) {
  const auto& [c, pf] = GetParam();
  // 16 columns are enough for each colour of the largest case to appear in the first row.
  TBitmap src(16, 3, TPixelFormat::pf24bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 16; ++x) src.SetValue(x, y, c.colours[size_t(x + y) % c.colours.size()]);
  const TBitmap out = Convert(src, pf);
  EXPECT_EQ(out.PixelFormat(), pf == nkPf8Bit ? TPixelFormat::pf8bit : TPixelFormat::pf4bit);
  // One entry per colour: none merged and none left over.
  EXPECT_EQ(out.Palette().size(), c.colours.size());
  ExpectSameColours(src, out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FewColours,
    testing::Combine(testing::Values(ReductionCase{"one", {MakeColor(12, 34, 56)}},
                                     ReductionCase{"two", {MakeColor(0, 0, 0), MakeColor(8, 0, 0)}},
                                     ReductionCase{"sixteen",
                                                   [] {
                                                     std::vector<TColorValue> v;
                                                     // Red rises from 3 to 243 in steps of 16 while blue
                                                     // falls from 255 to 135.
                                                     for (int i = 0; i < 16; ++i)
                                                       v.push_back(MakeColor(uint8_t(i * 16 + 3), 7,
                                                                             uint8_t(255 - i * 8)));
                                                     return v;
                                                   }()}),
                     testing::Values(nkPf4Bit, nkPf8Bit)),
    [](const auto& row) {
      // Test names must be unique within the suite, so the depth is appended to the case name.
      return std::string(std::get<0>(row.param).name) +
             (std::get<1>(row.param) == nkPf8Bit ? "_8bit" : "_4bit");
    });

TEST(NkDIB, ColoursDifferingOnlyInDroppedBitsShareOneEntry) {
  // Three pixels of (8,0,0) and one of (15,0,0): one entry, the rounded mean 9.75 -> 10.
  const TBitmap src = Solid24(
      4, 1, {MakeColor(8, 0, 0), MakeColor(8, 0, 0), MakeColor(15, 0, 0), MakeColor(8, 0, 0)});
  // 8 >> 3 and 15 >> 3 are both 1, which makes the two reds one reduced colour.
  for (TNkPixelFormat pf : {nkPf4Bit, nkPf8Bit}) {
    const TBitmap out = Convert(src, pf);
    ASSERT_EQ(out.Palette().size(), 1u);
    EXPECT_EQ(out.Palette()[0], (TRGBQuad{0, 0, 10, 0}));
  }
}

// The straightforward check of the adaptive-palette rules: at most maxEntries
// entries; pixels of one reduced colour share an entry; every entry is the rounded
// count-weighted mean of the source colours of the pixels that use it.
void ExpectAdaptivePalette(const TBitmap& src, const TBitmap& out, size_t maxEntries,
                           bool reducedColoursShare) {
  ASSERT_LE(out.Palette().size(), maxEntries);
  ASSERT_FALSE(out.Palette().empty());
  // Remembers for each reduced colour the entry that its first pixel used.
  std::map<uint32_t, uint32_t> entryOfReduced;
  // Holds the sums of red, green and blue and the pixel count for each entry, in that order.
  std::vector<std::array<uint64_t, 4>> acc(out.Palette().size());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const TColorValue c = src.ColorAt(x, y);
      const uint32_t i = out.GetValue(x, y);
      ASSERT_LT(i, out.Palette().size());
      acc[i][0] += RedOf(c), acc[i][1] += GreenOf(c), acc[i][2] += BlueOf(c), acc[i][3] += 1;
      if (reducedColoursShare) {
        // Packs 5 bits of red, 6 of green and 5 of blue: (8, 0, 0) becomes 1 << 11 = 2048.
        const uint32_t reduced = (RedOf(c) >> 3) << 11 | (GreenOf(c) >> 2) << 5 | BlueOf(c) >> 3;
        // emplace leaves an existing pair alone and returns it, so it->second is the entry of the
        // first pixel with this colour.
        const auto [it, fresh] = entryOfReduced.emplace(reduced, i);
        ASSERT_EQ(it->second, i) << "reduced colour " << reduced << " has two entries";
      }
    }
  for (size_t i = 0; i < acc.size(); ++i) {
    // An entry that no pixel uses has no mean, and computing one would divide by zero. Such
    // entries are allowed.
    if (acc[i][3] == 0) continue;
    const auto mean = [&](int ch) {
      return uint8_t(std::lround(double(acc[i][size_t(ch)]) / double(acc[i][3])));
    };
    // Channel 2 comes first because a TRGBQuad starts with blue.
    EXPECT_EQ(out.Palette()[i], (TRGBQuad{mean(2), mean(1), mean(0), 0})) << "entry " << i;
  }
}

class RandomImages : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomImages, AdaptivePaletteEntriesAreRoundedMeansOfTheirPixels) {
  std::mt19937 rng(GetParam());
  // Alternate between noise (thousands of reduced colours) and a few clusters.
  const int spread = GetParam() % 2 ? 256 : 24;
  TBitmap src(61, 47, TPixelFormat::pf24bit);
  std::vector<TColorValue> centres;
  for (int i = 0; i < 40; ++i) centres.push_back(rng());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const TColorValue c = centres[rng() % centres.size()];
      // With a spread of 24 a channel moves by -12 to +11; the clamp keeps it from wrapping around
      // at 0 and 255.
      const auto jitter = [&](uint8_t v) {
        return uint8_t(std::clamp(int(v) + int(rng() % spread) - spread / 2, 0, 255));
      };
      src.SetValue(x, y,
                   spread == 256
                       ? TColorValue(rng() & 0xFFFFFF)
                       : MakeColor(jitter(RedOf(c)), jitter(GreenOf(c)), jitter(BlueOf(c))));
    }
  ExpectAdaptivePalette(src, Convert(src, nkPf8Bit), 256, true);
  ExpectAdaptivePalette(src, Convert(src, nkPf4Bit), 16, true);
  // 8 -> 4 bits: means over the 8-bit image's colours, weighted by pixel counts.
  const TBitmap eight = Convert(src, nkPf8Bit);
  // Sharing is not demanded here: with an indexed source, two palette colours that agree in their
  // reduced bits may get different entries.
  ExpectAdaptivePalette(eight, Convert(eight, nkPf4Bit), 16, false);
}

// The end is excluded, so seeds 1 to 8 run: four of noise and four of clusters.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomImages, testing::Range(1u, 9u));

TEST(NkDIB, EightToFourRemapsThroughTheUsedEntriesOnly) {
  // 20 palette entries, only 3 used: the result keeps exactly those 3 colours.
  TBitmap src = RandomIndexed(TPixelFormat::pf8bit, 6, 6, 21, 20);
  // Uses the indexes 5, 11 and 17. The last does not fit into 4 bits, so the pixels have to be
  // renumbered.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) src.SetValue(x, y, uint32_t(5 + (x + y) % 3 * 6));
  const TBitmap out = Convert(src, nkPf4Bit);
  EXPECT_EQ(out.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(out.Palette().size(), 3u);
  ExpectSameColours(src, out);
}

TEST(NkDIB, TrueColorPaletteLeavesPixelsAlone) {
  const TBitmap src =
      Solid24(8, 8, {MakeColor(1, 2, 3), MakeColor(200, 0, 0), MakeColor(0, 0, 200)});
  TNkDIB dib(src);
  dib.CreateTrueColorPalette();
  EXPECT_EQ(dib.PixelFormat(), nkPf24Bit);
  // The palette lists the three colours of the image although its 24-bit pixels do not refer to
  // it.
  EXPECT_EQ(dib.Bitmap().Palette().size(), 3u);
  ExpectSameColours(src, dib.Bitmap());
}

}  // namespace
}  // namespace quorv
