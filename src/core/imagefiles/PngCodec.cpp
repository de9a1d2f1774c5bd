#include "core/imagefiles/PngCodec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/bitmap/Bitmap.h"
#include "core/imagefiles/ImageLimits.h"

namespace quorv {
namespace {

// Encoder settings. On screen pictures and photos alike, the Sub filter on every row
// with zlib's default strategy at level 6 gave smaller files in less time than
// choosing a filter per row (measured with bench/FilesBench.cpp).
constexpr int kCompressionLevel = 6;
constexpr int kFilters = PNG_FILTER_SUB;

// Limits of the decoder besides kMaxPngPixelBitsPerByte. Chunks other than the picture's
// own are skipped unread; libpng's caps on stored chunks and on one chunk's memory back
// that up.
constexpr png_uint_32 kMaxStoredChunks = 128;
constexpr png_alloc_size_t kMaxChunkMemory = 1 << 20;
// Once every row is in, libpng reads on to the end of the compressed stream; what follows
// a sound picture is a few bytes, so anything beyond this is refused rather than inflated.
constexpr size_t kMaxTrailingImageData = 16 << 10;

struct TIoState {
  std::span<const uint8_t> in;
  size_t pos = 0;
  std::vector<uint8_t>* out = nullptr;
  std::string message;
  // Reading rows: the rows are done once libpng's row counter reaches the last row of
  // the last pass; from then on at most kMaxTrailingImageData bytes are handed out.
  bool readingRows = false;
  png_uint_32 height = 0;
  bool interlaced = false;
  size_t rowsDoneAt = 0;
};

bool RowsDone(png_structp png, const TIoState& s) {
  return s.interlaced ? png_get_current_pass_number(png) >= 7
                      : png_get_current_row_number(png) >= s.height;
}

void OnError(png_structp png, png_const_charp msg) {
  static_cast<TIoState*>(png_get_error_ptr(png))->message = msg;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t n) {
  auto* s = static_cast<TIoState*>(png_get_io_ptr(png));
  if (n > s->in.size() - s->pos) png_error(png, "the file is truncated");
  if (s->readingRows && RowsDone(png, *s)) {
    if (s->rowsDoneAt == 0) s->rowsDoneAt = s->pos;
    if (s->pos + n - s->rowsDoneAt > kMaxTrailingImageData)
      png_error(png, "too much image data after the picture");
  }
  std::memcpy(out, s->in.data() + s->pos, n);
  s->pos += n;
}

void WriteBytes(png_structp png, png_bytep data, size_t n) {
  auto* s = static_cast<TIoState*>(png_get_io_ptr(png));
  s->out->insert(s->out->end(), data, data + n);
}

void Flush(png_structp) {}

uint8_t OverWhite(uint8_t c, uint8_t a) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); }

class TDecoder {
 public:
  explicit TDecoder(std::span<const uint8_t> data) {
    io_.in = data;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io_, OnError, OnWarning);
    if (!png_) throw std::runtime_error("out of memory");
    info_ = png_create_info_struct(png_);
  }
  ~TDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }

  bool Run() {
    if (setjmp(png_jmpbuf(png_))) return false;
    if (!info_) png_error(png_, "out of memory");
    png_set_read_fn(png_, &io_, ReadBytes);
    png_set_user_limits(png_, png_uint_32(kMaxPixels), png_uint_32(kMaxPixels));
    png_set_chunk_cache_max(png_, kMaxStoredChunks);
    png_set_chunk_malloc_max(png_, kMaxChunkMemory);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Every byte of the compressed stream is already covered by its chunk's CRC, which
    // is checked; zlib's own checksum over the inflated picture is skipped.
    png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png_, info_);
    const int64_t w = png_get_image_width(png_, info_), h = png_get_image_height(png_, info_);
    const int colorType = png_get_color_type(png_, info_);
    const int depth = png_get_bit_depth(png_, info_);
    CheckImageData(w, h, io_.in.size(),
                   kMaxPngPixelBitsPerByte / (depth * png_get_channels(png_, info_)));
    const bool indexed =
        colorType == PNG_COLOR_TYPE_PALETTE && !png_get_valid(png_, info_, PNG_INFO_tRNS);
    if (indexed) {
      png_set_packing(png_);
    } else {
      png_set_expand(png_);
      png_set_scale_16(png_);
      png_set_gray_to_rgb(png_);
      png_set_bgr(png_);
    }
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    const size_t channels = png_get_channels(png_, info_);
    io_.height = png_uint_32(h);
    io_.interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    io_.readingRows = true;
    if (indexed) {
      ReadIndexed(int(w), int(h), depth);
    } else if (channels == 3) {
      out_.ResetUninitialized(int(w), int(h), TPixelFormat::pf24bit);
      ReadRowsIntoBitmap();
    } else {
      out_.ResetUninitialized(int(w), int(h), TPixelFormat::pf24bit);
      ReadRows(size_t(w) * 4, [&](const uint8_t* in, int y) {
        uint8_t* o = out_.ScanLine(y);
        for (int64_t x = 0; x < w; ++x, in += 4, o += 3)
          o[0] = OverWhite(in[0], in[3]), o[1] = OverWhite(in[1], in[3]),
          o[2] = OverWhite(in[2], in[3]);
      });
    }
    io_.readingRows = false;
    png_read_end(png_, nullptr);
    return true;
  }
  const std::string& Message() const { return io_.message; }
  TBitmap& Result() { return out_; }

 private:
  // Hands each decoded row to take(row, y): straight from a one-row buffer, or, for
  // interlaced images, once the whole image is in.
  template <class Take>
  void ReadRows(size_t rowBytes, Take take) {
    const int h = int(png_get_image_height(png_, info_));
    if (png_get_interlace_type(png_, info_) == PNG_INTERLACE_NONE) {
      buffer_.resize(rowBytes);
      for (int y = 0; y < h; ++y) {
        png_read_row(png_, buffer_.data(), nullptr);
        take(buffer_.data(), y);
      }
      return;
    }
    buffer_.resize(rowBytes * size_t(h));
    rows_.resize(size_t(h));
    for (size_t y = 0; y < rows_.size(); ++y) rows_[y] = buffer_.data() + y * rowBytes;
    png_read_image(png_, rows_.data());
    for (int y = 0; y < h; ++y) take(rows_[size_t(y)], y);
  }

  // Rows that need no conversion go straight into the bitmap.
  void ReadRowsIntoBitmap() {
    if (png_get_interlace_type(png_, info_) == PNG_INTERLACE_NONE) {
      for (int y = 0; y < out_.Height(); ++y) png_read_row(png_, out_.ScanLine(y), nullptr);
      return;
    }
    rows_.resize(size_t(out_.Height()));
    for (int y = 0; y < out_.Height(); ++y) rows_[size_t(y)] = out_.ScanLine(y);
    png_read_image(png_, rows_.data());
  }

  void ReadIndexed(int w, int h, int depth) {
    out_.ResetUninitialized(w, h,
                            depth == 1   ? TPixelFormat::pf1bit
                            : depth == 8 ? TPixelFormat::pf8bit
                                         : TPixelFormat::pf4bit);
    png_colorp pal = nullptr;
    int count = 0;
    png_get_PLTE(png_, info_, &pal, &count);
    for (int i = 0; i < count; ++i)
      out_.Palette().push_back(TRGBQuad{pal[i].blue, pal[i].green, pal[i].red, 0});
    ReadRows(size_t(w), [&](const uint8_t* row, int y) {
      for (int x = 0; x < w; ++x) out_.SetValue(x, y, row[x]);
    });
  }

  // Everything that owns memory is a member: an error longjmps out of Run, past the
  // destructors of its locals.
  TIoState io_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  TBitmap out_;
  std::vector<uint8_t> buffer_;
  std::vector<png_bytep> rows_;
};

