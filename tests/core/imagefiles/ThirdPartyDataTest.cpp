// The third-party image suites the codec tests read: each folder is there and holds
// images, or the run says which folder is missing (the tests over its files then have
// nothing to run).
#include "TestFiles.h"

namespace quorv {
namespace {

using namespace quorv::test;

TEST(ThirdPartyData, EveryFolderHoldsItsImages) {
  const struct {
    const char* folder;
    const char* ext;
  } folders[] = {{"pngsuite/png", ".png"}, {"pngsuite/json", ".json"},
                 {"bmpsuite/g", ".bmp"},   {"bmpsuite/q", ".bmp"},
                 {"bmpsuite/b", ".bmp"},   {"bmpsuite/reference", ".png"}};
  for (const auto& f : folders)
    EXPECT_FALSE(FilesIn(TestData(f.folder), f.ext).empty())
        << "no " << f.ext << " files in the test data folder " << TestData(f.folder)
        << " (the third-party suites live in tests/data/third-party; QUORV_TESTDATA_DIR names "
           "another copy)";
}

}  // namespace
}  // namespace quorv
