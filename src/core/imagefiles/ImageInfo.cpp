#include "core/imagefiles/ImageInfo.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/imagefiles/BmpCodec.h"
#include "core/imagefiles/ImageLimits.h"

namespace quorv {
namespace {

// Bounds-checked reads from a file, through a window of its bytes, so that walking
// through many small records reads the file in large pieces.
class THeaderReader {
 public:
  static constexpr size_t kWindow = 64 << 10;

  THeaderReader(int fd, uint64_t size, std::string format)
      : fd_(fd), size_(size), format_(std::move(format)) {}

  uint64_t Size() const { return size_; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("invalid " + format_ + " data: " + what);
  }

  // n (at most kWindow) bytes at offset.
  const uint8_t* At(uint64_t offset, size_t n) {
    if (offset > size_ || n > size_ - offset) Fail("the file is truncated");
    if (offset < start_ || offset + n > start_ + window_.size()) Load(offset);
    return window_.data() + (offset - start_);
  }
  uint8_t Byte(uint64_t offset) { return *At(offset, 1); }
  uint16_t Be16(uint64_t offset) {
    const uint8_t* p = At(offset, 2);
    return uint16_t(p[0] << 8 | p[1]);
  }
  uint32_t Be32(uint64_t offset) {
    const uint8_t* p = At(offset, 4);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  uint16_t Le16(uint64_t offset) {
    const uint8_t* p = At(offset, 2);
    return uint16_t(p[0] | p[1] << 8);
  }

 private:
  void Load(uint64_t offset) {
    window_.resize(size_t(std::min<uint64_t>(kWindow, size_ - offset)));
    size_t done = 0;
    while (done < window_.size()) {
      const ssize_t n =
          ::pread(fd_, window_.data() + done, window_.size() - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::runtime_error(std::string("cannot read: ") + std::strerror(errno));
      if (n == 0) Fail("the file is truncated");  // shorter than when it was opened
      done += size_t(n);
    }
    start_ = offset;
  }

  int fd_;
  uint64_t size_;
  std::string format_;
  uint64_t start_ = 0;
  std::vector<uint8_t> window_;
};

TImageInfo Direct(int64_t width, int64_t height) {
  return TImageInfo{int(width), int(height), 24, 0};
}

// The decoder checks the first frame, where it has any pixels, against the data.
void CheckFrame(const THeaderReader& r, int64_t width, int64_t height) {
  if (width > 0 && height > 0) CheckImageData(width, height, r.Size(), kMaxGifPixelsPerByte);
}

// The first frame decides: with a colour table of its own the picture arrives in 24
// bits, else in 8 bits with the global table.
TImageInfo GifInfo(THeaderReader& r) {
  if (std::memcmp(r.At(0, 6), "GIF", 3) != 0) r.Fail("not a GIF file");
  const int64_t width = r.Le16(6), height = r.Le16(8);
  CheckImageData(width, height, r.Size(), kMaxGifPixelsPerByte);
  const uint8_t flags = r.Byte(10);
  const bool global = flags & 0x80;
  const size_t globalEntries = size_t(2) << (flags & 7);
  uint64_t p = 13 + (global ? 3 * globalEntries : 0);
  for (;;) {
    const uint8_t type = r.Byte(p++);
    if (type == ';') r.Fail("the file holds no image");
    if (type == '!') {
      ++p;  // the extension's label, then its blocks up to an empty one
      for (uint8_t n; (n = r.Byte(p)) != 0;) p += 1 + n;
      ++p;
    } else if (type == ',') {
      const uint8_t local = r.Byte(p + 8);
      if (local & 0x80) r.At(p + 9, 3 * (size_t(2) << (local & 7)));
      if (!global && !(local & 0x80)) r.Fail("no colour table");
      CheckFrame(r, r.Le16(p + 4), r.Le16(p + 6));
      if (local & 0x80) return Direct(width, height);
      return TImageInfo{int(width), int(height), 8, globalEntries};
    } else {
      r.Fail("wrong record type");
    }
  }
}

bool IsSof(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// What the decoder checks of the headers before its first scan, from the frame header,
// the quantisation tables and the first scan header.
struct TJpegFrame {
  int64_t width = 0, height = 0;
  bool arithmetic = false;
  std::vector<uint8_t> ids, tables;  // per component
  unsigned definedTables = 0;        // bit i: table i was defined
};

// libjpeg's largest width or height.
constexpr int64_t kMaxJpegSide = 65500;

void ReadFrame(THeaderReader& r, uint64_t p, uint8_t marker, uint16_t length, TJpegFrame& f) {
  if (!f.ids.empty()) r.Fail("two frame headers");
  if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2 && marker != 0xC9 && marker != 0xCA)
    r.Fail("unsupported JPEG process (frame marker " + std::to_string(marker & 0x0F) + ")");
  const int precision = r.Byte(p + 2);
  f.height = r.Be16(p + 3), f.width = r.Be16(p + 5);
  f.arithmetic = marker >= 0xC9;
  const int components = r.Byte(p + 7);
  if (length != 8 + 3 * components) r.Fail("bad frame header length");
  if (precision != 8) r.Fail("unsupported precision " + std::to_string(precision));
  if (components != 1 && components != 3 && components != 4)
    r.Fail("unsupported number of components " + std::to_string(components));
  if (f.width > kMaxJpegSide || f.height > kMaxJpegSide)
    r.Fail("image size " + std::to_string(f.width) + " x " + std::to_string(f.height) +
           " beyond the format's limit of " + std::to_string(kMaxJpegSide));
  for (int c = 0; c < components; ++c) {
    const uint8_t* component = r.At(p + 8 + 3 * uint64_t(c), 3);
    const int h = component[1] >> 4, v = component[1] & 0x0F;
    if (h < 1 || h > 4 || v < 1 || v > 4) r.Fail("bad sampling factors");
    f.ids.push_back(component[0]);
    f.tables.push_back(component[2]);
  }
}

// A segment of quantisation tables, read as the decoder reads it: each table's 64
// values (of 1 or 2 bytes) follow its id, to the segment's exact end.
void ReadTables(THeaderReader& r, uint64_t p, uint16_t length, TJpegFrame& f) {
  int64_t left = length - 2;
  for (uint64_t at = p + 2; left > 0;) {
    const uint8_t id = r.Byte(at);
    if ((id & 0x0F) > 3) r.Fail("bad quantisation table id " + std::to_string(id & 0x0F));
    f.definedTables |= 1u << (id & 0x0F);
    const int64_t bytes = 1 + (id >> 4 ? 128 : 64);
    left -= bytes, at += uint64_t(bytes);
  }
  if (left != 0) r.Fail("bad quantisation table length");
}

// The first scan names components of the frame, each once, whose tables are defined.
// A component id is looked up as the decoder looks it up: from the frame's component at
// the scan component's position on.
void ReadFirstScan(THeaderReader& r, uint64_t p, uint16_t length, const TJpegFrame& f) {
  if (f.ids.empty()) r.Fail("no frame header before the picture data");
  const int n = r.Byte(p + 2);
  if (n < 1 || n > 4 || length != 6 + 2 * n) r.Fail("bad scan header length");
  std::vector<size_t> chosen;
  for (int i = 0; i < n; ++i) {
    const uint8_t id = r.Byte(p + 3 + 2 * uint64_t(i));
    size_t c = size_t(i);
    while (c < std::min<size_t>(f.ids.size(), 4) && f.ids[c] != id) ++c;
    if (c >= std::min<size_t>(f.ids.size(), 4) ||
        std::find(chosen.begin(), chosen.end(), c) != chosen.end())
      r.Fail("bad component id " + std::to_string(id) + " in the scan header");
    chosen.push_back(c);
    if (f.tables[c] > 3 || !(f.definedTables & (1u << f.tables[c])))
      r.Fail("quantisation table " + std::to_string(f.tables[c]) + " not defined");
  }
}

// Walks the markers up to the first scan. Every JPEG picture arrives in 24 bits.
TImageInfo JpegInfo(THeaderReader& r) {
  if (r.Byte(0) != 0xFF || r.Byte(1) != 0xD8) r.Fail("not a JPEG file");
  TJpegFrame frame;
  uint64_t p = 2;
  for (;;) {
    while (r.Byte(p) != 0xFF) ++p;  // bytes between segments are skipped, as the decoder does
    while (r.Byte(p) == 0xFF) ++p;
    const uint8_t marker = r.Byte(p++);
    if (marker == 0x00) continue;  // a stuffed zero (FF 00) is no marker: skipped too
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
    if (marker == 0xD9) r.Fail("no picture data");
    const uint16_t length = r.Be16(p);
    if (length < 2) {
      // The decoder skips application and comment segments by their length and goes on
      // right after a length too short to count itself; any other segment is refused.
      if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)) r.Fail("bad marker length");
      p += 2;
      continue;
    }
    if (IsSof(marker)) {
      ReadFrame(r, p, marker, length, frame);
      CheckImageData(
          frame.width, frame.height, r.Size(),
          frame.arithmetic ? kMaxJpegPixelsPerByteArithmetic : kMaxJpegPixelsPerByteHuffman);
    } else if (marker == 0xDB) {
      ReadTables(r, p, length, frame);
    } else if (marker == 0xDA) {
      ReadFirstScan(r, p, length, frame);
      return Direct(frame.width, frame.height);
    }
    p += length;
  }
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads a chunk's data and checks its CRC.
const uint8_t* CheckedChunk(THeaderReader& r, uint64_t at, uint32_t length, const char* name) {
  const uint8_t* typeAndData = r.At(at + 4, 4 + size_t(length));
  const uLong crc = crc32(0, typeAndData, uInt(4 + length));
  if (crc != r.Be32(at + 8 + length)) r.Fail(std::string(name) + ": CRC error");
  return r.At(at + 8, length);
}

// Whether the decoder takes a palette image's tRNS chunk: one that follows the palette,
// has an entry for at most every palette entry and an intact CRC. Any other is dropped
// with a warning, as an ancillary chunk may be.
bool TransparencyTaken(THeaderReader& r, uint64_t at, uint32_t length, size_t paletteEntries) {
  if (paletteEntries == 0 || length == 0 || length > paletteEntries) return false;
  const uint8_t* typeAndData = r.At(at + 4, 4 + size_t(length));
  return crc32(0, typeAndData, uInt(4 + length)) == r.Be32(at + 8 + length);
}

// A chunk the decoder must understand (its name's first letter is upper case) and does
// not know; it refuses the file.
bool IsUnknownCritical(const uint8_t* type) {
  if (type[0] & 0x20) return false;
  for (const char* known : {"IHDR", "PLTE", "IDAT", "IEND"})
    if (std::memcmp(type, known, 4) == 0) return false;
  return true;
}

// The first two bytes of the compressed picture, which may be spread over image data
// chunks from at on, must be a zlib header the decoder takes: deflate with a window of at
// most 32 KB, no preset dictionary and a correct check value.
void CheckZlibHeader(THeaderReader& r, uint64_t at) {
  uint8_t header[2];
  size_t got = 0;
  while (got < 2) {
    const uint32_t length = r.Be32(at);
    if (length > 0x7FFFFFFF) r.Fail("invalid chunk length");
    if (std::memcmp(r.At(at + 4, 4), "IDAT", 4) != 0) r.Fail("not enough image data");
    for (uint32_t i = 0; i < length && got < 2; ++i) header[got++] = r.Byte(at + 8 + i);
    at += 12 + uint64_t(length);
  }
  const bool deflate = (header[0] & 0x0F) == 8 && (header[0] >> 4) <= 7;
  if (!deflate || (header[0] << 8 | header[1]) % 31 != 0 || (header[1] & 0x20))
    r.Fail("IDAT: invalid zlib header");
}

// The header chunk, then the chunks before the first image data: an indexed picture
// without transparency arrives with its palette, every other one in 24 bits.
TImageInfo PngInfo(THeaderReader& r) {
  if (std::memcmp(r.At(0, 8), kPngSignature, 8) != 0) r.Fail("not a PNG file");
  if (r.Be32(8) != 13 || std::memcmp(r.At(12, 4), "IHDR", 4) != 0) r.Fail("IHDR missing");
  const uint8_t* h = CheckedChunk(r, 8, 13, "IHDR");
  const auto be32 = [](const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  const int64_t width = be32(h), height = be32(h + 4);
  const int depth = h[8], colourType = h[9];
  const bool depthFits =
      (colourType == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
      (colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
      ((colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16));
  if (!depthFits) r.Fail("invalid bit depth or colour type in IHDR");
  if (h[10] != 0 || h[11] != 0 || h[12] > 1) r.Fail("invalid IHDR data");
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) r.Fail("invalid image size in IHDR");
  const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  CheckImageData(width, height, r.Size(), kMaxPngPixelBitsPerByte / (depth * channels));
  size_t paletteEntries = 0;
  bool transparency = false, palette = false;
  uint64_t at = 33;
  for (;;) {
    const uint32_t length = r.Be32(at);
    if (length > 0x7FFFFFFF) r.Fail("invalid chunk length");
    const uint8_t* type = r.At(at + 4, 4);
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "IEND", 4) == 0) r.Fail("no image data");
    if (std::memcmp(type, "IHDR", 4) == 0) r.Fail("IHDR: out of place");
    if (!std::all_of(type, type + 4, [](uint8_t c) { return std::isalpha(c); }))
      r.Fail("invalid chunk type");
    if (IsUnknownCritical(type)) r.Fail("unknown critical chunk");
    if (std::memcmp(type, "tRNS", 4) == 0 && !transparency)
      transparency = TransparencyTaken(r, at, length, paletteEntries);
    if (std::memcmp(type, "PLTE", 4) == 0) {
      if (palette) r.Fail("PLTE: duplicate");
      palette = true;
    }
    if (std::memcmp(type, "PLTE", 4) == 0 && colourType == 3) {
      if (length % 3 != 0 || length == 0 || length > 3 * 256) r.Fail("PLTE: invalid");
      CheckedChunk(r, at, length, "PLTE");
      paletteEntries = std::min<size_t>(length / 3, size_t(1) << depth);
    }
    at += 12 + uint64_t(length);
  }
  CheckZlibHeader(r, at);
  if (colourType == 3 && paletteEntries == 0) r.Fail("missing PLTE before IDAT");
  if (colourType != 3 || transparency) return Direct(width, height);
  return TImageInfo{int(width), int(height), depth == 1 ? 1 : depth == 8 ? 8 : 4, paletteEntries};
}

}  // namespace

TImageInfo ReadImageInfo(int fd, uint64_t fileBytes, TImageFormat format) {
  switch (format) {
    case TImageFormat::Bmp: {
      THeaderReader r(fd, fileBytes, "BMP");
      const size_t head = size_t(std::min<uint64_t>(fileBytes, kBmpHeadBytes));
      return BmpInfo({head ? r.At(0, head) : nullptr, head}, fileBytes);
    }
    case TImageFormat::Jpeg: {
      THeaderReader r(fd, fileBytes, "JPEG");
      return JpegInfo(r);
    }
    case TImageFormat::Gif: {
      THeaderReader r(fd, fileBytes, "GIF");
      return GifInfo(r);
    }
    case TImageFormat::Png: {
      THeaderReader r(fd, fileBytes, "PNG");
      return PngInfo(r);
    }
    case TImageFormat::None:
      break;
  }
  return TImageInfo();
}

}  // namespace quorv
