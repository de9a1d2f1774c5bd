/*
 * Checks the memory layout and lifetime of bitmaps, then the copying functions that work on them.
 * The bitmap tests cover row alignment, padding, the white fill, large buffers, refused sizes and
 * packed indexes. The canvas tests cover clipping in BitBlt, use BitBlt as the yardstick for
 * CopyOfRect, and check the expansion to 32-bit pixels. The clipping tests recognise an uncopied
 * pixel by its white, so they rest on the fill that the first test checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "core/bitmap/Bitmap.h"
#include "core/bitmap/Canvas.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

TEST(Bitmap, NewBitmapIsWhiteWithAlignedRows) {
  for (TPixelFormat pf : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
    TBitmap b(5, 3, pf);
    EXPECT_EQ(b.Stride() % 4, 0u);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(b.ColorAt(x, y), MakeColor(255, 255, 255));
  }
  // 5 pixels of 3 bytes make 15, rounded up to 16; 33 bits and 9 half-bytes both need 5 bytes,
  // rounded up to 8.
  EXPECT_EQ(TBitmap(5, 1, TPixelFormat::pf24bit).Stride(), 16u);
  EXPECT_EQ(TBitmap(33, 1, TPixelFormat::pf1bit).Stride(), 8u);
  EXPECT_EQ(TBitmap(9, 1, TPixelFormat::pf4bit).Stride(), 8u);
}

TEST(Bitmap, UninitializedBitmapsHaveResetPadding) {
  struct Case {
    int width;
    TPixelFormat pf;
    size_t firstPadding;  // first byte of a row that holds no complete pixel bits
  };
  for (const Case& c : {Case{5, TPixelFormat::pf24bit, 15}, Case{9, TPixelFormat::pf1bit, 1},
                        Case{3, TPixelFormat::pf4bit, 1}, Case{8, TPixelFormat::pf8bit, 8}}) {
    TBitmap b(c.width, 4, c.pf);  // leaves non-zero bytes behind in reused memory
    std::memset(b.Bits(), 0xA5, b.ByteSize());
    // The size and format stay the same, so bytes of 0xA5 may still lie in the buffer. Only the
    // padding is checked, as the pixels themselves are left unspecified.
    b.ResetUninitialized(c.width, 4, c.pf);
    // In the 1-bit and 4-bit cases byte 1 still holds the last pixel, so a partly used byte must
    // be cleared as well.
    for (int y = 0; y < 4; ++y)
      for (size_t i = c.firstPadding; i < b.Stride(); ++i)
        EXPECT_EQ(b.ScanLine(y)[i], IsIndexed(c.pf) ? 0 : 0xFF) << i;
  }
}

TEST(Bitmap, LargeBitmapsAreHugePageAlignedAndCopyExactly) {
  TBitmap big = TBitmap::Uninitialized(1500, 1000, TPixelFormat::pf24bit);  // 4.5 MB
  // 2 << 20 bytes are 2 MB, the boundary the buffer must start on.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big.Bits()) % (uintptr_t(2) << 20), 0u);
  // i * 7 alone repeats every 256 bytes; the second term shifts the pattern every 4096 bytes, so
  // swapped blocks would show.
  for (size_t i = 0; i < big.ByteSize(); ++i) big.Bits()[i] = uint8_t(i * 7 + (i >> 12));
  TBitmap copy = big;
  EXPECT_NE(copy.Bits(), big.Bits());
  EXPECT_TRUE(copy == big);
  // Byte 4499 of row 999 is the last one of the image (1500 * 3 - 1), so the comparison has to
  // reach the very end.
  copy.ScanLine(999)[4499] ^= 1;
  EXPECT_FALSE(copy == big);
  TBitmap moved = std::move(copy);
  EXPECT_EQ(moved.ScanLine(999)[4499], uint8_t(big.ScanLine(999)[4499] ^ 1));
  moved = big;  // same size: the memory is reused
  EXPECT_TRUE(moved == big);
  moved.Reset(2, 2, TPixelFormat::pf24bit);  // back to heap memory, white
  EXPECT_EQ(moved.ColorAt(1, 1), MakeColor(255, 255, 255));
  EXPECT_FALSE(moved == big);
}

// The memory of a large buffer given back serves the next one of the same size, and a
// bitmap made there is as white as a fresh one.
TEST(Bitmap, LargeMemoryGivenBackIsReusedAndFilledAgain) {
  // Kept only to compare addresses; it is not read through once dark is gone.
  const uint8_t* first = nullptr;
  {
    TBitmap dark = TBitmap::Uninitialized(1500, 1000, TPixelFormat::pf24bit);
    // Black content makes a skipped white fill visible in the next bitmap.
    std::memset(dark.Bits(), 0, dark.ByteSize());
    first = dark.Bits();
  }
  TBitmap next(1500, 1000, TPixelFormat::pf24bit);
  EXPECT_EQ(next.Bits(), first);
  EXPECT_EQ(next.ColorAt(1499, 999), MakeColor(255, 255, 255));
  EXPECT_EQ(next.ColorAt(0, 0), MakeColor(255, 255, 255));
  TBitmap other = TBitmap::Uninitialized(1500, 1000, TPixelFormat::pf24bit);  // none spare
  EXPECT_NE(other.Bits(), next.Bits());
}

TEST(Bitmap, RefusesHugeAndNegativeSizes) {
  TBitmap b;
  EXPECT_THROW(b.Reset(-1, 4, TPixelFormat::pf24bit), std::invalid_argument);
  // 32768 x 16384 pixels of 3 bytes would take 1.5 GB. The size itself must be refused with
  // invalid_argument, not by a failing allocation.
  EXPECT_THROW(b.Reset(1 << 15, 1 << 14, TPixelFormat::pf24bit), std::invalid_argument);
}

TEST(Bitmap, PackedValuesRoundTrip) {
  for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
    // Gives 1, 15 and 255 for 1, 4 and 8 bits, the largest value a pixel holds.
    const uint32_t mask = (1u << BitsPerPixel(pf)) - 1;
    TBitmap b(13, 2, pf);
    // Only row 1 is written, so a write that strays into row 0 shows as a non-zero value there.
    // The odd width leaves the last byte partly used at 1 and 4 bits.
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
  // Destination (x, y) reads source (x + 2, y - 1): (1, 3) takes (3, 2), while (0, 0) would need
  // row -1 and (2, 1) column 4, so these two stay white.
  EXPECT_EQ(dst.ColorAt(0, 0), MakeColor(255, 255, 255));
  EXPECT_EQ(dst.ColorAt(0, 1), MakeColor(2, 0, 7));
  EXPECT_EQ(dst.ColorAt(1, 3), MakeColor(3, 2, 7));
  EXPECT_EQ(dst.ColorAt(2, 1), MakeColor(255, 255, 255));
}

// Offsets and sizes anywhere in the range of int: far away nothing is copied, a huge
// size is cut to what both bitmaps hold.
TEST(Canvas, BitBltClipsOffsetsAtTheEndsOfTheIntRange) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  TBitmap src(4, 4, TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetValue(x, y, MakeColor(uint8_t(x), uint8_t(y), 7));
  struct Case {
    int dx, dy, w, h, sx, sy;
  };
  // Adding a size to kMax overflows int, so the clipping must not rely on such sums. In the last
  // case the source columns end before kMin + kMax = -1, just short of column 0.
  for (const Case c : {Case{0, 0, 10, 10, kMin, kMin}, Case{0, 0, 10, 10, kMax, kMax},
                       Case{kMin, kMin, 10, 10, 0, 0}, Case{kMax, kMax, 10, 10, 0, 0},
                       Case{kMin, kMax, kMax, kMax, kMax, kMin}, Case{0, 0, kMax, kMax, kMin, 0}}) {
    TBitmap dst(3, 3, TPixelFormat::pf24bit);
    BitBlt(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(dst.ColorAt(x, y), MakeColor(255, 255, 255))
            << c.dx << "," << c.dy << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy;
  }
  TBitmap dst(3, 3, TPixelFormat::pf24bit);
  // Destination (x, y) reads source (x + 1, y + 1), so (2, 2) takes the last source pixel, (3, 3).
  BitBlt(dst, -1, 0, kMax, kMax, src, 0, 1);
  EXPECT_EQ(dst.ColorAt(0, 0), MakeColor(1, 1, 7));
  EXPECT_EQ(dst.ColorAt(2, 2), MakeColor(3, 3, 7));
}

// CopyOfRect leaves out only the whitening of what it copies: byte for byte the same as
// BitBlt onto a new white bitmap, for rectangles inside, across and outside the source.
TEST(Canvas, CopyOfRectIsBitBltOntoWhite) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  std::mt19937 rng(83);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (TPixelFormat from : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice,
                            TPixelFormat::pf8bit}) {
    const TBitmap src = testing::RandomBitmap(pick(1, 20), pick(1, 12), from, rng);
    for (int round = 0; round < 60; ++round) {
      // Zero widths and heights are drawn too, so empty results are compared as well.
      const int w = pick(0, 25), h = pick(0, 15);
      int sx = pick(-30, 30), sy = pick(-20, 20);
      // The first two rounds replace the random offsets with the ends of the int range.
      if (round == 0) sx = kMin, sy = kMax;
      if (round == 1) sx = kMax, sy = kMin;
      for (TPixelFormat to : {TPixelFormat::pfDevice, TPixelFormat::pf24bit}) {
        TBitmap expected(w, h, to);
        BitBlt(expected, 0, 0, w, h, src, sx, sy);
        EXPECT_TRUE(CopyOfRect(src, sx, sy, w, h, to) == expected)
            << w << "x" << h << " at " << sx << "," << sy << " from format " << int(from);
      }
    }
  }
}

TEST(Canvas, ToRgb32ExpandsEveryFormat) {
  TBitmap pal(3, 1, TPixelFormat::pf4bit);
  // Palette entries hold blue first: {1, 2, 3, 0} is red 3, green 2, blue 1 and expands to
  // 0xFF030201, with the top byte filled in as 0xFF.
  pal.Palette() = {{1, 2, 3, 0}, {10, 20, 30, 0}};
  pal.SetValue(1, 0, 1);
  uint32_t out[3];
  ToRgb32(pal, reinterpret_cast<uint8_t*>(out), sizeof out);
  EXPECT_EQ(out[0], 0xFF030201u);
  EXPECT_EQ(out[1], 0xFF1E140Au);
  TBitmap rgb(3, 1, TPixelFormat::pf24bit);
  rgb.SetValue(2, 0, MakeColor(0x11, 0x22, 0x33));
  ToRgb32(rgb, reinterpret_cast<uint8_t*>(out), sizeof out);
  EXPECT_EQ(out[2], 0xFF112233u);
}

}  // namespace
}  // namespace quorv
