#include "core/imagefiles/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/bitmap/NkDIB.h"
#include "core/imagefiles/ImageLimits.h"
#include "core/imagefiles/JpegCoefficients.h"

namespace quorv {
namespace {

constexpr int kQuality = 90;
// A progressive file may carry any number of scans; real encoders use a dozen.
constexpr unsigned kMaxScans = 1000;
// Working memory libjpeg may use beyond the output rows (whole-image coefficient
// buffers of progressive files).
constexpr long kMaxWorkingMemory = 1L << 30;

// libjpeg reports fatal errors through error_exit, which must not return: it jumps
// back to the caller's setjmp with the message kept.
struct TErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings pass, except missing or garbled image data, in any coding: such a file is
// refused rather than padded out to its stated size (which a few bytes can make huge).
// Bytes between segments (JWRN_EXTRANEOUS_DATA) are skipped, as every reader does.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level != -1) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
      ErrorExit(cinfo);
    default:
      break;
  }
}

void LimitScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor && d->input_scan_number > int(kMaxScans)) {
    auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "more than %u scans", kMaxScans);
    std::longjmp(err->jump, 1);
  }
}

void InitErrors(TErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = OnMessage;
  err.message[0] = '\0';
}

// CMYK as Adobe writes it (inverted) to B, G, R.
void CmykRowToBgr(const uint8_t* in, uint8_t* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, in += 4, out += 3) {
    const int c = inverted ? in[0] : 255 - in[0], m = inverted ? in[1] : 255 - in[1],
              y = inverted ? in[2] : 255 - in[2], k = inverted ? in[3] : 255 - in[3];
    out[0] = uint8_t((y * k + 127) / 255);
    out[1] = uint8_t((m * k + 127) / 255);
    out[2] = uint8_t((c * k + 127) / 255);
  }
}

class TDecoder {
 public:
  TDecoder() {
    InitErrors(err_);
    cinfo_.err = &err_.pub;
    progress_.progress_monitor = LimitScans;
  }
  ~TDecoder() { jpeg_destroy_decompress(&cinfo_); }

  // Returns false (with Message() set) when libjpeg raised an error.
  bool Run(std::span<const uint8_t> data) {
    if (setjmp(err_.jump)) return false;
    jpeg_create_decompress(&cinfo_);
    cinfo_.mem->max_memory_to_use = kMaxWorkingMemory;
    coefficients_.Install(&cinfo_);
    cinfo_.progress = &progress_;
    jpeg_mem_src(&cinfo_, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo_, TRUE);
    CheckImageData(
        cinfo_.image_width, cinfo_.image_height, data.size(),
        cinfo_.arith_code ? kMaxJpegPixelsPerByteArithmetic : kMaxJpegPixelsPerByteHuffman);
    const bool cmyk = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    // Grey rows are kept at a byte per pixel, packed at the end of the picture's memory,
    // until the library has freed its working memory (a progressive file's
    // coefficients), and only then spread out in place: the picture's other pages are
    // not touched before, so the coefficients and the whole picture are never held at once.
    const bool grey = cinfo_.jpeg_color_space == JCS_GRAYSCALE;
    cinfo_.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo_);
    const int w = int(cinfo_.output_width), h = int(cinfo_.output_height);
    out_.ResetUninitialized(w, h, TPixelFormat::pf24bit);
    if (cmyk) {
      row_.resize(size_t(w) * 4);
      while (cinfo_.output_scanline < cinfo_.output_height) {
        const int y = int(cinfo_.output_scanline);
        JSAMPROW row = row_.data();
        jpeg_read_scanlines(&cinfo_, &row, 1);
        CmykRowToBgr(row_.data(), out_.ScanLine(y), w, cinfo_.saw_Adobe_marker);
      }
    } else {
      // The library's own order: rows go straight to their place, as many per call as it
      // can give.
      rows_.resize(size_t(h));
      for (int y = 0; y < h; ++y) rows_[size_t(y)] = grey ? GreyRow(y) : out_.ScanLine(y);
      while (cinfo_.output_scanline < cinfo_.output_height)
        jpeg_read_scanlines(&cinfo_, rows_.data() + cinfo_.output_scanline,
                            cinfo_.output_height - cinfo_.output_scanline);
    }
    jpeg_finish_decompress(&cinfo_);
    if (grey) SpreadGrey();
    return true;
  }
  const char* Message() const { return err_.message; }
  TBitmap& Result() { return out_; }

 private:
  // Grey row y, packed among the last width × height bytes of the picture's memory.
  uint8_t* GreyRow(int y) {
    const size_t w = size_t(out_.Width()), h = size_t(out_.Height());
    return out_.ScanLine(0) + h * out_.Stride() - (h - size_t(y)) * w;
  }

  // Spreads the packed grey rows to 24-bit rows, from the top: a row written ends at or
  // before the packed rows still to be read (a picture row is at least three times a grey
  // one), and each grey row is copied out before its own picture row is written.
  void SpreadGrey() {
    const int w = out_.Width();
    row_.resize(size_t(w));
    for (int y = 0; y < out_.Height(); ++y) {
      std::memcpy(row_.data(), GreyRow(y), size_t(w));
      uint8_t* o = out_.ScanLine(y);
      for (int x = 0; x < w; ++x, o += 3)
        o[0] = row_[size_t(x)], o[1] = row_[size_t(x)], o[2] = row_[size_t(x)];
    }
  }

  jpeg_decompress_struct cinfo_{};
  TErrorManager err_{};
  jpeg_progress_mgr progress_{};
  TCoefficientRelease coefficients_;
  TBitmap out_;
  std::vector<uint8_t> row_;
  std::vector<JSAMPROW> rows_;
};

