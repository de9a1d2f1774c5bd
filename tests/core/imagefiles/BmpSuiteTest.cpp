// BMP Suite: good files match their reference pictures; questionable and bad files
// decode or are refused with an error, never worse.
#include <map>

#include "TestFiles.h"
#include "core/imagefiles/BmpCodec.h"
#include "core/imagefiles/PngCodec.h"

namespace quorv {
namespace {

using namespace quorv::test;

std::map<std::string, std::string> ReferencePairs() {
  std::ifstream in(TestData("bmpsuite/reference/pairs.tsv"));
  std::map<std::string, std::string> pairs;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) pairs[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return pairs;
}

class GoodBmp : public testing::TestWithParam<std::string> {};

TEST_P(GoodBmp, MatchesItsReference) {
  const std::string file = "g/" + GetParam();
  std::string ref = ReferencePairs().at(file);
  // A "-v" reference shows non-square pixels stretched; its "-e" sibling keeps the
  // file's own pixel grid.
  if (ref.ends_with("-v.png")) ref.replace(ref.size() - 6, 6, "-e.png");
  const TBitmap bmp = DecodeBmp(ReadBytes(TestData("bmpsuite") / file));
  const TBitmap want = DecodePng(ReadBytes(TestData("bmpsuite/reference") / ref));
  ExpectSameColours(bmp, want);
}

INSTANTIATE_TEST_SUITE_P(Files, GoodBmp, testing::ValuesIn(FilesIn(TestData("bmpsuite/g"), ".bmp")),
                         [](const auto& row) { return Identifier(row.param); });

class OtherBmp : public testing::TestWithParam<std::string> {};

TEST_P(OtherBmp, DecodesOrIsRefusedWithAMessage) {
  const std::vector<uint8_t> data = ReadBytes(TestData("bmpsuite") / GetParam());
  try {
    const TBitmap bmp = DecodeBmp(data);
    EXPECT_FALSE(bmp.Empty());
  } catch (const std::runtime_error& e) {
    EXPECT_GT(std::string(e.what()).size(), 10u);
  }
}

std::vector<std::string> QuestionableAndBad() {
  std::vector<std::string> names;
  for (const char* dir : {"q", "b"})
    for (const std::string& n : FilesIn(TestData("bmpsuite") / dir, ".bmp"))
      names.push_back(std::string(dir) + "/" + n);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Files, OtherBmp, testing::ValuesIn(QuestionableAndBad()),
                         [](const auto& row) { return Identifier(row.param); });

// A 32-bit picture is written as B, G, R, 0: rows whose fourth bytes are 0 straight from
// the picture, the others from a copy.
TEST(BmpFile, ThirtyTwoBitRowsAreWrittenWithFourthBytesZero) {
  TBitmap bmp(3, 3, TPixelFormat::pf32bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = bmp.ScanLine(y) + 4 * x;
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = y == 1 ? 0xAB : 0;
    }
  const TBmpFile file = BmpFile(bmp);
  ASSERT_EQ(file.pieces.size(), 4u);  // the headers, then the rows bottom-up
  for (int y = 0; y < 3; ++y) {
    const std::span<const uint8_t> row = file.pieces[size_t(3 - y)];
    EXPECT_EQ(row.data() == bmp.ScanLine(y), y != 1) << "row " << y;
    for (int x = 0; x < 3; ++x) {
      const uint8_t* p = row.data() + 4 * x;
      EXPECT_EQ((std::vector<uint8_t>(p, p + 4)),
                (std::vector<uint8_t>{uint8_t(x), uint8_t(y), uint8_t(x + y), 0}))
          << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace quorv
