// JPEG files, baseline and progressive: every pixel is the library's own value (a grey
// one in blue, green and red alike).
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <random>

#include "TestFiles.h"
#include "core/imagefiles/JpegCodec.h"

namespace quorv {
namespace {

using TBytes = std::vector<uint8_t>;

// A file of noise, grey (1 channel) or colour (3, sampled 2 × 2 as the defaults say),
// from the library's own encoder.
TBytes NoiseJpeg(int width, int height, int channels, bool progressive) {
  std::mt19937 rng(uint32_t(width * 31 + height));
  TBytes pixels(size_t(width) * size_t(height) * size_t(channels));
  for (uint8_t& p : pixels) p = uint8_t(rng());
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width), c.image_height = JDIMENSION(height);
  c.input_components = channels, c.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  for (JSAMPROW row = pixels.data(); c.next_scanline < c.image_height; row += width * channels)
    jpeg_write_scanlines(&c, &row, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  TBytes file(out, out + size);
  std::free(out);
  return file;
}

// The library's own rows of the file, grey or blue-green-red.
TBytes LibraryRows(const TBytes& file, int width, int height, int channels) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  const int rowBytes = width * channels;
  TBytes rows(size_t(rowBytes) * size_t(height));
  for (JSAMPROW row = rows.data(); d.output_scanline < d.output_height; row += rowBytes)
    jpeg_read_scanlines(&d, &row, 1);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return rows;
}

// The library's rows as blue-green-red, a grey value in all three.
TBytes LibraryBgr(const TBytes& file, int width, int height, int channels) {
  const TBytes rows = LibraryRows(file, width, height, channels);
  if (channels == 3) return rows;
  TBytes bgr;
  bgr.reserve(rows.size() * 3);
  for (uint8_t g : rows) bgr.insert(bgr.end(), {g, g, g});
  return bgr;
}

// Grey rows are spread to 24 bits in place, at odd widths too; a progressive colour file
// is read from coefficients whose rows are given back to the system as the picture is
// written: wide and tall enough here for whole pages of them to go, in files with 1, 2
// and many rows of blocks.
TEST(JpegDecode, PixelsAreTheLibrarysOwn) {
  struct TCase {
    int width, height, channels;
    bool progressive;
  };
  for (const TCase& c :
       {TCase{37, 11, 1, false}, TCase{37, 11, 1, true}, TCase{1, 9, 1, true},
        TCase{130, 3, 1, true}, TCase{1000, 300, 3, true}, TCase{2051, 17, 3, true},
        TCase{640, 9, 3, true}, TCase{333, 200, 3, false}}) {
    const TBytes file = NoiseJpeg(c.width, c.height, c.channels, c.progressive);
    const TBytes bgr = LibraryBgr(file, c.width, c.height, c.channels);
    const TBitmap bmp = DecodeJpeg(file);
    ASSERT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(bmp.Width(), c.width);
    ASSERT_EQ(bmp.Height(), c.height);
    for (int y = 0; y < c.height; ++y)
      ASSERT_EQ(0, std::memcmp(bmp.ScanLine(y), bgr.data() + size_t(y) * size_t(c.width) * 3,
                               size_t(c.width) * 3))
          << c.width << " x " << c.height << " in " << c.channels << " channels"
          << (c.progressive ? ", progressive" : "") << ": row " << y;
  }
}

}  // namespace
}  // namespace quorv
