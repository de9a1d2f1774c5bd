// Helpers shared by the codec tests: reading test images and comparing pixels.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bitmap/Bitmap.h"

namespace quorv::test {

// The third-party image suites: the repository's copy, or the folder named by
// QUORV_TESTDATA_DIR when that is set.
inline std::filesystem::path TestData(const std::string& sub) {
  const char* dir = std::getenv("QUORV_TESTDATA_DIR");
  return std::filesystem::path(dir && *dir ? dir : QUORV_TESTDATA) / sub;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The names of the files in a folder with the given extension, sorted; none when the
// folder cannot be read (ThirdPartyData then says which folder is missing).
inline std::vector<std::string> FilesIn(const std::filesystem::path& dir, const std::string& ext) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(dir, error))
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

// A PNG chunk: length, type, data and CRC.
inline std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  out.reserve(12 + data.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(data.size() >> shift));
  for (char c : type) out.push_back(uint8_t(c));
  for (uint8_t b : data) out.push_back(b);
  const uLong crc = crc32(0, out.data() + 4, uInt(out.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
  return out;
}

}  // namespace quorv::test
