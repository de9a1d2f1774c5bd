// The PNG writer: files that libpng and Pillow read back to the same pixels, for every
// pixel format, odd sizes and every compression level; the filter of each row as the
// choice says; the portable and AVX2 filters and costs equal to the definitions.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

#include "TestFiles.h"
#include "core/imagefiles/PngCodec.h"
#include "core/imagefiles/PngFilters.h"
#include "core/simd/Simd.h"

namespace quorv {
namespace {

using namespace quorv::test;
namespace fs = std::filesystem;

const TPixelFormat kAllFormats[] = {TPixelFormat::pf1bit,  TPixelFormat::pf4bit,
                                    TPixelFormat::pf8bit,  TPixelFormat::pf24bit,
                                    TPixelFormat::pf32bit, TPixelFormat::pfDevice};
const std::pair<int, int> kSizes[] = {{1, 1}, {3, 5}, {17, 9}, {1, 13}, {70, 4}, {129, 6}};
const TPngLevel kLevels[] = {TPngLevel::Speed, TPngLevel::Balanced, TPngLevel::Smallest};

// A picture that gives every filter something to win: flat bands, repeated rows,
// gradients and noise. Palette formats get random indexes over a full random palette.
TBitmap Mixed(TPixelFormat pf, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  TBitmap b(w, h, pf);
  if (IsIndexed(pf)) {
    for (int i = 0; i < (1 << BitsPerPixel(pf)); ++i)
      b.Palette().push_back(TRGBQuad{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetValue(x, y, rng() % b.Palette().size());
    return b;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int noise = int(rng() % 9) - 4;
      const auto c = [&](int v) { return uint8_t(std::clamp(v, 0, 255)); };
      switch (y % 4) {
        case 0:  // gradient with noise
          b.SetValue(x, y, MakeColor(c(x * 5 + y * 3 + noise), c(200 - x * 2 + noise), c(y * 9)));
          break;
        case 1:  // the row above again
          b.SetValue(x, y, b.ColorAt(x, y - 1));
          break;
        case 2:  // a plane
          b.SetValue(x, y, MakeColor(c(x * 3 + y * 2), c(x + y * 5), c(255 - x - y)));
          break;
        default:  // noise
          b.SetValue(x, y, rng() & 0xFFFFFF);
      }
    }
  // Device and 32-bit bitmaps: the spare byte must not reach the file.
  if (BitsPerPixel(pf) == 32)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.ScanLine(y)[size_t(x) * 4 + 3] = uint8_t(rng());
  return b;
}

std::string FormatName(TPixelFormat pf) {
  return pf == TPixelFormat::pfDevice ? "device" : std::to_string(BitsPerPixel(pf)) + "bit";
}

void ExpectSamePicture(const TBitmap& src, const TBitmap& back) {
  ExpectSameColours(src, back);
  if (IsIndexed(src.PixelFormat())) {
    EXPECT_EQ(back.PixelFormat(), src.PixelFormat());
    EXPECT_EQ(back.Palette(), src.Palette());
  } else {
    EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
  }
}

class PngWriter : public testing::TestWithParam<TPixelFormat> {};

TEST_P(PngWriter, LibpngReadsBackEveryPixelAtEveryLevel) {
  for (const auto& [w, h] : kSizes)
    for (TPngLevel level : kLevels) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " level " +
                   std::to_string(int(level)));
      const TBitmap src = Mixed(GetParam(), w, h, uint32_t(w * 31 + h));
      ExpectSamePicture(src, DecodePng(EncodePng(src, level)));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PngWriter, testing::ValuesIn(kAllFormats),
                         [](const auto& row) { return FormatName(row.param); });

// The filtered rows of a file: its IDAT data inflated.
std::vector<uint8_t> InflatedImageData(const std::vector<uint8_t>& png, size_t size) {
  std::vector<uint8_t> z;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t n =
        size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IDAT"))
      z.insert(z.end(), png.begin() + long(at) + 8, png.begin() + long(at + 8 + n));
    at += 12 + n;
  }
  std::vector<uint8_t> out(size);
  uLongf got = uLongf(size);
  EXPECT_EQ(uncompress(out.data(), &got, z.data(), uLong(z.size())), Z_OK);
  EXPECT_EQ(got, uLongf(size));
  return out;
}

TEST(PngWriterFilters, EachRowHasTheChosenFilter) {
  const int w = 61, h = 24;
  const TBitmap src = Mixed(TPixelFormat::pf24bit, w, h, 7);
  const size_t n = size_t(w) * 3;
  const std::vector<uint8_t> rows = InflatedImageData(EncodePng(src), (n + 1) * size_t(h));
  std::vector<uint8_t> raw(2 * (png::kRowLead + n)), out(n);
  uint8_t* row = raw.data() + png::kRowLead;
  uint8_t* prev = row + n + png::kRowLead;
  std::set<int> used;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const TColorValue c = src.ColorAt(x, y);
      row[3 * x] = RedOf(c), row[3 * x + 1] = GreenOf(c), row[3 * x + 2] = BlueOf(c);
    }
    const auto filter = png::ChooseFilter(png::FilterCosts(TKernelSet::Portable, row, prev, n, 3));
    ASSERT_EQ(rows[(n + 1) * size_t(y)], int(filter)) << "row " << y;
    png::FilterRow(TKernelSet::Portable, filter, row, prev, n, 3, out.data());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), rows.begin() + long((n + 1) * size_t(y) + 1)))
        << "row " << y;
    used.insert(int(filter));
    std::swap(row, prev);
  }
  EXPECT_GE(used.size(), 2u) << "the picture should make more than Sub win";
}

