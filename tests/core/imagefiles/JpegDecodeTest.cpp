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

TEST(JpegDecode, GreyPixelsAreTheLibrarysGreyValues) {
  struct TCase {
    int width, height;
    bool progressive;
  };
  for (const TCase& c :
       {TCase{37, 11, false}, TCase{37, 11, true}, TCase{1, 9, true}, TCase{130, 3, true}}) {
    const TBytes file = NoiseJpeg(c.width, c.height, 1, c.progressive);
    const TBytes grey = LibraryRows(file, c.width, c.height, 1);
    const TBitmap bmp = DecodeJpeg(file);
    ASSERT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(bmp.Width(), c.width);
    ASSERT_EQ(bmp.Height(), c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const uint8_t g = grey[size_t(y) * size_t(c.width) + size_t(x)];
        ASSERT_EQ(bmp.ColorAt(x, y), MakeColor(g, g, g))
            << c.width << " x " << c.height << (c.progressive ? " progressive" : "") << " at " << x
            << ", " << y;
      }
  }
}

// A progressive colour file is read from coefficients whose rows are given back to the
// system as the picture is written: wide and tall enough here for whole pages of them to
// go, in files with 1, 2 and many rows of blocks.
TEST(JpegDecode, ColourPixelsAreTheLibrarysOwn) {
  struct TCase {
    int width, height;
    bool progressive;
  };
  for (const TCase& c : {TCase{1000, 300, true}, TCase{2051, 17, true}, TCase{640, 9, true},
                         TCase{333, 200, false}}) {
    const TBytes file = NoiseJpeg(c.width, c.height, 3, c.progressive);
    const TBytes bgr = LibraryRows(file, c.width, c.height, 3);
    const TBitmap bmp = DecodeJpeg(file);
    ASSERT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(bmp.Width(), c.width);
    ASSERT_EQ(bmp.Height(), c.height);
    for (int y = 0; y < c.height; ++y)
      ASSERT_EQ(0, std::memcmp(bmp.ScanLine(y), bgr.data() + size_t(y) * size_t(c.width) * 3,
                               size_t(c.width) * 3))
          << c.width << " x " << c.height << " row " << y;
  }
}

}  // namespace
}  // namespace quorv
