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

}  // namespace
}  // namespace quorv
