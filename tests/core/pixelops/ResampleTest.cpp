/*
 * Holds the resampler to byte-exact agreement with a plain reference, for each kernel set.
 * RefLists works out which source pixels feed each output and with what weight; RefResample
 * applies such lists across the rows into an 8-bit intermediate image and then down its columns.
 * Since bytes are compared, the reference also fixes where long double is rounded to float, the
 * order of the additions and the rounding after each pass. Other tests check the filter, the
 * contributor tables and edge cases worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/pixelops/PictFilters.h"
#include "core/pixelops/ResampleKernels.h"
#include "core/pixelops/TestImages.h"

namespace quorv {
namespace {

using testing::KernelSets;
using testing::RandomBitmap;
using testing::RandomInt;

// ---- Reference: the resampler exactly as described, one step after another. ----

struct RefContributor {
  int pixel;
  float weight;
};

// Folds an index from outside back into 0 to n - 1, repeating until it fits. The two sides differ:
// -1 becomes 1, so pixel 0 is not doubled, while n becomes n - 1, so the last pixel is. For n = 5,
// -7 goes to 7 and then to 2.
int RefReflect(int64_t j, int n) {
  while (j < 0 || j >= n) j = j < 0 ? -j : 2 * int64_t(n) - 1 - j;
  return int(j);
}

// Places the last output on the last source pixel: 10 -> 7 gives 6 / 9, so output 6 is centred on
// source pixel 9. With one pixel on either side that formula would divide by zero or give a scale
// of 0, hence the plain ratio: 40 -> 1 gives 0.025.
float RefScale(int src, int dst) {
  if (src == 1 || dst == 1) return float(static_cast<long double>(dst) / src);
  return float(static_cast<long double>(dst - 1) / (src - 1));
}

std::vector<std::vector<RefContributor>> RefLists(int n, int count, TFilterFunc filter,
                                                  float support) {
  const float scale = RefScale(n, count);
  std::vector<std::vector<RefContributor>> lists(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float center = float(static_cast<long double>(i) / scale);
    if (scale < 1.0f) {
      // When reducing, the filter is stretched by 1 / scale so that it covers all source pixels
      // that fall to one output. Dividing the weights by the same factor keeps their sum near 1.
      const float width = support / scale;
      const float fscale = 1.0f / scale;
      const auto left = int64_t(std::floor(static_cast<long double>(center) - width));
      const auto right = int64_t(std::ceil(static_cast<long double>(center) + width));
      for (int64_t j = left; j <= right; ++j) {
        const float arg = float((static_cast<long double>(center) - j) / fscale);
        const float weight = filter(arg) / fscale;
        // The order of j is kept, and a pixel reached twice through reflection gets two entries.
        // Merging or sorting them would change the float rounding of the sum.
        if (weight != 0.0f) lists[size_t(i)].push_back({RefReflect(j, n), weight});
      }
    } else {
      const auto left = int64_t(std::floor(static_cast<long double>(center) - support));
      const auto right = int64_t(std::ceil(static_cast<long double>(center) + support));
      for (int64_t j = left; j <= right; ++j) {
        const float weight = filter(float(static_cast<long double>(center) - j));
        if (weight != 0.0f) lists[size_t(i)].push_back({RefReflect(j, n), weight});
      }
    }
  }
  return lists;
}

// Clamping comes before the conversion, because a value outside 0 to 255 does not fit a byte.
// nearbyint rounds halves to even in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
uint8_t RefByte(float sum) {
  if (sum > 255.0f) return 255;
  if (sum < 0.0f) return 0;
  return uint8_t(std::nearbyint(sum));
}

// src must be 24-bit.
TBitmap RefResample(const TBitmap& src, int dw, int dh, TFilterFunc filter, float support) {
  const int sw = src.Width(), sh = src.Height();
  // New width, old height. Storing bytes here means the second pass works on rounded and clamped
  // values, so swapping the two passes could give other results.
  TBitmap inter(dw, sh, TPixelFormat::pf24bit);
  const auto cols = RefLists(sw, dw, filter, support);
  for (int k = 0; k < sh; ++k)
    for (int i = 0; i < dw; ++i)
      for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (const RefContributor& t : cols[size_t(i)])
          sum = std::fmaf(float(src.ScanLine(k)[t.pixel * 3 + c]), t.weight, sum);
        inter.ScanLine(k)[i * 3 + c] = RefByte(sum);
      }
  TBitmap dst(dw, dh, TPixelFormat::pf24bit);
  const auto rows = RefLists(sh, dh, filter, support);
  for (int i = 0; i < dw; ++i)
    for (int j = 0; j < dh; ++j)
      for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (const RefContributor& t : rows[size_t(j)])
          sum = std::fmaf(float(inter.ScanLine(t.pixel)[i * 3 + c]), t.weight, sum);
        dst.ScanLine(j)[i * 3 + c] = RefByte(sum);
      }
  return dst;
}

// src is taken by value so that the caller's bitmap stays out of reach of the resampler. The
// target size is passed on through the size of dst.
TBitmap ResampleTo(TKernelSet set, TBitmap src, int dw, int dh, TFilterFunc filter = Lanczos3Filter,
                   float support = kLanczos3Support) {
  TBitmap dst(dw, dh, TPixelFormat::pf24bit);
  resample::ResampleWith(set, src, dst, filter, support);
  return dst;
}

std::string Describe(TKernelSet set, int sw, int sh, int dw, int dh) {
  return std::string(set == TKernelSet::Avx2 ? "avx2 " : "portable ") + std::to_string(sw) + "x" +
         std::to_string(sh) + " -> " + std::to_string(dw) + "x" + std::to_string(dh);
}

void ExpectMatchesReference(TKernelSet set, const TBitmap& src, int dw, int dh) {
  const TBitmap expected = RefResample(src, dw, dh, Lanczos3Filter, kLanczos3Support);
  EXPECT_TRUE(ResampleTo(set, src, dw, dh) == expected)
      << Describe(set, src.Width(), src.Height(), dw, dh);
}

float Triangle(float x) {
  x = std::fabs(x);
  return x < 1.0f ? 1.0f - x : 0.0f;
}

// ---- The filter ----

TEST(Lanczos3Filter, KernelValues) {
  EXPECT_EQ(Sinc(0.0f), 1.0f);
  EXPECT_EQ(Lanczos3Filter(0.0f), 1.0f);
  EXPECT_EQ(Lanczos3Filter(3.0f), 0.0f);
  EXPECT_EQ(Lanczos3Filter(-3.5f), 0.0f);
  EXPECT_EQ(Lanczos3Filter(-1.25f), Lanczos3Filter(1.25f));
  EXPECT_NEAR(Lanczos3Filter(0.5f), 0.6079271, 1e-6);
  EXPECT_NEAR(Lanczos3Filter(1.5f), -0.1350949, 1e-6);
  // At whole numbers the rounded t leaves a sine of the order of 1e-8.
  EXPECT_LT(std::fabs(Lanczos3Filter(1.0f)), 1e-6f);
  // This tiny weight is not zero, so it stays in the contributor lists, which drop exact zeros
  // only. Snapping it to 0 would change the tables.
  EXPECT_NE(Lanczos3Filter(1.0f), 0.0f);
}

// ---- Contributor tables ----

TEST(ResampleTables, RepeatedReflectionStaysInside) {
  for (int n : {1, 2, 3, 7})
    for (int64_t j = -40; j <= 40; ++j) {
      const int folded = resample::FoldIndex(j, n);
      EXPECT_EQ(folded, RefReflect(j, n)) << "n " << n << " j " << j;
    }
  EXPECT_EQ(resample::FoldIndex(-1, 5), 1);  // the edge pixel mirrors on the left
  EXPECT_EQ(resample::FoldIndex(5, 5), 4);   // the mirror lies past it on the right
}

TEST(ResampleTables, EndsAreCentredOnTheSourceEnds) {
  for (auto [n, count] : {std::pair{10, 7}, {10, 23}, {640, 320}, {3, 1000}}) {
    const auto c = resample::BuildContributors(n, count, Lanczos3Filter, kLanczos3Support);
    for (int i : {0, count - 1}) {
      // The entries of output i run from first[i] up to, but not including, first[i + 1], so first
      // holds one element more than there are outputs.
      size_t best = c.first[size_t(i)];
      for (size_t t = c.first[size_t(i)]; t < c.first[size_t(i) + 1]; ++t)
        if (c.weight[t] > c.weight[best]) best = t;
      EXPECT_EQ(c.index[best], i == 0 ? 0 : n - 1) << n << " -> " << count;
    }
  }
}

// ---- Fast kernels against the reference ----

TEST(Resample, MatchesReferenceOnRandomImagesAndScales) {
  std::mt19937 rng(4711);
  for (TKernelSet set : KernelSets())
    for (int round = 0; round < 60; ++round) {
      const int sw = RandomInt(rng, 1, 37), sh = RandomInt(rng, 1, 29);
      int dw = RandomInt(rng, 1, 70), dh = RandomInt(rng, 1, 50);
      if (round % 6 == 0) dw = sw, dh = sh;          // identity
      // sw / 3 is 0 for sources narrower than 3 pixels, hence the lower bound of 1.
      if (round % 6 == 1) dw = std::max(1, sw / 3);  // reducing strongly
      ExpectMatchesReference(set, RandomBitmap(sw, sh, TPixelFormat::pf24bit, rng), dw, dh);
    }
}

TEST(Resample, MatchesReferenceOnThinAndAwkwardSizes) {
  std::mt19937 rng(99);
  // Each entry is source width, source height, target width, target height. Sides of one pixel
  // take the plain ratio as scale, and source heights of 7, 8, 9 and 17 lie on both sides of the
  // 8-row blocks.
  const std::vector<std::array<int, 4>> cases = {
      {1, 1, 1, 1},  {1, 1, 9, 4},   {1, 17, 5, 33}, {23, 1, 61, 1},  {2, 9, 1, 4},
      {9, 2, 4, 1},  {50, 3, 2, 1},  {3, 50, 1, 2},  {33, 9, 1, 1},   {1, 40, 1, 9},
      {40, 1, 9, 1}, {17, 11, 8, 8}, {8, 8, 17, 11}, {31, 7, 32, 16}, {7, 31, 16, 32}};
  for (TKernelSet set : KernelSets())
    for (const auto& [sw, sh, dw, dh] : cases)
      ExpectMatchesReference(set, RandomBitmap(sw, sh, TPixelFormat::pf24bit, rng), dw, dh);
}

TEST(Resample, RowsSplitOverTwoThreadsGiveTheReferenceBytes) {
  // Just large enough (65536 destination pixels) for the rows to be split over
  // two threads, with heights that are not multiples of the 8-row blocks.
  std::mt19937 rng(5);
  const TBitmap small = RandomBitmap(131, 91, TPixelFormat::pf24bit, rng);
  const TBitmap large = RandomBitmap(283, 270, TPixelFormat::pf24bit, rng);
  for (TKernelSet set : KernelSets()) {
    // 301 * 219 = 65919 and 256 * 257 = 65792 both lie just above 65536. If that threshold moves,
    // these sizes must move too, or the split is no longer exercised.
    ExpectMatchesReference(set, small, 301, 219);
    ExpectMatchesReference(set, large, 256, 257);
  }
}

// ---- Behaviour pinned by hand ----

TEST(Resample, IdentityReproducesEveryPixel) {
  std::mt19937 rng(1);
  const TBitmap src = RandomBitmap(29, 17, TPixelFormat::pf24bit, rng);
  // At scale 1 each output is centred on its own pixel with weight 1. The other weights are around
  // 1e-8, too small to move a byte once it is rounded.
  for (TKernelSet set : KernelSets()) EXPECT_TRUE(ResampleTo(set, src, 29, 17) == src);
}

TEST(Resample, HalvesRoundToEven) {
  // 2 -> 3 pixels with a triangle filter: the middle output is the mean of the two.
  TBitmap src(2, 1, TPixelFormat::pf24bit);
  src.SetValue(0, 0, MakeColor(2, 3, 0));
  src.SetValue(1, 0, MakeColor(3, 4, 1));
  for (TKernelSet set : KernelSets()) {
    // The scale is (3 - 1) / (2 - 1) = 2, so output 1 is centred at 0.5 and both inputs get weight
    // 0.5. Outputs 0 and 2 are centred exactly on an input and copy it.
    const TBitmap out = ResampleTo(set, src, 3, 1, Triangle, 1.0f);
    EXPECT_EQ(out.ColorAt(1, 0), MakeColor(2, 4, 0));  // 2.5 -> 2, 3.5 -> 4, 0.5 -> 0
    EXPECT_EQ(out.ColorAt(0, 0), src.ColorAt(0, 0));
    EXPECT_EQ(out.ColorAt(2, 0), src.ColorAt(1, 0));
  }
}

// Weights for a filter of support 1 that gives output 1 of a 2 -> 3 enlargement
// the weights (a, b) on its two inputs.
float gWeightA = 0, gWeightB = 0;
float TwoWeights(float x) {
  // Centres on whole numbers copy their pixel, which also leaves the axis that keeps its size
  // unchanged. Output 1 is centred at 0.5, where input 0 has x = 0.5 and input 1 has x = -0.5.
  if (x == 0.0f) return 1.0f;
  if (x == 0.5f) return gWeightA;
  if (x == -0.5f) return gWeightB;
  return 0.0f;
}

TEST(Resample, EachAdditionIsOneFusedMultiplyAdd) {
  // p x a + q x b lies within one float step of a half: rounding the product
  // before adding it would turn these bytes the other way.
  struct Case {
    uint8_t p;
    float a;
    uint8_t q;
    float b;
    uint8_t expected;
  };
  const Case cases[] = {
      {175, 0x1.8ec66ep-1f, 204, 0x1.0302f2p-1f, 239},  // 239.499985 (separately 239.5 -> 240)
      {153, 0x1.04959p-1f, 187, 0x1.acd926p-1f, 235},   // 234.500015 (separately 234.5 -> 234)
      {49, 0x1.2ba992p-3f, 212, 0x1.406358p-2f, 74},    // 73.5 -> 74 (separately 73.4999924)
  };
  for (const Case& c : cases) {
    gWeightA = c.a;
    gWeightB = c.b;
    // Across: 8 rows (one block of the horizontal kernel); down: 11 pixels per
    // row (whole vectors and a tail of the vertical kernel).
    TBitmap across(2, 8, TPixelFormat::pf24bit), down(11, 2, TPixelFormat::pf24bit);
    for (int y = 0; y < 8; ++y) {
      across.SetValue(0, y, MakeColor(c.p, c.p, c.p));
      across.SetValue(1, y, MakeColor(c.q, c.q, c.q));
    }
    for (int x = 0; x < 11; ++x) {
      down.SetValue(x, 0, MakeColor(c.p, c.p, c.p));
      down.SetValue(x, 1, MakeColor(c.q, c.q, c.q));
    }
    const TColorValue want = MakeColor(c.expected, c.expected, c.expected);
    for (TKernelSet set : KernelSets()) {
      const TBitmap wide = ResampleTo(set, across, 3, 8, TwoWeights, 1.0f);
      const TBitmap tall = ResampleTo(set, down, 11, 3, TwoWeights, 1.0f);
      for (int y = 0; y < 8; ++y) EXPECT_EQ(wide.ColorAt(1, y), want) << int(c.p) << " row " << y;
      for (int x = 0; x < 11; ++x)
        EXPECT_EQ(tall.ColorAt(x, 1), want) << int(c.p) << " column " << x;
    }
  }
}

TEST(Resample, OvershootIsClampedNotWrapped) {
  // A hard black-to-white edge enlarged: the Lanczos lobes push the sums next to
  // the edge below 0 and above 255.
  TBitmap src(10, 1, TPixelFormat::pf24bit);
  for (int x = 0; x < 10; ++x) src.SetValue(x, 0, x < 5 ? 0 : 0xFFFFFF);
  // Recomputes the sums in double, unclamped, to prove that this image really overshoots. Without
  // that the checks on the output could pass even if no clamping took place.
  const auto c = resample::BuildContributors(10, 37, Lanczos3Filter, kLanczos3Support);
  double highest = 0, lowest = 255;
  for (int i = 0; i < 37; ++i) {
    double sum = 0;
    for (size_t t = c.first[size_t(i)]; t < c.first[size_t(i) + 1]; ++t)
      sum += (c.index[t] < 5 ? 0 : 255) * double(c.weight[t]);
    highest = std::max(highest, sum);
    lowest = std::min(lowest, sum);
  }
  // Half a step beyond the range matters: 255.3 would round to 255 anyway, but anything above
  // 255.5 rounds to 256, which wraps to 0 in a byte.
  ASSERT_GT(highest, 255.5);
  ASSERT_LT(lowest, -0.5);
  for (TKernelSet set : KernelSets()) {
    const TBitmap out = ResampleTo(set, src, 37, 1);
    for (int x = 0; x < 37; ++x) {
      const uint8_t g = GreenOf(out.ColorAt(x, 0));
      // The scale is 36 / 9 = 4, so output 16 is centred on pixel 4, the last black one, and
      // output 20 on pixel 5, the first white one. Outputs 17 to 19 lie on the slope and are not
      // checked.
      if (x <= 16) {
        EXPECT_LT(g, 128) << x;
      }
      if (x >= 20) {
        EXPECT_GE(g, 128) << x;
      }
    }
    EXPECT_EQ(out.ColorAt(0, 0), 0u);
    EXPECT_EQ(out.ColorAt(36, 0), 0xFFFFFFu);
  }
}

TEST(Resample, OnePixelTargetIsCentredOnTheFirstPixel) {
  // A uniform source gives its colour at any target, 1 x 1 included.
  TBitmap src(40, 30, TPixelFormat::pf24bit);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) src.SetValue(x, y, MakeColor(10, 20, 30));
  for (TKernelSet set : KernelSets())
    EXPECT_EQ(ResampleTo(set, src, 1, 1).ColorAt(0, 0), MakeColor(10, 20, 30));
  // The one output's table has output 0 on input 0, reaching out to three
  // source extents on each side folded back into the image.
  const auto c = resample::BuildContributors(40, 1, Lanczos3Filter, kLanczos3Support);
  // One output needs two offsets. This must hold before first[1] is read.
  ASSERT_EQ(c.first.size(), 2u);
  // The scale 1 / 40 widens the support of 3 to 120 pixels on each side, 241 positions in all,
  // less those whose weight is exactly 0.
  EXPECT_GE(c.first[1], 230u);  // j from about -120 to 120
  size_t best = 0;
  for (size_t t = 0; t < c.first[1]; ++t) {
    EXPECT_GE(c.index[t], 0);
    EXPECT_LT(c.index[t], 40);
    if (c.weight[t] > c.weight[best]) best = t;
  }
  // The heaviest weight sits on pixel 0, not in the middle of the image, because output 0 is
  // centred at 0 / scale = 0.
  EXPECT_EQ(c.index[best], 0);
}

TEST(Resample, SourceComesBack24BitAndDestinationIsOverwritten) {
  std::mt19937 rng(8);
  TBitmap src = RandomBitmap(12, 9, TPixelFormat::pf8bit, rng);
  TBitmap expanded(12, 9, TPixelFormat::pf24bit);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) expanded.SetValue(x, y, src.ColorAt(x, y));
  // The target keeps its 7 x 5 size but not its format, so it starts as 1-bit to show that the old
  // format has no influence.
  TBitmap dst(7, 5, TPixelFormat::pf1bit);
  Resample(src, dst, Lanczos3Filter, kLanczos3Support);
  EXPECT_TRUE(src == expanded);
  EXPECT_EQ(dst.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_TRUE(dst == RefResample(expanded, 7, 5, Lanczos3Filter, kLanczos3Support));
}

TEST(Resample, EmptyBitmapsFailBeforeAnythingChanges) {
  struct Case {
    int sw, sh, dw, dh;
    const char* message;
  };
  for (const Case& c :
       {Case{0, 5, 4, 4, "Source bitmap too small"}, Case{5, 0, 4, 4, "Source bitmap too small"},
        Case{0, 0, 0, 0, "Source bitmap too small"},
        Case{5, 5, 0, 4, "Destination bitmap too small"},
        Case{5, 5, 4, 0, "Destination bitmap too small"}}) {
    // An 8-bit source and a 32-bit target would both show a conversion to 24-bit made before the
    // sizes were checked.
    TBitmap src(c.sw, c.sh, TPixelFormat::pf8bit);
    src.Palette() = {{1, 2, 3, 0}};
    TBitmap dst(c.dw, c.dh, TPixelFormat::pf32bit);
    const TBitmap srcBefore = src, dstBefore = dst;
    try {
      Resample(src, dst, Lanczos3Filter, kLanczos3Support);
      // Without this line a call that throws nothing would go unnoticed, since the message is
      // compared only in the handler.
      ADD_FAILURE() << "no error for " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_TRUE(src == srcBefore);
    EXPECT_TRUE(dst == dstBefore);
  }
}

}  // namespace
}  // namespace quorv
