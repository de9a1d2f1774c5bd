/*
 * Checks the 3 x 3 convolution, the block step and the four mosaic kinds against slow references
 * that handle one pixel at a time, plus a few results worked out by hand. The references build on
 * each other: RefSoften repeats RefConvolve, and a mosaic must equal RefSoften followed, for the
 * two block kinds, by RefPixelate. Two of the convolution tests run for each kernel set that
 * KernelSets() returns, while the mosaic tests call MosaicRegion. Random images come from
 * generators with fixed seeds.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/pixelops/Convolve3x3Kernels.h"
#include "core/pixelops/Mosaic.h"
#include "core/pixelops/PictFilters.h"
#include "core/pixelops/RegionCut.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

using testing::KernelSets;
using testing::RandomBitmap;
using testing::RandomInt;
using testing::Uniform;

// ---- References written from the description ----

// The padded copy with the borders from the opposite side and self-mirroring
// corners, then the 3 x 3 sums read only from it.
TBitmap RefConvolve(const TBitmap& src, const TKernel3x3& k, int divisor) {
  // src must be 24-bit, since the result starts as a copy of it and is written as three bytes per
  // pixel, and divisor must not be zero. The padding is one pixel wide, so source pixel (x, y)
  // sits at (x + 1, y + 1).
  const int w = src.Width(), h = src.Height();
  TBitmap pad(w + 2, h + 2, TPixelFormat::pf24bit);
  const auto put = [&](int px, int py, int sx, int sy) {
    pad.SetValue(px, py, src.GetValue(sx, sy));
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x + 1, y + 1, x, y);
  // Rows wrap round: above the first row lies the last one, below the last row the first. An image
  // one row high sees itself on both sides.
  for (int x = 0; x < w; ++x) {
    put(x + 1, 0, x, h - 1);
    put(x + 1, h + 1, x, 0);
  }
  for (int y = 0; y < h; ++y) {
    put(0, y + 1, w - 1, y);
    put(w + 1, y + 1, 0, y);
  }
  // A full wrap would bring in the diagonally opposite pixel here. Only the outputs in the image
  // corners read these four cells.
  put(0, 0, 0, 0);
  put(w + 1, 0, w - 1, 0);
  put(0, h + 1, 0, h - 1);
  put(w + 1, h + 1, w - 1, h - 1);
  TBitmap out = src;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        int s = 0;
        // pad is shifted by one, so dy = 0 already means the row above and dx = 0 the column to
        // the left.
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx)
            s += k[size_t(dy * 3 + dx)] * pad.ScanLine(y + dy)[(x + dx) * 3 + c];
        // Integer division drops the fraction: 510 / 16 gives 31, and -9 / -4 gives 2. A negative
        // quotient ends as 0.
        const int v = s / divisor;
        out.ScanLine(y)[x * 3 + c] = uint8_t(v > 254 ? 255 : v < 1 ? 0 : v);
      }
  return out;
}

TBitmap RefSoften(TBitmap b, int passes) {
  // Each pass reads the rounded and clamped bytes of the one before, so the passes cannot be
  // merged into a single larger kernel.
  for (int i = 0; i < passes; ++i) b = RefConvolve(b, kSoftenKernel, kSoftenDivisor);
  return b;
}

TBitmap RefPixelate(const TBitmap& src, int block) {
  const int w = src.Width(), h = src.Height();
  std::vector<std::vector<uint32_t>> grid(static_cast<size_t>(h),
                                          std::vector<uint32_t>(static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) grid[size_t(y)][size_t(x)] = src.GetValue(x, y);
  // Only whole blocks are filled. For 20 x 13 and block 8 that is 13 / 8 = 1 row of 20 / 8 = 2
  // blocks; the strips left over on the right and at the bottom keep their pixels. A block's
  // top-left pixel is overwritten with itself, so working in place is harmless.
  for (int i = 0; i < h / block; ++i)
    for (int j = 0; j < w / block; ++j)
      for (int y = i * block; y < (i + 1) * block; ++y)
        for (int x = j * block; x < (j + 1) * block; ++x)
          grid[size_t(y)][size_t(x)] = grid[size_t(i * block)][size_t(j * block)];
  TBitmap out(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetValue(x, y, grid[size_t(y)][size_t(x)]);
  return out;
}

// ConvolveWith changes its bitmap in place; taking b by value keeps the caller's image for the
// reference.
TBitmap Convolved(TKernelSet set, TBitmap b, const TKernel3x3& k, int divisor) {
  convolve::ConvolveWith(set, b, k, divisor);
  return b;
}

// ---- Convolve3x3 ----

TEST(Convolve3x3, MatchesReferenceOnRandomImagesAndKernels) {
  std::mt19937 rng(17);
  for (TKernelSet set : KernelSets())
    for (int round = 0; round < 80; ++round) {
      // Widths down to 1 make the wrapped borders meet, and the range up to 45 gives many
      // different row lengths.
      const int w = RandomInt(rng, 1, 45), h = RandomInt(rng, 1, 9);
      const TBitmap src = RandomBitmap(w, h, TPixelFormat::pf24bit, rng);
      TKernel3x3 k = kSoftenKernel;
      int divisor = kSoftenDivisor;
      if (round % 2) {  // any kernel: negative weights, odd and negative divisors
        for (int& v : k) v = RandomInt(rng, -4, 4);
        // The index range below must match the ten entries. With weights from -4 to 4 a sum stays
        // within 9 * 4 * 255 = 9180 either way.
        const int divisors[] = {1, 2, 4, 8, 16, 3, 5, 7, -4, -6};
        divisor = divisors[RandomInt(rng, 0, 9)];
      }
      EXPECT_TRUE(Convolved(set, src, k, divisor) == RefConvolve(src, k, divisor))
          << w << "x" << h << " round " << round;
    }
}

// The expected values follow from a kernel with weight 2 on each neighbour, 0 in the centre and
// divisor 16.
TEST(Convolve3x3, SoftenKernelCases) {
  for (TKernelSet set : KernelSets()) {
    // A white pixel inside black: it turns black, its eight neighbours 255*2/16.
    TBitmap dot = Uniform(7, 6, 0);
    dot.SetValue(3, 2, 0xFFFFFF);
    const TBitmap soft = Convolved(set, dot, kSoftenKernel, kSoftenDivisor);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) {
        const bool neighbour = std::abs(x - 3) <= 1 && std::abs(y - 2) <= 1 && !(x == 3 && y == 2);
        EXPECT_EQ(soft.ColorAt(x, y), neighbour ? MakeColor(31, 31, 31) : 0u) << x << "," << y;
      }
    // Top row white: the bottom row sees it wrapped (three neighbours: 95), the
    // top row sees its two row neighbours (63) and black wrapped from the bottom.
    TBitmap band = Uniform(8, 5, 0);
    for (int x = 0; x < 8; ++x) band.SetValue(x, 0, 0xFFFFFF);
    const TBitmap wrapped = Convolved(set, band, kSoftenKernel, kSoftenDivisor);
    // The end columns are left out because the self-mirrored corners differ there: pixel (0, 4)
    // sees only two white neighbours below, which gives 63 instead of 95.
    for (int x = 1; x < 7; ++x) {
      EXPECT_EQ(wrapped.ColorAt(x, 4), MakeColor(95, 95, 95)) << x;
      EXPECT_EQ(wrapped.ColorAt(x, 0), MakeColor(63, 63, 63)) << x;
      EXPECT_EQ(wrapped.ColorAt(x, 2), 0u) << x;
    }
  }
}

TEST(Convolve3x3, TakesAnyFormatAndRefusesDivisorZero) {
  std::mt19937 rng(2);
  TBitmap pal = RandomBitmap(9, 4, TPixelFormat::pf4bit, rng);
  // Convolution has to average colours, not palette indexes, so the reference gets the same
  // picture with each index looked up in the palette.
  TBitmap expanded(9, 4, TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) expanded.SetValue(x, y, pal.ColorAt(x, y));
  Convolve3x3(pal, kSoftenKernel, kSoftenDivisor);
  EXPECT_TRUE(pal == RefConvolve(expanded, kSoftenKernel, kSoftenDivisor));
  EXPECT_THROW(Convolve3x3(pal, kSoftenKernel, 0), std::invalid_argument);
}

// ---- Patches ----

TEST(PixelatePatch, MatchesReference) {
  std::mt19937 rng(23);
  for (int round = 0; round < 40; ++round) {
    // The block may be larger than the image. A width of 5 with block 9 holds 5 / 9 = 0 blocks,
    // and the patch must then stay as it was.
    const int w = RandomInt(rng, 1, 30), h = RandomInt(rng, 1, 30), block = RandomInt(rng, 1, 9);
    const TBitmap src = RandomBitmap(w, h, TPixelFormat::pf24bit, rng);
    TNkDIB patch(src);
    PixelatePatch(patch, block);
    EXPECT_TRUE(patch.Bitmap() == RefPixelate(src, block)) << w << "x" << h << " block " << block;
  }
}

TEST(Mosaic, KindsApplyTheirPasses) {
  std::mt19937 rng(31);
  const TBitmap src = RandomBitmap(20, 13, TPixelFormat::pf24bit, rng);
  struct Case {
    // A block of 0 marks the kinds that only blur.
    TMosaicKind kind;
    int passes, block;
  };
  for (const Case& c : {Case{TMosaicKind::Rough, 2, 8}, Case{TMosaicKind::Fine, 2, 4},
                        Case{TMosaicKind::Blur, 2, 0}, Case{TMosaicKind::StrongBlur, 4, 0}}) {
    TBitmap image = src;
    // The region is given as left, top, width and height. Here it covers the whole image, so the
    // patch borders are the image borders and the references can run on src directly.
    MosaicRegion(image, 0, 0, 20, 13, c.kind);
    const TBitmap soft = RefSoften(src, c.passes);
    EXPECT_TRUE(image == (c.block ? RefPixelate(soft, c.block) : soft)) << int(c.kind);
  }
}

TEST(Mosaic, CoarseMosaicOf20x13HasTwoBlocks) {
  std::mt19937 rng(37);
  const TBitmap src = RandomBitmap(20, 13, TPixelFormat::pf24bit, rng);
  TBitmap image = src;
  MosaicRegion(image, 0, 0, 20, 13, TMosaicKind::Rough);
  const TBitmap soft = RefSoften(src, 2);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 20; ++x) {
      // Written out without RefPixelate, as a second opinion on it: two 8 x 8 blocks take the
      // softened colours at (0, 0) and (8, 0). The 4 columns and 5 rows left over are softened
      // only.
      const TColorValue want =
          (x < 16 && y < 8) ? soft.ColorAt(x < 8 ? 0 : 8, 0) : soft.ColorAt(x, y);
      EXPECT_EQ(image.ColorAt(x, y), want) << x << "," << y;
    }
}

TEST(Mosaic, SmallestPatchGetsWholeBlocks) {
  std::mt19937 rng(41);
  const TBitmap src = RandomBitmap(10, 10, TPixelFormat::pf24bit, rng);
  const TBitmap soft = RefSoften(src, 2);
  for (auto [kind, block] : {std::pair{TMosaicKind::Rough, 8}, {TMosaicKind::Fine, 4}}) {
    TBitmap image = src;
    MosaicRegion(image, 0, 0, 10, 10, kind);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        // 10 / 8 * 8 and 10 / 4 * 4 both give 8, so either kind leaves a strip 2 pixels wide that
        // is only softened.
        const int edge = 10 / block * block;
        const TColorValue want = (x < edge && y < edge)
                                     ? soft.ColorAt(x / block * block, y / block * block)
                                     : soft.ColorAt(x, y);
        EXPECT_EQ(image.ColorAt(x, y), want) << block << ": " << x << "," << y;
      }
  }
}

TEST(Mosaic, UniformRegionStaysAsItWas) {
  // The soften weights add up to the divisor, so a flat colour comes through without rounding
  // loss. The region must lie fully inside the image, or white from outside would mix in.
  const TBitmap src = Uniform(23, 17, MakeColor(12, 130, 240));
  for (TMosaicKind kind :
       {TMosaicKind::Rough, TMosaicKind::Fine, TMosaicKind::Blur, TMosaicKind::StrongBlur}) {
    TBitmap image = src;
    MosaicRegion(image, 2, 3, 15, 11, kind);
    EXPECT_TRUE(image == src) << int(kind);
  }
}

TEST(Mosaic, RegionOverTheEdgeBlursWithWhiteAndChangesOnlyTheInside) {
  // A black image; the region hangs 4 pixels over the right and bottom edges,
  // where the patch is white, and that white bleeds into the image.
  TBitmap patch(14, 12, TPixelFormat::pf24bit);  // white
  // The visible part of the region is 16 - 6 = 10 columns by 12 - 4 = 8 rows.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) patch.SetValue(x, y, 0);
  const TBitmap soft = RefSoften(patch, 2);
  TBitmap image = Uniform(16, 12, 0);
  MosaicRegion(image, 6, 4, 14, 12, TMosaicKind::Blur);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(image.ColorAt(x, y), x >= 6 && y >= 4 ? soft.ColorAt(x - 6, y - 4) : 0u)
          << x << "," << y;
  // Makes sure the comparison above did not just match black with black. This is patch pixel (9,
  // 7), with five white neighbours: 5 * 2 * 255 / 16 gives 159 after the first pass.
  EXPECT_NE(image.ColorAt(15, 11), 0u);
}

TEST(Mosaic, PaletteImageKeepsSizeFormatAndPalette) {
  TBitmap image(16, 12, TPixelFormat::pf8bit);
  image.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}, {128, 128, 128, 0}};
  // A copy, not a reference, so it still holds the old entries after the call.
  const auto palette = image.Palette();
  MosaicRegion(image, 6, 4, 14, 12, TMosaicKind::Blur);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Height(), 12);
  EXPECT_EQ(image.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(image.Palette(), palette);
  EXPECT_EQ(image.GetValue(5, 11), 0u);   // outside the region
  // Index 0 is black, so any other index means a lighter palette entry was chosen. Which one is
  // left open.
  EXPECT_NE(image.GetValue(15, 11), 0u);  // lightened by the white outside
}

TEST(CutRegion, WhiteOutsideTheImageAndTheSourceUntouched) {
  std::mt19937 rng(73);
  const TBitmap src = RandomBitmap(6, 4, TPixelFormat::pf8bit, rng);
  const TBitmap before = src;
  const TBitmap cut = CutRegion(src, 4, -1, 5, 3);
  EXPECT_TRUE(src == before);
  // The size checks are ASSERTs so that the loop does not read beyond a cut of the wrong size.
  ASSERT_EQ(cut.PixelFormat(), TPixelFormat::pfDevice);
  ASSERT_EQ(cut.Width(), 5);
  ASSERT_EQ(cut.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // The cut starts at column 4 of 6, so only its first 2 columns hit the image; it starts at
      // row -1, so its first row lies above it.
      const bool inside = x < 2 && y >= 1;
      EXPECT_EQ(cut.ColorAt(x, y), inside ? src.ColorAt(4 + x, y - 1) : 0xFFFFFFu) << x << "," << y;
    }
}

TEST(Mosaic, SizeCheck) {
  // The limit is inclusive and applies to each side on its own. The message names the same number,
  // so the two have to change together.
  EXPECT_TRUE(MosaicSizeAccepted(10, 10));
  EXPECT_FALSE(MosaicSizeAccepted(9, 50));
  EXPECT_FALSE(MosaicSizeAccepted(50, 9));
  EXPECT_EQ(kMosaicTooSmallMessage, "モザイク加工するサイズは縦横10pixel以上を指定して下さい.");
}

}  // namespace
}  // namespace quorv
