#include "core/imagefiles/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/bitmap/Bitmap.h"
#include "core/imagefiles/ImageLimits.h"
#include "core/imagefiles/PngFilters.h"
#include "core/imagefiles/PngImageData.h"

namespace quorv {
namespace {

// Limits of the decoder besides kMaxPngPixelBitsPerByte and those of PngImageData.h.
// Chunks other than the picture's own are skipped unread; libpng's caps on stored
// chunks and on one chunk's memory back that up. Once every row is in, libpng reads on
// to the end of the compressed stream and skips the image data chunks after it, up to
// png::kMaxTrailingImageData.
constexpr png_uint_32 kMaxStoredChunks = 128;

struct TIoState {
  std::span<const uint8_t> in;
  size_t pos = 0;
  std::string message;
  // Set when the rows are read. They are done once libpng's row counter passes the last
  // row of the last pass; the image data then left in the file is measured once.
  bool rowsStarted = false;
  png_uint_32 height = 0;
  bool interlaced = false;
  bool trailingChecked = false;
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

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The bytes of image data (IDAT chunk contents) at or after offset from, however the
// data is cut into chunks: the chunks are walked from the signature to the end of the
// first run of IDAT chunks.
size_t ImageDataFrom(std::span<const uint8_t> in, size_t from) {
  size_t left = 0;
  bool seen = false;
  for (size_t at = 8; at + 8 <= in.size();) {
    const size_t length = Be32(in.data() + at);
    const bool idat = std::memcmp(in.data() + at + 4, "IDAT", 4) == 0;
    if (seen && !idat) break;
    seen = seen || idat;
    const size_t start = at + 8, end = start + std::min(length, in.size() - start);
    if (idat && end > from) left += end - std::max(start, from);
    if (length > in.size() - start) break;
    at = end + 4;
  }
  return left;
}

void ReadBytes(png_structp png, png_bytep out, size_t n) {
  auto* s = static_cast<TIoState*>(png_get_io_ptr(png));
  if (n > s->in.size() - s->pos) png_error(png, "the file is truncated");
  if (s->rowsStarted && !s->trailingChecked && RowsDone(png, *s)) {
    s->trailingChecked = true;
    if (ImageDataFrom(s->in, s->pos) > png::kMaxTrailingImageData)
      png_error(png, "too much image data after the picture");
  }
  std::memcpy(out, s->in.data() + s->pos, n);
  s->pos += n;
}

uint8_t OverWhite(uint8_t c, uint8_t a) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); }

// Bytes a pixel of an 8-bit picture of this colour type.
size_t PixelBytes(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Turns a restored row of an 8-bit picture into the bitmap's row: palette indices as
// they are, every other type as B, G, R with alpha laid over white.
void ConvertRow(int colorType, const uint8_t* in, int w, uint8_t* out) {
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    std::memcpy(out, in, size_t(w));
    return;
  }
  const size_t bytes = PixelBytes(colorType);
  if (colorType == PNG_COLOR_TYPE_RGB) {
    for (int x = 0; x < w; ++x, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
    return;
  }
  const bool grey = bytes < 3, alpha = bytes % 2 == 0;
  for (int x = 0; x < w; ++x, in += bytes, out += 3) {
    const uint8_t r = in[0], g = in[grey ? 0 : 1], b = in[grey ? 0 : 2];
    const uint8_t a = alpha ? in[bytes - 1] : 255;
    out[0] = OverWhite(b, a), out[1] = OverWhite(g, a), out[2] = OverWhite(r, a);
  }
}

class TDecoder {
 public:
  // atOnce: read only what inflates in one call (see ReadAtOnce); Run fails otherwise.
  TDecoder(std::span<const uint8_t> data, bool atOnce) : atOnce_(atOnce) {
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
    png_set_chunk_malloc_max(png_, png::kMaxChunkMemory);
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
    png_read_update_info(png_, info_);
    const size_t channels = png_get_channels(png_, info_);
    io_.height = png_uint_32(h);
    io_.interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    io_.rowsStarted = true;
    if (atOnce_) return ReadAtOnce(int(w), int(h), colorType, depth, indexed);
    if (indexed) {
      ReadIndexed(int(w), int(h), depth);
    } else {
      out_.ResetUninitialized(int(w), int(h), TPixelFormat::pf24bit);
      if (channels == 3 && !io_.interlaced)
        ReadRowsIntoBitmap();
      else
        ReadDirect(channels);
    }
    png_read_end(png_, nullptr);
    return true;
  }
  const std::string& Message() const { return io_.message; }
  TBitmap& Result() { return out_; }

 private:
  // Hands every decoded row to take(row, y, x0, dx, count): the row's count pixels belong
  // at columns x0, x0 + dx, ... of the picture's row y. An interlaced picture comes pass
  // by pass, every pixel once, so a row's worth of memory is all that is needed beside
  // the picture.
  template <class Take>
  void ReadRows(Take take) {
    const png_uint_32 w = png_get_image_width(png_, info_), h = png_get_image_height(png_, info_);
    buffer_.resize(png_get_rowbytes(png_, info_));
    if (!io_.interlaced) {
      for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png_, buffer_.data(), nullptr);
        take(buffer_.data(), int(y), 0, 1, int(w));
      }
      return;
    }
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
      const png_uint_32 cols = PNG_PASS_COLS(w, pass), rows = PNG_PASS_ROWS(h, pass);
      if (cols == 0) continue;  // libpng skips an empty pass
      for (png_uint_32 r = 0; r < rows; ++r) {
        png_read_row(png_, buffer_.data(), nullptr);
        take(buffer_.data(), int(PNG_ROW_FROM_PASS_ROW(r, pass)), int(PNG_PASS_START_COL(pass)),
             1 << PNG_PASS_COL_SHIFT(pass), int(cols));
      }
    }
  }

  // Rows that need no conversion go straight into the bitmap.
  void ReadRowsIntoBitmap() {
    for (int y = 0; y < out_.Height(); ++y) png_read_row(png_, out_.ScanLine(y), nullptr);
  }

  // B, G, R rows, with or without alpha; alpha is laid over white.
  void ReadDirect(size_t channels) {
    ReadRows([&](const uint8_t* in, int y, int x0, int dx, int count) {
      uint8_t* o = out_.ScanLine(y) + size_t(x0) * 3;
      for (int i = 0; i < count; ++i, in += channels, o += size_t(dx) * 3) {
        const uint8_t a = channels == 4 ? in[3] : 255;
        o[0] = OverWhite(in[0], a), o[1] = OverWhite(in[1], a), o[2] = OverWhite(in[2], a);
      }
    });
  }

  // A non-interlaced 8-bit picture without tRNS whose filtered rows fit beside it is
  // inflated in one call and restored here; false for any other, and for a file the
  // one-call way finds unsound.
  bool ReadAtOnce(int w, int h, int colorType, int depth, bool indexed) {
    const size_t bytes = PixelBytes(colorType), rowBytes = size_t(w) * bytes;
    const bool fits = size_t(h) * (rowBytes + 1) <= png::kMaxInflateAtOnce;
    if (io_.interlaced || depth != 8 || !fits ||
        (!indexed && png_get_valid(png_, info_, PNG_INFO_tRNS)))
      return false;
    // A zero row, then the filtered rows; the inflater writes every byte of these.
    inflated_.Allocate(size_t(h) * (rowBytes + 1) + rowBytes);
    std::fill_n(inflated_.data(), rowBytes, 0);
    const std::span<uint8_t> filtered(inflated_.data() + rowBytes, inflated_.size() - rowBytes);
    if (io_.pos < 8 || !png::InflateImageData(io_.in, io_.pos - 8, filtered)) return false;
    if (indexed)
      MakeIndexedBitmap(w, h, depth);
    else
      out_.ResetUninitialized(w, h, TPixelFormat::pf24bit);
    const TKernelSet set = BestKernelSet();
    for (int y = 0; y < h; ++y) {
      uint8_t* row = filtered.data() + size_t(y) * (rowBytes + 1);
      if (row[0] >= png::kFilterCount) return false;
      const uint8_t* prev = y ? row - rowBytes : inflated_.data();
      png::UnfilterRow(set, png::TFilter(row[0]), row + 1, prev, rowBytes, bytes);
      ConvertRow(colorType, row + 1, w, out_.ScanLine(y));
    }
    return true;
  }

  void MakeIndexedBitmap(int w, int h, int depth) {
    out_.ResetUninitialized(w, h,
                            depth == 1   ? TPixelFormat::pf1bit
                            : depth == 8 ? TPixelFormat::pf8bit
                                         : TPixelFormat::pf4bit);
    png_colorp pal = nullptr;
    int count = 0;
    png_get_PLTE(png_, info_, &pal, &count);
    for (int i = 0; i < count; ++i)
      out_.Palette().push_back(TRGBQuad{pal[i].blue, pal[i].green, pal[i].red, 0});
  }

  void ReadIndexed(int w, int h, int depth) {
    MakeIndexedBitmap(w, h, depth);
    ReadRows([&](const uint8_t* row, int y, int x0, int dx, int n) {
      for (int i = 0; i < n; ++i) out_.SetValue(x0 + i * dx, y, row[i]);
    });
  }

  // Everything that owns memory is a member: an error longjmps out of Run, past the
  // destructors of its locals.
  TIoState io_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  TBitmap out_;
  std::vector<uint8_t> buffer_;
  TPixelBuffer inflated_;
  bool atOnce_;
};

}  // namespace

TBitmap DecodePng(std::span<const uint8_t> data) {
  {
    TDecoder atOnce(data, true);
    if (atOnce.Run()) return std::move(atOnce.Result());
  }
  // A file the one-call way does not take is read again, chunk by chunk, through libpng,
  // once the first attempt's memory is given back.
  TDecoder decoder(data, false);
  if (!decoder.Run()) throw std::runtime_error("invalid PNG data: " + decoder.Message());
  return std::move(decoder.Result());
}

}  // namespace quorv
