// Helpers shared by the codec tests: reading test images and comparing pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bitmap/Bitmap.h"

namespace quorv::test {

inline std::filesystem::path TestData(const std::string& sub) {
  return std::filesystem::path(QUORV_TESTDATA) / sub;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The names of the files in a folder with the given extension, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& dir, const std::string& ext) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ext) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A test-name-safe form of a file name.
inline std::string Identifier(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// Every pixel's colour equal within tolerance per channel.
inline void ExpectSameColours(const TBitmap& a, const TBitmap& b, int tolerance = 0) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TColorValue p = a.ColorAt(x, y), q = b.ColorAt(x, y);
      ASSERT_LE(std::abs(RedOf(p) - RedOf(q)), tolerance) << "red at " << x << ", " << y;
      ASSERT_LE(std::abs(GreenOf(p) - GreenOf(q)), tolerance) << "green at " << x << ", " << y;
      ASSERT_LE(std::abs(BlueOf(p) - BlueOf(q)), tolerance) << "blue at " << x << ", " << y;
    }
}

}  // namespace quorv::test