// Sub unless another filter costs under half as much, then the cheapest.
TEST(PngWriterFilters, ChoiceFavoursSub) {
  using enum png::TFilter;
  const struct {
    png::TCosts costs;
    png::TFilter want;
  } cases[] = {
      {{{100, 100, 100, 100, 100}}, Sub},    {{{60, 100, 51, 70, 80}}, Sub},
      {{{60, 100, 49, 70, 80}}, Up},         {{{60, 100, 49, 30, 20}}, Paeth},
      {{{10, 100, 49, 30, 20}}, None},       {{{0, 0, 0, 0, 0}}, Sub},
      {{{100, 100, 100, 45, 100}}, Average},
  };
  for (const auto& c : cases)
    EXPECT_EQ(png::ChooseFilter(c.costs), c.want)
        << c.costs.of[0] << " " << c.costs.of[1] << " " << c.costs.of[2] << " " << c.costs.of[3]
        << " " << c.costs.of[4];
}

// Rows of random bytes with the extremes the arithmetic can trip on mixed in.
std::vector<uint8_t> RandomRow(std::mt19937& rng, size_t n) {
  static constexpr uint8_t kEdges[] = {0, 1, 127, 128, 129, 254, 255};
  std::vector<uint8_t> v(png::kRowLead + n);
  for (size_t i = png::kRowLead; i < v.size(); ++i)
    v[i] = rng() % 3 == 0 ? kEdges[rng() % 7] : uint8_t(rng());
  return v;
}

