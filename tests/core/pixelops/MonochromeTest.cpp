/*
 * Checks the conversions to grey, to black and white by threshold, and by dithering, at three
 * levels: row kernels, routines on a rectangle of a TNkDIB, and ApplyMonochrome on a whole image.
 * Expected pixels come from plain loops over the brightness formula (77 R + 151 G + 28 B) / 256,
 * or from RefDither, which spreads the error pixel by pixel. RefCommand then builds each
 * whole-image command from the rectangle routines, so the faster path must agree with ones already
 * tested. Rectangles include their right and bottom edges.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/pixelops/Monochrome.h"
#include "core/pixelops/MonochromeKernels.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

using testing::KernelSets;
using testing::RandomBitmap;
using testing::RandomInt;
using testing::Uniform;

// Dithering as described: one accumulator per pixel of the rectangle, all of a
// pixel's error handed on undivided, divided by 8 when the pixel is reached.
void RefDither(TNkDIB& dib, int left, int top, int right, int bottom) {
  // Both edges belong to the rectangle, hence the + 1.
  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<int32_t> acc(size_t(w) * size_t(h), 0);
  const auto at = [&](int x, int y) -> int32_t& { return acc[size_t(y) * size_t(w) + size_t(x)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Green alone serves as the level here, not the weighted brightness. The division truncates
      // towards zero, so -381 / 8 is -47; a shift would give -48 and a different picture.
      const int32_t v = int32_t(GreenOf(dib.GetPixels(left + x, top + y))) + at(x, y) / 8;
      const int32_t level = v >= 128 ? 255 : 0;
      dib.SetPixels(left + x, top + y, MakeColor(uint8_t(level), uint8_t(level), uint8_t(level)));
      // A level of 128 turns white with an error of -127. The pixel to its right receives 3 * -127
      // = -381, so another 128 there becomes 128 - 47 = 81 and turns black.
      const int32_t e = v - level;
      // The shares of 3, 3 and 2 make up the eight eighths of the error. A share that would fall
      // outside the rectangle is dropped, so pixels beyond it have no part in the result.
      if (x + 1 < w) at(x + 1, y) += 3 * e;
      if (y + 1 < h) at(x, y + 1) += 3 * e;
      if (x + 1 < w && y + 1 < h) at(x + 1, y + 1) += 2 * e;
    }
}

TEST(Monochrome, BrightnessOfPrimaries) {
  TBitmap b(5, 1, TPixelFormat::pf24bit);
  const TColorValue colours[] = {MakeColor(255, 0, 0), MakeColor(0, 255, 0), MakeColor(0, 0, 255),
                                 MakeColor(255, 255, 255), MakeColor(0, 0, 0)};
  for (int x = 0; x < 5; ++x) b.SetValue(x, 0, colours[x]);
  TNkDIB dib(b);
  GrayscalePixels(dib, 0, 0, 4, 0);
  // The division drops the fraction: 77 * 255 / 256 is 76.7 and gives 76. The weights add up to
  // 256, so white stays exactly 255.
  const int expected[] = {76, 150, 27, 255, 0};
  for (int x = 0; x < 5; ++x) {
    const uint8_t y = uint8_t(expected[x]);
    EXPECT_EQ(dib.GetPixels(x, 0), MakeColor(y, y, y)) << x;
  }
}

TEST(Monochrome, GreyAndThresholdOverRandomRectangles) {
  std::mt19937 rng(43);
  for (int round = 0; round < 21; ++round) {
    // The last round is large enough for the rows to be split over two threads.
    const bool large = round == 20;
    // The large round leaves a margin of at most 9 pixels on each side, so the rectangle stays
    // large as well.
    const int w = large ? 1300 : RandomInt(rng, 1, 30), h = large ? 900 : RandomInt(rng, 1, 20);
    const TBitmap src = RandomBitmap(w, h, TPixelFormat::pf24bit, rng);
    const int l = RandomInt(rng, 0, large ? 9 : w - 1), t = RandomInt(rng, 0, large ? 9 : h - 1);
    const int r = large ? w - 1 - RandomInt(rng, 0, 9) : RandomInt(rng, l, w - 1);
    const int b = large ? h - 1 - RandomInt(rng, 0, 9) : RandomInt(rng, t, h - 1);
    const int threshold = RandomInt(rng, 0, 255);
    TNkDIB grey(src), split(src);
    GrayscalePixels(grey, l, t, r, b);
    ThresholdPixels(split, l, t, r, b, threshold);
    // Wrong pixels are counted and checked once per round, which spares over a million separate
    // expectations in the large one.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColorValue c = src.ColorAt(x, y);
        const bool inside = x >= l && x <= r && y >= t && y <= b;
        const int yv = (77 * RedOf(c) + 151 * GreenOf(c) + 28 * BlueOf(c)) / 256;
        // A brightness equal to the threshold goes black; only a greater one goes white.
        const uint8_t g = uint8_t(yv), s = yv > threshold ? 255 : 0;
        // Outside the rectangle the original colour must still be there.
        wrong += grey.GetPixels(x, y) != (inside ? MakeColor(g, g, g) : c);
        wrong += split.GetPixels(x, y) != (inside ? MakeColor(s, s, s) : c);
      }
    EXPECT_EQ(wrong, 0) << w << "x" << h << " rect " << l << "," << t << "-" << r << "," << b;
  }
}

// The rows of every kernel set against the formula, on random bytes (the fourth
// byte of a 4-byte pixel is noise to be ignored), at widths around the vector
// loops' groups of 8 and thresholds at the ends of the range.
TEST(Monochrome, RowsMatchTheFormulaInEveryKernelSet) {
  std::mt19937 rng(41);
  for (int round = 0; round < 60; ++round) {
    // The first rounds step through every width from 1 to 20, which covers each possible remainder
    // after the groups of 8.
    const int w = round < 20 ? round + 1 : RandomInt(rng, 1, 200);
    const size_t step = round % 2 == 0 ? 3 : 4;
    std::vector<uint8_t> in(size_t(w) * step);
    for (uint8_t& b : in) b = uint8_t(rng());
    // -1 turns every pixel white and 255 none, as brightness runs from 0 to 255. kGrey is not a
    // threshold but asks for the grey level itself.
    const int thresholds[] = {mono::kGrey, -1, 0, 254, 255, RandomInt(rng, 0, 255)};
    for (TKernelSet set : KernelSets())
      for (int threshold : thresholds) {
        // The bits start as 0xAA while the expected ones start at zero, so SplitRow must write
        // whole bytes. At a width of 11 that includes clearing the five spare bits of the second
        // byte.
        std::vector<uint8_t> level(size_t(w) * 3), inPlace = in, bits((size_t(w) + 7) / 8, 0xAA);
        std::vector<uint8_t> wantLevel(level.size()), wantBits(bits.size(), 0);
        for (int x = 0; x < w; ++x) {
          // The bytes of a pixel run blue, green, red, so p[2] takes the red weight.
          const uint8_t* p = &in[size_t(x) * step];
          const int y = (77 * p[2] + 151 * p[1] + 28 * p[0]) / 256;
          const int v = threshold == mono::kGrey ? y : (y > threshold ? 255 : 0);
          for (int c = 0; c < 3; ++c) wantLevel[size_t(x) * 3 + size_t(c)] = uint8_t(v);
          // The leftmost pixel is the highest bit: x = 9 sets 0x40 in the second byte.
          if (y > threshold) wantBits[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        }
        const std::string what = std::string(set == TKernelSet::Avx2 ? "avx2 " : "portable ") +
                                 std::to_string(w) + " x " + std::to_string(step) + " bytes, " +
                                 std::to_string(threshold);
        mono::LevelRow(set, in.data(), step, level.data(), w, threshold);
        EXPECT_EQ(level, wantLevel) << what;
        // Only a 3-byte source has the layout of the output, so only there can a row be written
        // over itself.
        if (step == 3) {
          mono::LevelRow(set, inPlace.data(), 3, inPlace.data(), w, threshold);
          EXPECT_EQ(inPlace, wantLevel) << what << " in place";
        }
        if (threshold != mono::kGrey) {
          mono::SplitRow(set, in.data(), step, bits.data(), w, threshold);
          EXPECT_EQ(bits, wantBits) << what;
        }
      }
  }
}

TEST(Monochrome, DitherMatchesReference) {
  std::mt19937 rng(47);
  for (int round = 0; round < 30; ++round) {
    const int w = RandomInt(rng, 1, 40), h = RandomInt(rng, 1, 25);
    const TBitmap src = RandomBitmap(w, h, TPixelFormat::pf24bit, rng);
    const int l = RandomInt(rng, 0, w - 1), t = RandomInt(rng, 0, h - 1);
    // Every third round reaches the image's right and bottom edges, where error has no neighbour
    // to go to.
    const int r = round % 3 ? RandomInt(rng, l, w - 1) : w - 1,
              b = round % 3 ? RandomInt(rng, t, h - 1) : h - 1;
    TNkDIB fast(src), ref(src);
    DitherPixels(fast, l, t, r, b);
    RefDither(ref, l, t, r, b);
    EXPECT_TRUE(fast.Bitmap() == ref.Bitmap()) << w << "x" << h << " round " << round;
  }
}

TEST(Monochrome, DitherCases) {
  struct Case {
    TColorValue colour;
    TColorValue topLeft;
    bool uniform;  // every pixel takes the top-left value
  };
  // Pure red has no green, so dithering makes it black throughout although its brightness is 76.
  // Full green leaves no error and stays white. Half green starts white, and its later pixels need
  // only be black or white.
  for (const Case& c :
       {Case{MakeColor(0, 128, 0), 0xFFFFFF, false}, Case{MakeColor(255, 0, 0), 0, true},
        Case{MakeColor(0, 255, 0), 0xFFFFFF, true}}) {
    TNkDIB dib(Uniform(9, 7, c.colour));
    DitherPixels(dib, 0, 0, 8, 6);
    EXPECT_EQ(dib.GetPixels(0, 0), c.topLeft);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        const uint32_t v = dib.GetPixels(x, y);
        EXPECT_TRUE(v == 0 || v == 0xFFFFFF);
        if (c.uniform) {
          EXPECT_EQ(v, c.topLeft);
        }
      }
  }
}

TEST(Monochrome, RoutinesRefuseWhatTheyCannotDo) {
  TNkDIB pal(TBitmap(3, 3, TPixelFormat::pf8bit));
  // Palette images are refused.
  EXPECT_THROW(GrayscalePixels(pal, 0, 0, 2, 2), std::invalid_argument);
  TNkDIB dib(Uniform(3, 3, 0));
  // The right edge 3 is one past the last column of a 3-pixel image; edges are inclusive, so 2 is
  // the largest allowed.
  EXPECT_THROW(DitherPixels(dib, 0, 0, 3, 2), std::out_of_range);
  EXPECT_NO_THROW(ThresholdPixels(dib, 2, 0, 1, 2, 10));  // empty: nothing
}

// Commands on whole images.

TBitmap Greys(std::initializer_list<int> values) {
  // One row, with one grey pixel for each value.
  TBitmap b(int(values.size()), 1, TPixelFormat::pf24bit);
  int x = 0;
  for (int v : values) b.SetValue(x++, 0, MakeColor(uint8_t(v), uint8_t(v), uint8_t(v)));
  return b;
}

// The raw values of the first row, which in a 1-bit image are palette indexes.
std::vector<uint32_t> Values(const TBitmap& b) {
  std::vector<uint32_t> v;
  for (int x = 0; x < b.Width(); ++x) v.push_back(b.GetValue(x, 0));
  return v;
}

TEST(ApplyMonochrome, SplitsEndAsBlackAndWhite) {
  struct Case {
    TMonoCommand command;
    TBitmap image;
    std::vector<uint32_t> indexes;
  };
  TBitmap nearWhite(2, 1, TPixelFormat::pf24bit);
  // Brightness here is 65252 / 256 = 254 after truncation, and Simple must make it black: only
  // full white stays white. The second pixel is never set and counts on a new bitmap being white.
  nearWhite.SetValue(0, 0, MakeColor(255, 255, 254));
  const Case cases[] = {
      {TMonoCommand::OcrDark, Greys({220, 221, 0}), {0, 1, 0}},
      {TMonoCommand::OcrNormal, Greys({190, 191}), {0, 1}},
      {TMonoCommand::OcrLite, Greys({170, 171}), {0, 1}},
      {TMonoCommand::Simple, nearWhite, {0, 1}},
      {TMonoCommand::Dither, Greys({128, 0, 255}), {1, 0, 1}},
  };
  for (const Case& c : cases) {
    TBitmap b = c.image;
    ApplyMonochrome(b, c.command);
    ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf1bit);
    // The order is part of the result: index 0 is black and 1 is white, as the expected indexes
    // assume.
    const std::vector<TRGBQuad> bw = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    EXPECT_EQ(b.Palette(), bw);
    EXPECT_EQ(Values(b), c.indexes) << int(c.command);
  }
}

TEST(ApplyMonochrome, GreyKeepsTheDepth) {
  std::mt19937 rng(53);
  const TBitmap colour = RandomBitmap(6, 3, TPixelFormat::pf24bit, rng);
  TBitmap b = colour;
  ApplyMonochrome(b, TMonoCommand::Grayscale);
  ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  const TColorValue c = colour.ColorAt(4, 2);
  const uint8_t y = uint8_t(Brightness(RedOf(c), GreenOf(c), BlueOf(c)));
  EXPECT_EQ(b.ColorAt(4, 2), MakeColor(y, y, y));

  TBitmap pal(4, 2, TPixelFormat::pf4bit);
  // The entries hold blue first, so a 255 in third place is red. Its grey of 76, and the 150 of
  // green, are the same as for 24-bit pixels.
  pal.Palette() = {{0, 0, 255, 0}, {0, 255, 0, 0}};  // red, green
  pal.SetValue(1, 0, 1);
  ApplyMonochrome(pal, TMonoCommand::Grayscale);
  ASSERT_EQ(pal.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(pal.ColorAt(0, 0), MakeColor(76, 76, 76));
  EXPECT_EQ(pal.ColorAt(1, 0), MakeColor(150, 150, 150));

  TBitmap bw = RandomBitmap(11, 3, TPixelFormat::pf1bit, rng);
  // Black and white have brightness 0 and 255 and map to themselves, so this image must come back
  // unchanged.
  bw.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  TBitmap same = bw;
  ApplyMonochrome(same, TMonoCommand::Grayscale);
  EXPECT_TRUE(same == bw);
}

// The whole-image commands as the pixel routines give them: a 24-bit copy changed
// in place, then the split and the dithering turned into 1 bit.
TBitmap RefCommand(const TBitmap& image, TMonoCommand command, int threshold) {
  TNkDIB dib(image);
  const int r = dib.Width() - 1, b = dib.Height() - 1;
  if (command == TMonoCommand::Grayscale) {
    GrayscalePixels(dib, 0, 0, r, b);
  } else if (command == TMonoCommand::Dither) {
    DitherPixels(dib, 0, 0, r, b);
    // The dithering has left only black and white, so the turn to 1 bit has no shades left to
    // decide on. The same holds for the threshold branch.
    dib.SetPixelFormat(TNkPixelFormat::nkPfHalftoneBW);
  } else {
    ThresholdPixels(dib, 0, 0, r, b, threshold);
    dib.SetPixelFormat(TNkPixelFormat::nkPf1Bit);
  }
  return dib.Bitmap();
}

TEST(ApplyMonochrome, DirectColourMatchesThePixelRoutines) {
  struct Case {
    TMonoCommand command;
    int threshold;
  };
  // The 0 beside Grayscale and Dither is a filler, as RefCommand reads the threshold only in its
  // last branch.
  const Case cases[] = {{TMonoCommand::Grayscale, 0},
                        {TMonoCommand::Dither, 0},
                        {TMonoCommand::OcrDark, 220},
                        {TMonoCommand::OcrNormal, 190},
                        {TMonoCommand::OcrLite, 170}};
  std::mt19937 rng(59);
  for (int round = 0; round < 16; ++round) {
    // The last rounds are large enough for the rows to be split over two threads.
    const bool large = round >= 14;
    const int w = large ? 1100 + round : RandomInt(rng, 1, 37);
    const int h = large ? 1000 : RandomInt(rng, 1, 9);
    // The reference is compared for all three formats, so the extra byte of the 32-bit ones must
    // not influence the result.
    for (TPixelFormat pf : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
      TBitmap src = RandomBitmap(w, h, pf, rng);
      if (round % 4 == 1) {  // mostly near the thresholds
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            // This range spans the thresholds 170, 190 and 220. One extra step of green adds only
            // 151/256, so the brightness still truncates to v: grey 190 with green 191 stays black
            // under OcrNormal, while dithering does see the 191.
            const uint8_t v = uint8_t(RandomInt(rng, 165, 225));
            src.SetValue(x, y, MakeColor(v, uint8_t(v + RandomInt(rng, 0, 1)), v));
          }
      }
      for (const Case& c : cases) {
        TBitmap fast = src;
        ApplyMonochrome(fast, c.command);
        EXPECT_TRUE(fast == RefCommand(src, c.command, c.threshold))
            << w << "x" << h << " format " << int(pf) << " command " << int(c.command);
      }
    }
  }
}

TEST(ApplyMonochrome, CaptionsChooseTheCommand) {
  EXPECT_EQ(MonoCommandForCaption("グレースケール(&G)"), TMonoCommand::Grayscale);
  EXPECT_EQ(MonoCommandForCaption("ディザリング(&Z)"), TMonoCommand::Dither);
  EXPECT_EQ(MonoCommandForCaption("単純2値化(&B)"), TMonoCommand::Simple);
  EXPECT_EQ(MonoCommandForCaption("濃いめ(&D)"), TMonoCommand::OcrDark);
  EXPECT_EQ(MonoCommandForCaption("中間(&M)"), TMonoCommand::OcrNormal);
  EXPECT_EQ(MonoCommandForCaption("薄め(&L)"), TMonoCommand::OcrLite);
  // The shortcut in brackets is part of the match: without "(&L)" the caption names no command.
  EXPECT_EQ(MonoCommandForCaption("薄め"), std::nullopt);
}

}  // namespace
}  // namespace quorv
