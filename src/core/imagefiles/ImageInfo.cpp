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

// Walks the markers up to the frame header. Every JPEG picture arrives in 24 bits.
TImageInfo JpegInfo(THeaderReader& r) {
  if (r.Byte(0) != 0xFF || r.Byte(1) != 0xD8) r.Fail("not a JPEG file");
  uint64_t p = 2;
  for (;;) {
    while (r.Byte(p) != 0xFF) ++p;  // bytes between segments are skipped, as the decoder does
    while (r.Byte(p) == 0xFF) ++p;
    const uint8_t marker = r.Byte(p++);
    if (marker == 0x00) continue;  // a stuffed zero (FF 00) is no marker: skipped too
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) r.Fail("no frame header before the picture data");
    const uint16_t length = r.Be16(p);
    if (length < 2) {
      // The decoder skips application and comment segments by their length and goes on
      // right after a length too short to count itself; any other segment is refused.
      if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)) r.Fail("bad marker length");
      p += 2;
      continue;
    }
    if (!IsSof(marker)) {
      p += length;
      continue;
    }
    if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2 && marker != 0xC9 && marker != 0xCA)
      r.Fail("unsupported JPEG process (frame marker " + std::to_string(marker & 0x0F) + ")");
    const int precision = r.Byte(p + 2);
    const int64_t height = r.Be16(p + 3), width = r.Be16(p + 5);
    const int components = r.Byte(p + 7);
    if (length != 8 + 3 * components) r.Fail("bad frame header length");
    if (precision != 8) r.Fail("unsupported precision " + std::to_string(precision));
    if (components != 1 && components != 3 && components != 4)
      r.Fail("unsupported number of components " + std::to_string(components));
    CheckImageData(width, height, r.Size(),
                   marker >= 0xC9 ? kMaxJpegPixelsPerByteArithmetic : kMaxJpegPixelsPerByteHuffman);
    return Direct(width, height);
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
  bool transparency = false;
  for (uint64_t at = 33;;) {
    const uint32_t length = r.Be32(at);
    if (length > 0x7FFFFFFF) r.Fail("invalid chunk length");
    const uint8_t* type = r.At(at + 4, 4);
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "IEND", 4) == 0) r.Fail("no image data");
    if (std::memcmp(type, "tRNS", 4) == 0 && !transparency)
      transparency = TransparencyTaken(r, at, length, paletteEntries);
    if (std::memcmp(type, "PLTE", 4) == 0 && colourType == 3) {
      if (length % 3 != 0 || length == 0 || length > 3 * 256) r.Fail("PLTE: invalid");
      CheckedChunk(r, at, length, "PLTE");
      paletteEntries = std::min<size_t>(length / 3, size_t(1) << depth);
    }
    at += 12 + uint64_t(length);
  }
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
