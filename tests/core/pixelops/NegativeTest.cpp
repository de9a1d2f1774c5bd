/*
 * Checks that negation flips all 24 colour bits of a pixel, so that each channel value v becomes
 * 255 - v. In 24-bit images the pixels change, palette images keep their indexes and have their
 * palette entries changed instead, and device images come back as 24-bit.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/pixelops/Negative.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

using testing::RandomBitmap;

TEST(Negative, ComplementsColours) {
  TBitmap b(3, 2, TPixelFormat::pf24bit);
  b.SetValue(0, 0, MakeColor(10, 200, 255));
  b.SetValue(1, 0, 0);
  NegateImage(b);
  EXPECT_EQ(b.ColorAt(0, 0), MakeColor(245, 55, 0));
  EXPECT_EQ(b.ColorAt(1, 0), 0xFFFFFFu);
  // Never set above, so it started with the white of a new bitmap.
  EXPECT_EQ(b.ColorAt(2, 1), 0u);

  TBitmap one(1, 1, TPixelFormat::pf24bit);
  NegateImage(one);
  EXPECT_EQ(one.ColorAt(0, 0), 0u);
}

TEST(Negative, TwiceGivesTheImageBack) {
  std::mt19937 rng(59);
  const TBitmap src = RandomBitmap(17, 5, TPixelFormat::pf24bit, rng);
  TBitmap b = src;
  NegateImage(b);
  NegateImage(b);
  EXPECT_TRUE(b == src);
}

TEST(Negative, RectangleOnly) {
  std::mt19937 rng(61);
  const TBitmap src = RandomBitmap(6, 5, TPixelFormat::pf24bit, rng);
  TNkDIB dib(src);
  NegatePixels(dib, 1, 2, 3, 2);
  // Both corners are inclusive: the call above covers columns 1 to 3 of row 2. Here left 3 lies
  // beyond right 2, and swapping them would wrongly flip columns 2 and 3.
  NegatePixels(dib, 3, 0, 2, 4);  // empty
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = y == 2 && x >= 1 && x <= 3;
      EXPECT_EQ(dib.GetPixels(x, y), inside ? src.ColorAt(x, y) ^ 0xFFFFFFu : src.ColorAt(x, y));
    }
}

TEST(Negative, PaletteImagesComplementTheirPalette) {
  std::mt19937 rng(67);
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
    const TBitmap src = RandomBitmap(9, 4, pf, rng);
    TBitmap b = src;
    NegateImage(b);
    ASSERT_EQ(b.PixelFormat(), pf);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 9; ++x) {
        // Equal indexes with complemented colours show that only the palette changed.
        EXPECT_EQ(b.GetValue(x, y), src.GetValue(x, y));
        EXPECT_EQ(b.ColorAt(x, y), src.ColorAt(x, y) ^ 0xFFFFFFu);
      }
  }
}

TEST(Negative, DeviceImagesArriveAs24Bit) {
  std::mt19937 rng(71);
  const TBitmap grab = RandomBitmap(3, 3, TPixelFormat::pfDevice, rng);
  TBitmap b = grab;
  NegateImage(b);
  ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(b.ColorAt(1, 2), grab.ColorAt(1, 2) ^ 0xFFFFFFu);
}

}  // namespace
}  // namespace quorv
