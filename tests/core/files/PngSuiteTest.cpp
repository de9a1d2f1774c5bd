// PngSuite: every valid file decodes to the pixels its JSON lists, composited over
// white with the decoder's formula; every corrupt (x*) file is refused.
#include <cmath>

#include "TestFiles.h"
#include "files/PngCodec.h"

namespace quorv {
namespace {

using namespace quorv::test;

// Digits gather in a token that is stored when the next non-digit arrives, so the last number
// needs a character after it, such as the closing bracket. Signs and decimal points only separate:
// "1.5" would give 1 and 5. A file that cannot be opened gives an empty list.
std::vector<int64_t> ReadJsonNumbers(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<int64_t> v;
  std::string token;
  char c;
  while (in.get(c)) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      token += c;
    } else if (!token.empty()) {
      v.push_back(std::stoll(token));
      token.clear();
    }
  }
  return v;
}

// The JSON's straight RGBA over white, with full-precision arithmetic rounded once.
uint8_t OverWhite(int64_t c, int64_t a, double max) {
  // Black at alpha 128 of 255 gives 255 * 127 / 255 / 255 * 255 = 127; white stays 255 at any
  // alpha.
  return uint8_t(
      std::lround((double(c) * double(a) + max * (max - double(a))) / max / max * 255.0));
}

class PngSuite : public testing::TestWithParam<std::string> {};

TEST_P(PngSuite, DecodesToTheListedPixelsOrRefusesCorruptFiles) {
  const std::string name = GetParam();
  const std::vector<uint8_t> data = ReadBytes(TestData("pngsuite/png") / name);
  if (name[0] == 'x') {
    try {
      DecodePng(data);
      // FAIL returns from the test body and is no exception, so the handler below does not swallow
      // it.
      FAIL() << "corrupt file decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("PNG"), std::string::npos) << e.what();
    }
    return;
  }
  const std::string stem = name.substr(0, name.size() - 4);
  // The end of the name picks the sample range: a stem ending in "16" is scaled from 65535, any
  // other from 255.
  const bool sixteen = stem.substr(stem.size() - 2) == "16";
  const std::vector<int64_t> rgba = ReadJsonNumbers(TestData("pngsuite/json") / (stem + ".json"));
  const TBitmap bmp = DecodePng(data);
  // Four numbers per pixel. Stopping here on a mismatch keeps the loop from indexing past the
  // list.
  ASSERT_EQ(rgba.size(), size_t(bmp.Width()) * size_t(bmp.Height()) * 4);
  const double max = sixteen ? 65535 : 255;
  const int tolerance = sixteen ? 1 : 0;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      // In a picture 32 wide, pixel (3, 2) starts at (2 * 32 + 3) * 4 = 268.
      const size_t i = (size_t(y) * size_t(bmp.Width()) + size_t(x)) * 4;
      const TColorValue got = bmp.ColorAt(x, y);
      const int want[] = {OverWhite(rgba[i], rgba[i + 3], max),
                          OverWhite(rgba[i + 1], rgba[i + 3], max),
                          OverWhite(rgba[i + 2], rgba[i + 3], max)};
      ASSERT_LE(std::abs(RedOf(got) - want[0]), tolerance) << "at " << x << ", " << y;
      ASSERT_LE(std::abs(GreenOf(got) - want[1]), tolerance) << "at " << x << ", " << y;
      ASSERT_LE(std::abs(BlueOf(got) - want[2]), tolerance) << "at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite,
                         testing::ValuesIn(FilesIn(TestData("pngsuite/png"), ".png")),
                         [](const auto& row) { return Identifier(row.param); });

}  // namespace
}  // namespace quorv
