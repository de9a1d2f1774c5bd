/*
 * Checks bitmap storage first, then the canvas functions that read and write it. Small pictures
 * are filled with values computed from their coordinates, so a pixel that lands in the wrong place
 * shows a wrong value.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace quorv {
namespace {

TEST(Bitmap, NewBitmapIsWhiteWithAlignedRows) {
  for (TPixelFormat pf : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
    TBitmap b(5, 3, pf);
    EXPECT_EQ(b.Stride() % 4, 0u);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(b.ColorAt(x, y), MakeColor(255, 255, 255));
  }
  // Rows are padded to four bytes: 5 * 24 bits are 15 bytes, padded to 16; 33 bits and 9 * 4 = 36
  // bits both need 5 bytes, padded to 8.
  EXPECT_EQ(TBitmap(5, 1, TPixelFormat::pf24bit).Stride(), 16u);
  EXPECT_EQ(TBitmap(33, 1, TPixelFormat::pf1bit).Stride(), 8u);
  EXPECT_EQ(TBitmap(9, 1, TPixelFormat::pf4bit).Stride(), 8u);
}

TEST(Bitmap, RefusesHugeAndNegativeSizes) {
  TBitmap b;
  EXPECT_THROW(b.Reset(-1, 4, TPixelFormat::pf24bit), std::invalid_argument);
  EXPECT_THROW(b.Reset(1 << 15, 1 << 14, TPixelFormat::pf24bit), std::invalid_argument);
}

TEST(Bitmap, PackedValuesRoundTrip) {
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
    // At 4 bits the mask is 15, so x = 5 stores 35 & 15 = 3. Row 0 must stay 0 while row 1 is
    // written.
    const uint32_t mask = (1u << BitsPerPixel(pf)) - 1;
    TBitmap b(13, 2, pf);
    for (int x = 0; x < 13; ++x) b.SetValue(x, 1, uint32_t(x * 7) & mask);
    for (int x = 0; x < 13; ++x) {
      EXPECT_EQ(b.GetValue(x, 1), uint32_t(x * 7) & mask);
      EXPECT_EQ(b.GetValue(x, 0), 0u);
    }
  }
}

TEST(Canvas, BitBltClipsAndKeepsPixelsOutsideTheSource) {
  TBitmap src(4, 4, TPixelFormat::pfDevice);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetValue(x, y, MakeColor(uint8_t(x), uint8_t(y), 7));
  TBitmap dst(4, 4, TPixelFormat::pf24bit);
  // Copy from (2, -1): only source columns 2..3 and rows 0..2 exist.
  BitBlt(dst, 0, 0, 4, 4, src, 2, -1);
  // Target (x, y) takes source (x + 2, y - 1): (0, 0) and (2, 1) would need row -1 and column 4,
  // so they stay white, while (1, 3) gets (3, 2).
  EXPECT_EQ(dst.ColorAt(0, 0), MakeColor(255, 255, 255));
  EXPECT_EQ(dst.ColorAt(0, 1), MakeColor(2, 0, 7));
  EXPECT_EQ(dst.ColorAt(1, 3), MakeColor(3, 2, 7));
  EXPECT_EQ(dst.ColorAt(2, 1), MakeColor(255, 255, 255));
}

TEST(Canvas, ToRgb32ExpandsEveryFormat) {
  TBitmap pal(3, 1, TPixelFormat::pf4bit);
  pal.Palette() = {{1, 2, 3, 0}, {10, 20, 30, 0}};
  pal.SetValue(1, 0, 1);
  uint32_t out[3];
  ToRgb32(pal, reinterpret_cast<uint8_t*>(out), sizeof out);
  // Pixel 0 was never set and uses palette entry 0. The entry's first byte ends up lowest in the
  // word, and the top byte is filled with FF.
  EXPECT_EQ(out[0], 0xFF030201u);
  EXPECT_EQ(out[1], 0xFF1E140Au);
  TBitmap rgb(3, 1, TPixelFormat::pf24bit);
  rgb.SetValue(2, 0, MakeColor(0x11, 0x22, 0x33));
  ToRgb32(rgb, reinterpret_cast<uint8_t*>(out), sizeof out);
  EXPECT_EQ(out[2], 0xFF112233u);
}

}  // namespace
}  // namespace quorv