class TEncoder {
 public:
  TEncoder() {
    io_.out = &out_;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io_, OnError, OnWarning);
    if (!png_) throw std::runtime_error("out of memory");
    info_ = png_create_info_struct(png_);
  }
  ~TEncoder() { png_destroy_write_struct(&png_, &info_); }

  bool Run(const TBitmap& bmp) {
    if (setjmp(png_jmpbuf(png_))) return false;
    if (!info_) png_error(png_, "out of memory");
    png_set_write_fn(png_, &io_, WriteBytes, Flush);
    png_set_compression_level(png_, kCompressionLevel);
    png_set_compression_strategy(png_, Z_DEFAULT_STRATEGY);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, kFilters);
    const TPixelFormat pf = bmp.PixelFormat();
    const int bits = BitsPerPixel(pf);
    if (IsIndexed(pf)) {
      palette_ = PaletteFor(bmp);
      png_set_IHDR(png_, info_, png_uint_32(bmp.Width()), png_uint_32(bmp.Height()), bits,
                   PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                   PNG_FILTER_TYPE_BASE);
      png_set_PLTE(png_, info_, palette_.data(), int(palette_.size()));
      png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
      png_set_IHDR(png_, info_, png_uint_32(bmp.Width()), png_uint_32(bmp.Height()), 8,
                   PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                   PNG_FILTER_TYPE_BASE);
    }
    png_write_info(png_, info_);
    if (!IsIndexed(pf)) png_set_bgr(png_);
    if (bits == 32) png_set_filler(png_, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < bmp.Height(); ++y) png_write_row(png_, bmp.ScanLine(y));
    png_write_end(png_, nullptr);
    return true;
  }
  const std::string& Message() const { return io_.message; }
  std::vector<uint8_t>& Result() { return out_; }

 private:
  // The bitmap's palette, cut to what the bit depth can index and grown (black) to
  // cover every index in use.
  static std::vector<png_color> PaletteFor(const TBitmap& bmp) {
    const size_t limit = size_t(1) << BitsPerPixel(bmp.PixelFormat());
    uint32_t maxIndex = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) maxIndex = std::max(maxIndex, bmp.GetValue(x, y));
    std::vector<png_color> pal(
        std::max(std::min(bmp.Palette().size(), limit), size_t(maxIndex) + 1));
    for (size_t i = 0; i < pal.size() && i < bmp.Palette().size(); ++i)
      pal[i] = png_color{bmp.Palette()[i].r, bmp.Palette()[i].g, bmp.Palette()[i].b};
    return pal;
  }

  TIoState io_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::vector<png_color> palette_;
  std::vector<uint8_t> out_;
};

}  // namespace

TBitmap DecodePng(std::span<const uint8_t> data) {
  TDecoder decoder(data);
  if (!decoder.Run()) throw std::runtime_error("invalid PNG data: " + decoder.Message());
  return std::move(decoder.Result());
}

std::vector<uint8_t> EncodePng(const TBitmap& bmp) {
  if (bmp.Empty()) throw std::runtime_error("cannot encode an empty image as PNG");
  TEncoder encoder;
  if (!encoder.Run(bmp)) throw std::runtime_error("PNG encoding failed: " + encoder.Message());
  return std::move(encoder.Result());
}

}  // namespace quorv
