/*
 * Checks rotating and flipping of bitmaps against slow pixel-by-pixel references. Random images go
 * through RotatePixelsWith and FlipPixelsWith in every kernel set this processor runs, and each
 * result must equal what RefRotate or RefFlip gives. RotateImage and FlipImage are then tested for
 * the pixel format they leave behind. The generators have fixed seeds, so a failure can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/pixelops/RotateFlip.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

using testing::KernelSets;
using testing::RandomBitmap;
using testing::RandomInt;

// Labels a failed comparison, for example "avx2 24 bits 8x64"; a set other than Avx2 is shown as
// portable.
std::string Name(TKernelSet set, TPixelFormat pf, int w, int h) {
  return std::string(set == TKernelSet::Avx2 ? "avx2 " : "portable ") +
         std::to_string(BitsPerPixel(pf)) + " bits " + std::to_string(w) + "x" + std::to_string(h);
}

// The loops as described: D(i, j) from S, column by column. Direct colour comes
// out as 24 bits.
TBitmap RefRotate(const TBitmap& s, TRotation dir) {
  // Palette images keep their format, because their pixels are indices that mean nothing without
  // the copied palette.
  const bool direct = !IsIndexed(s.PixelFormat());
  TBitmap d(s.Height(), s.Width(), direct ? TPixelFormat::pf24bit : s.PixelFormat());
  d.Palette() = s.Palette();
  // These are the turned sizes, so h2 - 1 is the last source column. Turning left, D(0, 0) comes
  // from S(h2 - 1, 0), the top right corner; turning right, D(w2 - 1, 0) comes from S(0, 0).
  const int w2 = d.Width(), h2 = d.Height();
  for (int i = 0; i < w2; ++i)
    for (int j = 0; j < h2; ++j)
      d.SetValue(i, j,
                 dir == TRotation::Left ? s.GetValue(h2 - 1 - j, i) : s.GetValue(j, w2 - 1 - i));
  return d;
}

TBitmap RefFlip(const TBitmap& s, TFlip how) {
  // The copy supplies size, format and palette; pixels are read from s, since d is overwritten on
  // the way.
  TBitmap d = s;
  const int w = d.Width(), h = d.Height();
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j)
      d.SetValue(i, j,
                 how == TFlip::Vertical ? s.GetValue(i, h - 1 - j) : s.GetValue(w - 1 - i, j));
  return d;
}

// Sizes around the vector loop's 8 x 8 blocks and 64 x 64 tiles; 32-bit pixels
// carry noise in their fourth byte, which is dropped.
TEST(RotatePixels, MatchesReferenceInEveryKernelSet) {
  std::mt19937 rng(11);
  for (TPixelFormat pf : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice})
    for (int round = 0; round < 30; ++round) {
      // The first three rounds are 8x64, 16x65 and 24x66: whole blocks across, with a height that
      // fills a tile exactly or runs 1 or 2 rows past it.
      const int w = round < 3 ? 8 * (round + 1) : RandomInt(rng, 1, 150);
      const int h = round < 3 ? 64 + round : RandomInt(rng, 1, 140);
      TBitmap src = RandomBitmap(w, h, pf, rng);
      if (pf != TPixelFormat::pf24bit)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) src.ScanLine(y)[x * 4 + 3] = uint8_t(rng());
      for (TKernelSet set : KernelSets())
        for (TRotation dir : {TRotation::Left, TRotation::Right}) {
          // dst starts empty, so the call itself has to give it the swapped size and the 24-bit
          // format.
          TBitmap dst;
          RotatePixelsWith(set, src, dst, dir);
          EXPECT_TRUE(dst == RefRotate(src, dir)) << Name(set, pf, w, h);
        }
    }
}

TEST(RotatePixels, CornersMove) {
  TBitmap src(3, 2, TPixelFormat::pf24bit);
  src.SetValue(2, 0, MakeColor(1, 2, 3));  // top right
  src.SetValue(0, 0, MakeColor(4, 5, 6));  // top left
  TBitmap left, right;
  RotatePixels(src, left, TRotation::Left);
  RotatePixels(src, right, TRotation::Right);
  EXPECT_EQ(left.Width(), 2);
  EXPECT_EQ(left.Height(), 3);
  EXPECT_EQ(left.ColorAt(0, 0), MakeColor(1, 2, 3));
  EXPECT_EQ(right.ColorAt(1, 0), MakeColor(4, 5, 6));
}

TEST(FlipPixels, MatchesReferenceAtEveryDepth) {
  std::mt19937 rng(13);
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                          TPixelFormat::pf24bit, TPixelFormat::pf32bit})
    for (int round = 0; round < 16; ++round) {
      // Widths 1 to 6 leave the single byte of a 1-bit row partly used, so mirrored bits also have
      // to be shifted into place.
      const int w = round < 6 ? round + 1 : RandomInt(rng, 1, 90), h = RandomInt(rng, 1, 9);
      const TBitmap src = RandomBitmap(w, h, pf, rng);
      for (TKernelSet set : KernelSets())
        for (TFlip how : {TFlip::Vertical, TFlip::Horizontal}) {
          TBitmap b = src;
          FlipPixelsWith(set, b, how);
          EXPECT_TRUE(b == RefFlip(src, how)) << Name(set, pf, w, h);
          // A flip is its own inverse, so the second one has to restore the source exactly.
          FlipPixelsWith(set, b, how);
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
  // Colours are compared rather than indices, so the palette may come back in another order. With
  // the source 6 wide, D(0, 0) is S(5, 0).
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.ColorAt(x, y), pal.ColorAt(5 - y, x));

  // A screen grab (device format) comes back as 24 bits.
  TBitmap grab = RandomBitmap(4, 3, TPixelFormat::pfDevice, rng);
  TBitmap g = grab;
  RotateImage(g, TRotation::Right);
  ASSERT_EQ(g.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_TRUE(g == RefRotate(grab, TRotation::Right));
}

TEST(FlipImage, DeviceImagesArriveAs24Bit) {
  std::mt19937 rng(29);
  const TBitmap grab = RandomBitmap(5, 4, TPixelFormat::pfDevice, rng);
  TBitmap b = grab;
  FlipImage(b, TFlip::Horizontal);
  ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  // RefFlip would keep the device format, so colours are compared one by one; in a row of 5, x = 0
  // takes source column 4.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.ColorAt(x, y), grab.ColorAt(4 - x, y));
  TBitmap one = RandomBitmap(1, 1, TPixelFormat::pf24bit, rng);
  TBitmap same = one;
  FlipImage(same, TFlip::Vertical);
  RotateImage(same, TRotation::Left);
  EXPECT_TRUE(same == one);
}

}  // namespace
}  // namespace quorv
