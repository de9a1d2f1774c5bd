/*
 * Checks image turning and mirroring against slow loops that move one pixel at a time. Random
 * bitmaps from fixed seeds go through both the routine under test and RefRotate or RefFlip, and
 * the two results must be equal. The pixel routines RotatePixels24 and FlipPixels come first, then
 * RotateImage and FlipImage, which also decide the pixel format that comes back. Small images with
 * known pixels back this up where a format changes or the direction itself is in question.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/imageops/TestImages.h"
#include "imageops/RotateFlip.h"

namespace quorv {
namespace {

using testing::RandomBitmap;
using testing::RandomInt;

// The loops as described: D(i, j) from S, column by column.
TBitmap RefRotate(const TBitmap& s, TRotation dir) {
  // Width and height change places. The palette goes along because the loops move raw values,
  // which at the palette depths are indexes into it.
  TBitmap d(s.Height(), s.Width(), s.PixelFormat());
  d.Palette() = s.Palette();
  const int w2 = d.Width(), h2 = d.Height();
  // For a 3x2 source turned left, D(0, 0) reads S(2, 0), the top right corner. Turned right, D(1,
  // 0) reads S(0, 0), the top left one.
  for (int i = 0; i < w2; ++i)
    for (int j = 0; j < h2; ++j)
      d.SetValue(i, j,
                 dir == TRotation::Left ? s.GetValue(h2 - 1 - j, i) : s.GetValue(j, w2 - 1 - i));
  return d;
}

TBitmap RefFlip(const TBitmap& s, TFlip how) {
  // The copy supplies size, format and palette. The loops must read from s, since half of d
  // already holds mirrored pixels by the time the middle is passed.
  TBitmap d = s;
  const int w = d.Width(), h = d.Height();
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j)
      d.SetValue(i, j,
                 how == TFlip::Vertical ? s.GetValue(i, h - 1 - j) : s.GetValue(w - 1 - i, j));
  return d;
}

TEST(RotatePixels24, MatchesReference) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    const int w = RandomInt(rng, 1, 80), h = RandomInt(rng, 1, 70);
    const TBitmap src = RandomBitmap(w, h, TPixelFormat::pf24bit, rng);
    for (TRotation dir : {TRotation::Left, TRotation::Right}) {
      // The target starts as a default bitmap, so the routine has to give it its size and format.
      TBitmap dst;
      RotatePixels24(src, dst, dir);
      EXPECT_TRUE(dst == RefRotate(src, dir)) << w << "x" << h;
    }
  }
}

// Pins down which way is left without the reference loops, which would hide an error they shared
// with the routine.
TEST(RotatePixels24, CornersMove) {
  TBitmap src(3, 2, TPixelFormat::pf24bit);
  src.SetValue(2, 0, MakeColor(1, 2, 3));  // top right
  src.SetValue(0, 0, MakeColor(4, 5, 6));  // top left
  TBitmap left, right;
  RotatePixels24(src, left, TRotation::Left);
  RotatePixels24(src, right, TRotation::Right);
  EXPECT_EQ(left.Width(), 2);
  EXPECT_EQ(left.Height(), 3);
  EXPECT_EQ(left.ColorAt(0, 0), MakeColor(1, 2, 3));
  EXPECT_EQ(right.ColorAt(1, 0), MakeColor(4, 5, 6));
}

TEST(FlipPixels, MatchesReferenceAtEveryDepth) {
  std::mt19937 rng(13);
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                          TPixelFormat::pf24bit, TPixelFormat::pf32bit})
    for (int round = 0; round < 12; ++round) {
      // Widths that are no multiple of 8 matter at 1 bit: 13 pixels end inside the second byte, so
      // reversing whole bytes would not mirror the row.
      const int w = RandomInt(rng, 1, 41), h = RandomInt(rng, 1, 9);
      const TBitmap src = RandomBitmap(w, h, pf, rng);
      for (TFlip how : {TFlip::Vertical, TFlip::Horizontal}) {
        TBitmap b = src;
        FlipPixels(b, how);
        EXPECT_TRUE(b == RefFlip(src, how)) << BitsPerPixel(pf) << " bits " << w << "x" << h;
        // A flip is its own inverse, so the second one must restore the source exactly.
        FlipPixels(b, how);
        EXPECT_TRUE(b == src);
      }
    }
}

TEST(RotateImage, ComesBackToThePixelFormat) {
  std::mt19937 rng(19);
  const TBitmap colour = RandomBitmap(7, 5, TPixelFormat::pf24bit, rng);
  TBitmap b = colour;
  RotateImage(b, TRotation::Left);
  EXPECT_TRUE(b == RefRotate(colour, TRotation::Left));
  RotateImage(b, TRotation::Right);
  EXPECT_TRUE(b == colour);

  // Black and white with the palette black, white stays exact.
  TBitmap bw = RandomBitmap(13, 6, TPixelFormat::pf1bit, rng);
  bw.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  TBitmap turned = bw;
  RotateImage(turned, TRotation::Right);
  EXPECT_TRUE(turned == RefRotate(bw, TRotation::Right));

  // An 8-bit image of a few colours keeps its depth and its colours.
  TBitmap pal(6, 4, TPixelFormat::pf8bit);
  pal.Palette() = {{0, 0, 200, 0}, {0, 200, 0, 0}, {200, 0, 0, 0}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) pal.SetValue(x, y, uint32_t(x + y) % 3);
  TBitmap p = pal;
  RotateImage(p, TRotation::Left);
  ASSERT_EQ(p.PixelFormat(), TPixelFormat::pf8bit);
  // Colours are compared, not indexes, so the order of the palette is left open. The pixel at (0,
  // 0) comes from (5, 0), the old top right.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.ColorAt(x, y), pal.ColorAt(5 - y, x));

  // A screen grab (device format) comes back as 24 bits.
  TBitmap grab = RandomBitmap(4, 3, TPixelFormat::pfDevice, rng);
  TBitmap g = grab;
  RotateImage(g, TRotation::Right);
  ASSERT_EQ(g.PixelFormat(), TPixelFormat::pf24bit);
  // The 4x3 image becomes 3 wide, so the old top left corner lands at x = 2.
  EXPECT_EQ(g.ColorAt(2, 0), grab.ColorAt(0, 0));
}

TEST(FlipImage, DeviceImagesArriveAs24Bit) {
  std::mt19937 rng(29);
  const TBitmap grab = RandomBitmap(5, 4, TPixelFormat::pfDevice, rng);
  TBitmap b = grab;
  FlipImage(b, TFlip::Horizontal);
  ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.ColorAt(x, y), grab.ColorAt(4 - x, y));
  // A single pixel has nowhere to move, so both operations must leave it as it was.
  TBitmap one = RandomBitmap(1, 1, TPixelFormat::pf24bit, rng);
  TBitmap same = one;
  FlipImage(same, TFlip::Vertical);
  RotateImage(same, TRotation::Left);
  EXPECT_TRUE(same == one);
}

}  // namespace
}  // namespace quorv
