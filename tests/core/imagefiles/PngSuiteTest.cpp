// PngSuite: every valid file decodes to the pixels its JSON lists, composited over
// white with the decoder's formula; every corrupt (x*) file is refused. Also what the
// decoder checks of the compressed picture.
#include <zlib.h>

#include <cmath>
#include <random>

#include "TestFiles.h"
#include "core/imagefiles/PngCodec.h"

namespace quorv {
namespace {

using namespace quorv::test;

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
      FAIL() << "corrupt file decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("PNG"), std::string::npos) << e.what();
    }
    return;
  }
  const std::string stem = name.substr(0, name.size() - 4);
  const bool sixteen = stem.substr(stem.size() - 2) == "16";
  const std::vector<int64_t> rgba = ReadJsonNumbers(TestData("pngsuite/json") / (stem + ".json"));
  const TBitmap bmp = DecodePng(data);
  ASSERT_EQ(rgba.size(), size_t(bmp.Width()) * size_t(bmp.Height()) * 4);
  const double max = sixteen ? 65535 : 255;
  const int tolerance = sixteen ? 1 : 0;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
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

// The offset and length of the data of the file's last IDAT chunk.
std::pair<size_t, size_t> LastImageData(const std::vector<uint8_t>& png) {
  std::pair<size_t, size_t> last{0, 0};
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t n =
        size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IDAT")) {
      last = {at + 8, n};
    }
    at += 12 + n;
  }
  return last;
}

// Every compressed byte is covered by its chunk's CRC, which is checked; zlib's checksum
// of the inflated rows is not (it costs more than the rest of the checks together).
TEST(PngChecks, ChunkCrcIsCheckedAndZlibChecksumIsNot) {
  TBitmap noisy(37, 23, TPixelFormat::pf24bit);
  for (int y = 0; y < noisy.Height(); ++y)
    for (int x = 0; x < noisy.Width(); ++x)
      noisy.SetValue(x, y, MakeColor(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * y)));
  const std::vector<uint8_t> good = EncodePng(noisy);
  const auto [data, n] = LastImageData(good);
  ASSERT_GT(n, 4u);

  std::vector<uint8_t> staleCrc = good;
  staleCrc[data + n / 2] ^= 0x10;
  EXPECT_THROW(DecodePng(staleCrc), std::runtime_error);

  std::vector<uint8_t> wrongAdler = good;
  wrongAdler[data + n - 1] ^= 0x10;
  const uLong crc = crc32(0, wrongAdler.data() + data - 4, uInt(n + 4));
  for (int i = 0; i < 4; ++i) wrongAdler[data + n + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
  EXPECT_EQ(DecodePng(wrongAdler), noisy);
}

// A picture whose data comes in many chunks and is not all filtered alike (noise above,
// a gradient below) reads back whole, and a wrong CRC in any of its chunks is refused.
TEST(PngChecks, PictureInManyChunksReadsBackAndEveryChunkIsChecked) {
  TBitmap src(1001, 700, TPixelFormat::pf24bit);
  std::mt19937 rng(3);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x)
      src.SetValue(x, y,
                   y < 400 ? TColorValue(rng() & 0xffffff)
                           : MakeColor(uint8_t(x + y), uint8_t(x * 3 + y), uint8_t(x * y)));
  const std::vector<uint8_t> good = EncodePng(src);
  EXPECT_EQ(DecodePng(good), src);
  std::vector<size_t> ends;  // where each chunk ends, after its CRC
  for (size_t at = 8; at + 12 <= good.size();) {
    at += 12 + (size_t(good[at]) << 24 | size_t(good[at + 1]) << 16 | size_t(good[at + 2]) << 8 |
                good[at + 3]);
    ends.push_back(at);
  }
  ASSERT_GE(ends.size(), 4u);  // IHDR, IDAT, IDAT, ..., IEND
  for (size_t i = 1; i < ends.size(); ++i) {
    std::vector<uint8_t> bad = good;
    bad[ends[i] - 1] ^= 0x01;
    EXPECT_THROW(DecodePng(bad), std::runtime_error) << "chunk " << i;
  }
  EXPECT_THROW(DecodePng(std::span(good).first(good.size() - 12)), std::runtime_error);
}

// What follows the picture's compressed stream is limited by its size alone, whether it
// lies in the picture's last chunk or in chunks of its own.
TEST(PngChecks, DataAfterThePictureIsLimitedHoweverItIsChunked) {
  TBitmap grey(8, 8, TPixelFormat::pf24bit);
  std::vector<uint8_t> rows;
  for (int y = 0; y < 8; ++y) {
    rows.push_back(0);  // no filter
    for (int x = 0; x < 8; ++x) {
      rows.push_back(uint8_t(x * 30 + y));
      grey.SetValue(x, y, MakeColor(uint8_t(x * 30 + y), uint8_t(x * 30 + y), uint8_t(x * 30 + y)));
    }
  }
  std::vector<uint8_t> stream(compressBound(uLong(rows.size())));
  uLongf n = uLongf(stream.size());
  ASSERT_EQ(compress(stream.data(), &n, rows.data(), uLong(rows.size())), Z_OK);
  stream.resize(n);
  struct TCase {
    size_t after, chunk;
    bool refused;
  };
  for (const TCase& c :
       {TCase{100 << 10, 1 << 20, true}, TCase{100 << 10, 8 << 10, true},
        TCase{100 << 10, 1000, true}, TCase{100, 1 << 20, false}, TCase{100, 16, false}}) {
    std::vector<uint8_t> data = stream;
    data.resize(stream.size() + c.after, 0x55);
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto append = [&](const std::vector<uint8_t>& chunk) {
      png.insert(png.end(), chunk.begin(), chunk.end());
    };
    append(PngChunk("IHDR", {0, 0, 0, 8, 0, 0, 0, 8, 8, 0, 0, 0, 0}));
    for (size_t at = 0; at < data.size(); at += c.chunk)
      append(PngChunk(
          "IDAT", std::vector<uint8_t>(data.begin() + long(at),
                                       data.begin() + long(std::min(data.size(), at + c.chunk)))));
    append(PngChunk("IEND", {}));
    const std::string name =
        std::to_string(c.after) + " bytes in chunks of " + std::to_string(c.chunk);
    if (!c.refused) {
      EXPECT_EQ(DecodePng(png), grey) << name;
      continue;
    }
    try {
      DecodePng(png);
      ADD_FAILURE() << name << ": opened";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "invalid PNG data: too much image data after the picture") << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite,
                         testing::ValuesIn(FilesIn(TestData("pngsuite/png"), ".png")),
                         [](const auto& row) { return Identifier(row.param); });

}  // namespace
}  // namespace quorv
