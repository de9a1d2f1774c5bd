// The PNG writer: rows filtered one by one (adaptive filter choice for colour rows,
// no filter for palette rows), the whole filtered picture deflated in one call, and
// the chunks written here.
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "core/imagefiles/PngCodec.h"
#include "core/imagefiles/PngFilters.h"

namespace quorv {
namespace {

// Compression level of libdeflate for each setting. On the 4K screenshots of
// bench/FilesBench.cpp, level 6 took a fifth of level 9's time for files 7 % larger
// (and a third of zlib's level 6 for files 1 % larger); level 1 took two thirds of
// level 6's time for files 20 % larger, level 12 some 30 times as long for files 8 %
// smaller.
int DeflateLevel(TPngLevel level) {
  switch (level) {
    case TPngLevel::Speed:
      return 1;
    case TPngLevel::Smallest:
      return 12;
    case TPngLevel::Balanced:
      break;
  }
  return 6;
}

// The picture's data goes into IDAT chunks of at most this many bytes.
constexpr size_t kImageDataChunk = size_t(1) << 20;

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const uint8_t* data, size_t n) {
  PutBigEndian(out, uint32_t(n));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data, data + n);
  PutBigEndian(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// The bitmap's palette as PLTE bytes, cut to what the bit depth can index and grown
// (black) to cover every index in use.
std::vector<uint8_t> PaletteFor(const TBitmap& bmp) {
  const size_t limit = size_t(1) << BitsPerPixel(bmp.PixelFormat());
  uint32_t maxIndex = 0;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) maxIndex = std::max(maxIndex, bmp.GetValue(x, y));
  const size_t count = std::max(std::min(bmp.Palette().size(), limit), size_t(maxIndex) + 1);
  std::vector<uint8_t> pal(count * 3);
  for (size_t i = 0; i < count && i < bmp.Palette().size(); ++i) {
    const TRGBQuad& q = bmp.Palette()[i];
    pal[3 * i] = q.r, pal[3 * i + 1] = q.g, pal[3 * i + 2] = q.b;
  }
  return pal;
}

// One bitmap row as PNG samples: R, G, B from 3- or 4-byte B, G, R pixels.
void ToRgb(const uint8_t* in, size_t step, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x, in += step, out += 3)
    out[0] = in[2], out[1] = in[1], out[2] = in[0];
}

// Every row with its filter byte in front: palette rows unfiltered, colour rows as
// the adaptive choice says.
TPixelBuffer FilteredRows(const TBitmap& bmp) {
  const TPixelFormat pf = bmp.PixelFormat();
  const bool indexed = IsIndexed(pf);
  const size_t n =
      indexed ? (size_t(bmp.Width()) * size_t(BitsPerPixel(pf)) + 7) / 8 : size_t(bmp.Width()) * 3;
  TPixelBuffer out;
  out.Allocate((n + 1) * size_t(bmp.Height()));
  if (indexed) {
    for (int y = 0; y < bmp.Height(); ++y) {
      uint8_t* o = out.data() + (n + 1) * size_t(y);
      o[0] = uint8_t(png::TFilter::None);
      std::memcpy(o + 1, bmp.ScanLine(y), n);
    }
    return out;
  }
  const TKernelSet set = BestKernelSet();
  const size_t step = size_t(BitsPerPixel(pf)) / 8;
  // Two raw rows, each behind kRowLead zero bytes.
  std::vector<uint8_t> buffer(2 * (png::kRowLead + n));
  uint8_t* row = buffer.data() + png::kRowLead;
  uint8_t* prev = row + n + png::kRowLead;
  for (int y = 0; y < bmp.Height(); ++y) {
    ToRgb(bmp.ScanLine(y), step, bmp.Width(), row);
    png::FilterRowAdaptive(set, row, prev, n, 3, out.data() + (n + 1) * size_t(y));
    std::swap(row, prev);
  }
  return out;
}

// The compressed stream: the first size bytes of buffer.
struct TCompressed {
  TPixelBuffer buffer;
  size_t size = 0;
};

TCompressed Deflate(const TPixelBuffer& data, TPngLevel level) {
  const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
      libdeflate_alloc_compressor(DeflateLevel(level)), libdeflate_free_compressor);
  if (!compressor) throw std::runtime_error("PNG encoding failed: out of memory");
  TCompressed out;
  out.buffer.Allocate(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
  out.size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.buffer.data(),
                                      out.buffer.size());
  if (out.size == 0) throw std::runtime_error("PNG encoding failed: the compressor found no room");
  return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const TBitmap& bmp, TPngLevel level) {
  if (bmp.Empty()) throw std::runtime_error("cannot encode an empty image as PNG");
  const TPixelFormat pf = bmp.PixelFormat();
  const bool indexed = IsIndexed(pf);
  const TCompressed compressed = Deflate(FilteredRows(bmp), level);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.reserve(compressed.size + compressed.size / kImageDataChunk * 12 + 1024);
  std::vector<uint8_t> header;
  PutBigEndian(header, uint32_t(bmp.Width()));
  PutBigEndian(header, uint32_t(bmp.Height()));
  // Bit depth, colour type (3 palette, 2 RGB), compression, filter method, no interlace.
  header.insert(header.end(),
                {uint8_t(indexed ? BitsPerPixel(pf) : 8), uint8_t(indexed ? 3 : 2), 0, 0, 0});
  PutChunk(out, "IHDR", header.data(), header.size());
  if (indexed) {
    const std::vector<uint8_t> palette = PaletteFor(bmp);
    PutChunk(out, "PLTE", palette.data(), palette.size());
  }
  for (size_t at = 0; at < compressed.size; at += kImageDataChunk)
    PutChunk(out, "IDAT", compressed.buffer.data() + at,
             std::min(kImageDataChunk, compressed.size - at));
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace quorv