// Destination manager writing into pixel-buffer memory: nothing is cleared first, and a
// large buffer is mapped (untouched pages cost nothing), so one sized from the picture
// is rarely outgrown. The file is copied out once at the end.
struct TBufferDest {
  jpeg_destination_mgr pub;
  TPixelBuffer buffer;
  size_t initialSize = 0;
  size_t used = 0;
};

constexpr size_t kMinBuffer = 1 << 16;

void InitDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TBufferDest*>(cinfo->dest);
  d->buffer.Allocate(std::max(d->initialSize, kMinBuffer));
  d->pub.next_output_byte = d->buffer.data();
  d->pub.free_in_buffer = d->buffer.size();
}

// Called when the buffer is full (free_in_buffer is 0).
boolean EmptyBuffer(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TBufferDest*>(cinfo->dest);
  const size_t used = d->buffer.size();
  TPixelBuffer larger;
  larger.Allocate(used * 2);
  std::memcpy(larger.data(), d->buffer.data(), used);
  d->buffer = std::move(larger);
  d->pub.next_output_byte = d->buffer.data() + used;
  d->pub.free_in_buffer = d->buffer.size() - used;
  return TRUE;
}

void TermDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TBufferDest*>(cinfo->dest);
  d->used = d->buffer.size() - d->pub.free_in_buffer;
}

class TEncoder {
 public:
  TEncoder() {
    InitErrors(err_);
    cinfo_.err = &err_.pub;
    dest_.pub.init_destination = InitDest;
    dest_.pub.empty_output_buffer = EmptyBuffer;
    dest_.pub.term_destination = TermDest;
  }
  ~TEncoder() { jpeg_destroy_compress(&cinfo_); }

  bool Run(const TBitmap& bmp) {
    if (setjmp(err_.jump)) return false;
    jpeg_create_compress(&cinfo_);
    // Baseline quality 90 with 2x2 chroma subsampling stays well under a byte per pixel
    // on real pictures.
    dest_.initialSize = size_t(bmp.Width()) * size_t(bmp.Height());
    cinfo_.dest = &dest_.pub;
    cinfo_.image_width = JDIMENSION(bmp.Width());
    cinfo_.image_height = JDIMENSION(bmp.Height());
    const bool four = BitsPerPixel(bmp.PixelFormat()) == 32;
    cinfo_.input_components = four ? 4 : 3;
    cinfo_.in_color_space = four ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, kQuality, TRUE);
    jpeg_start_compress(&cinfo_, TRUE);
    // The bitmap's rows as they are, as many per call as the library takes.
    rows_.resize(cinfo_.image_height);
    for (JDIMENSION y = 0; y < cinfo_.image_height; ++y)
      rows_[y] = const_cast<uint8_t*>(bmp.ScanLine(int(y)));
    while (cinfo_.next_scanline < cinfo_.image_height)
      jpeg_write_scanlines(&cinfo_, rows_.data() + cinfo_.next_scanline,
                           cinfo_.image_height - cinfo_.next_scanline);
    jpeg_finish_compress(&cinfo_);
    return true;
  }
  const char* Message() const { return err_.message; }
  std::vector<uint8_t> Result() const {
    return std::vector<uint8_t>(dest_.buffer.data(), dest_.buffer.data() + dest_.used);
  }

 private:
  jpeg_compress_struct cinfo_{};
  TErrorManager err_{};
  TBufferDest dest_{};
  std::vector<JSAMPROW> rows_;
};

}  // namespace

TBitmap DecodeJpeg(std::span<const uint8_t> data) {
  TDecoder decoder;
  if (!decoder.Run(data))
    throw std::runtime_error(std::string("invalid JPEG data: ") + decoder.Message());
  return std::move(decoder.Result());
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bmp) {
  if (bmp.Empty()) throw std::runtime_error("cannot encode an empty image as JPEG");
  TBitmap direct;
  const TBitmap* src = &bmp;
  if (IsIndexed(bmp.PixelFormat())) {
    TNkDIB dib(bmp);
    dib.SetPixelFormat(TNkPixelFormat::nkPf24Bit);
    direct = std::move(dib.Bitmap());
    src = &direct;
  }
  TEncoder encoder;
  if (!encoder.Run(*src))
    throw std::runtime_error(std::string("JPEG encoding failed: ") + encoder.Message());
  return encoder.Result();
}

}  // namespace quorv