// The portable filters against the definitions, spelled out once more here.
uint8_t Expected(int f, int x, int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  const int predict[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
  return uint8_t(x - predict[f]);
}

// Calls check(set, row, prev, n, bpp, what) on random rows of every length up to 300
// bytes, for every kernel set and pixel size; row and prev have kRowLead zeros in front.
template <class Check>
void OnRandomRows(uint32_t seed, Check check) {
  std::mt19937 rng(seed);
  for (TKernelSet set : {TKernelSet::Portable, BestKernelSet()})
    for (size_t bpp : {1, 2, 3, 4, 6, 8})
      for (int trial = 0; trial < 40; ++trial) {
        const size_t n = rng() % 300;
        const std::vector<uint8_t> rowBytes = RandomRow(rng, n), prevBytes = RandomRow(rng, n);
        const std::string what = (set == TKernelSet::Avx2 ? "avx2" : "portable") +
                                 std::string(", bpp ") + std::to_string(bpp) + ", " +
                                 std::to_string(n) + " bytes";
        check(set, rowBytes.data() + png::kRowLead, prevBytes.data() + png::kRowLead, n, bpp, what);
      }
}

TEST(PngFilterKernels, EveryKernelSetFiltersAsDefined) {
  OnRandomRows(5, [](TKernelSet set, const uint8_t* r, const uint8_t* p, size_t n, size_t bpp,
                     const std::string& what) {
    const png::TCosts costs = png::FilterCosts(set, r, p, n, bpp);
    for (int f = 0; f < png::kFilterCount; ++f) {
      std::vector<uint8_t> want(n), got(n);
      uint64_t cost = 0;
      for (size_t i = 0; i < n; ++i) {
        want[i] = Expected(f, r[i], r[i - bpp], p[i], p[i - bpp]);
        cost += uint64_t(std::abs(int(int8_t(want[i]))));
      }
      png::FilterRow(set, png::TFilter(f), r, p, n, bpp, got.data());
      ASSERT_EQ(got, want) << what << ", filter " << f;
      ASSERT_EQ(costs.of[f], cost) << what << ", filter " << f;
    }
  });
}

// Restoring undoes filtering, in every kernel set, for every filter and pixel size.
TEST(PngFilterKernels, EveryKernelSetRestoresFilteredRows) {
  OnRandomRows(7, [](TKernelSet set, const uint8_t* r, const uint8_t* p, size_t n, size_t bpp,
                     const std::string& what) {
    for (int f = 0; f < png::kFilterCount; ++f) {
      std::vector<uint8_t> row(n);
      png::FilterRow(TKernelSet::Portable, png::TFilter(f), r, p, n, bpp, row.data());
      png::UnfilterRow(set, png::TFilter(f), row.data(), p, n, bpp);
      ASSERT_TRUE(std::equal(row.begin(), row.end(), r)) << what << ", filter " << f;
    }
  });
}

// Pillow, a decoder of its own, reads every format and level to the same pixels.
TEST(PngWriterPillow, ReadsBackEveryPixel) {
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pil is not installed: the files are not checked with Pillow";
  const fs::path dir = fs::temp_directory_path() / ("quorv-png-pillow-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int count = 0;
  for (TPixelFormat pf : kAllFormats)
    for (const auto& [w, h] : kSizes)
      for (TPngLevel level : kLevels) {
        const TBitmap src = Mixed(pf, w, h, uint32_t(count));
        std::string rgb;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const TColorValue c = src.ColorAt(x, y);
            rgb += {char(RedOf(c)), char(GreenOf(c)), char(BlueOf(c))};
          }
        const std::vector<uint8_t> png = EncodePng(src, level);
        const std::string stem = (dir / std::to_string(count++)).string();
        std::ofstream(stem + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        std::ofstream(stem + ".rgb", std::ios::binary) << rgb;
      }
  const std::string script =
      "import glob, sys\n"
      "from PIL import Image\n"
      "bad = []\n"
      "for p in sorted(glob.glob(sys.argv[1] + '/*.png')):\n"
      "    im = Image.open(p); im.load()\n"
      "    if im.convert('RGB').tobytes() != open(p[:-4] + '.rgb', 'rb').read(): bad.append(p)\n"
      "print(len(glob.glob(sys.argv[1] + '/*.png')), ' '.join(bad))\n";
  std::ofstream(dir / "check.py") << script;
  FILE* pipe = popen(
      ("/usr/bin/python3 " + (dir / "check.py").string() + " " + dir.string() + " 2>&1").c_str(),
      "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[4096];
  while (size_t got = fread(buf, 1, sizeof buf, pipe)) output.append(buf, got);
  EXPECT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output, std::to_string(count) + " \n") << "files Pillow read differently";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quorv
