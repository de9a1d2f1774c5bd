/*
 * Turns BMP bytes into a bitmap and a bitmap back into BMP bytes. Reading starts in ReadHeader,
 * which leaves size, depth, masks, palette and pixel offset in one THeader; the pixels then go
 * through the run-length decoder or are taken as fixed-length rows, where 16 and 32 bits pass the
 * colour masks. BmpInfo and BmpRowsInPlace parse the headers from the file's first bytes alone and
 * hold the picture size against the given file size, so they need no pixels. Writing builds
 * headers and palette in one buffer and lists the rows as spans, which EncodeBmp joins.
 */
#include "core/imagefiles/BmpCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/imagefiles/ImageLimits.h"

namespace quorv {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("invalid BMP data: " + what);
}

// Little-endian reads that refuse to go past the end of the data.
class TReader {
 public:
  explicit TReader(std::span<const uint8_t> d) : d_(d) {}
  size_t Size() const { return d_.size(); }
  const uint8_t* At(size_t off, size_t n) const {
    // Comparing n with what is left after off, rather than off + n with the size, cannot wrap
    // around for a huge offset taken from the file.
    if (off > d_.size() || n > d_.size() - off) Fail("the file is truncated");
    return d_.data() + off;
  }
  uint16_t U16(size_t off) const {
    const uint8_t* p = At(off, 2);
    return uint16_t(p[0] | (p[1] << 8));
  }
  uint32_t U32(size_t off) const {
    const uint8_t* p = At(off, 4);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }
  int32_t I32(size_t off) const { return int32_t(U32(off)); }

 private:
  std::span<const uint8_t> d_;
};

// Compression codes as the header field holds them. In OS/2 2.x headers 3 and 4 mean other
// methods, so ReadHeader sorts those out before it compares with kBitFields or kJpeg.
enum : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6
};

// What ReadHeader found: height is positive, with the row order kept apart in topDown. The palette
// stays empty above 8 bits, and the masks matter only for 16 and 32 bits. pixelOffset is as the
// file gives it, so it has to be checked against the data before use.
struct THeader {
  int width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = kRgb;
  std::array<uint32_t, 3> masks{};  // red, green, blue
  std::vector<TRGBQuad> palette;
  size_t pixelOffset = 0;
};

// Tells the OS/2 2.x headers by elimination: a size that is none of the Windows ones, 64 for
// example. The 12-byte header also gets true here, so the caller excludes it first.
bool IsOs2V2(uint32_t headerSize) {
  return headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
         headerSize != 124;
}

void ReadMasks(const TReader& r, uint32_t headerSize, THeader& h, size_t& paletteOffset) {
  if (h.bits != 16 && h.bits != 32)
    Fail("bit-field masks on a " + std::to_string(h.bits) + "-bit image");
  // From 52 bytes on the header itself contains the masks, at offset 54; a shorter header is
  // followed by them, at the place where the palette would otherwise begin.
  const size_t at = headerSize >= 52 ? 14 + 40 : paletteOffset;
  for (size_t i = 0; i < 3; ++i) h.masks[i] = r.U32(at + 4 * i);
  if (headerSize < 52) paletteOffset += h.compression == kAlphaBitFields ? 16 : 12;
}

void ReadPalette(const TReader& r, size_t offset, size_t entrySize, uint32_t colorsUsed,
                 THeader& h) {
  if (h.bits > 8) return;
  // The depth sets the upper limit, 256 entries for 8 bits, and a colour count of 0 means that
  // full number. A larger count than the depth can address is ignored.
  size_t count = size_t(1) << h.bits;
  if (colorsUsed != 0 && colorsUsed < count) count = colorsUsed;
  // The palette also ends where the pixels begin: with entries of 4 bytes from offset 54 and
  // pixels at 118, an 8-bit file gets (118 - 54) / 4 = 16 entries, not 256.
  if (h.pixelOffset > offset) count = std::min(count, (h.pixelOffset - offset) / entrySize);
  const uint8_t* p = r.At(offset, count * entrySize);
  h.palette.resize(count);
  for (size_t i = 0; i < count; ++i, p += entrySize) h.palette[i] = TRGBQuad{p[0], p[1], p[2], 0};
}

THeader ReadHeader(const TReader& r) {
  // 18 bytes reach just past the header size field at offset 14, which decides how everything
  // after it is read.
  if (r.Size() < 18 || r.U16(0) != 0x4D42) Fail("no BMP signature");
  THeader h;
  h.pixelOffset = r.U32(10);
  const uint32_t headerSize = r.U32(14);
  if (headerSize != 12 && (headerSize < 16 || headerSize > 124))
    Fail("unknown header size " + std::to_string(headerSize));
  int64_t width, height;
  int planes;
  uint32_t colorsUsed = 0;
  // The 12-byte header has unsigned 16-bit sizes, so it cannot express top-down rows; the longer
  // ones have signed 32-bit sizes.
  if (headerSize == 12) {
    width = r.U16(18), height = r.U16(20), planes = r.U16(22), h.bits = r.U16(24);
  } else {
    width = r.I32(18), height = r.I32(22), planes = r.U16(26), h.bits = r.U16(28);
    // A header may stop early, and fields past its end keep their defaults. The compression field
    // ends at byte 34 of the file, which takes a header of 20 bytes; the colour count ends at byte
    // 50, which takes 36.
    if (headerSize >= 20) h.compression = r.U32(30);
    if (headerSize >= 36) colorsUsed = r.U32(46);
  }
  if (planes != 1) Fail("plane count " + std::to_string(planes) + " instead of 1");
  // INT32_MIN is refused because its magnitude, 2147483648, does not fit the int that height
  // becomes below.
  if (width <= 0 || height == 0 || height == INT32_MIN)
    Fail("invalid size " + std::to_string(width) + " x " + std::to_string(height));
  h.topDown = height < 0;
  height = height < 0 ? -height : height;
  CheckImageSize(width, height);
  h.width = int(width), h.height = int(height);

  // This has to come before the switch on the compression: there an OS/2 code 3 would pass for bit
  // fields and masks would be read that the file does not have.
  if (headerSize > 12 && IsOs2V2(headerSize) && h.compression >= kBitFields)
    Fail("OS/2 Huffman and RLE24 compression are not supported");
  if (h.compression == kJpeg || h.compression == kPng)
    Fail("embedded JPEG and PNG data are not supported");
  switch (h.bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      Fail("unsupported bit count " + std::to_string(h.bits));
  }
  size_t paletteOffset = 14 + headerSize;
  switch (h.compression) {
    case kRgb:
      // 16 bits without masks means five bits for each colour with the top bit unused. The other
      // set is the B, G, R byte order that TMaskedPixels copies without any scaling.
      h.masks = h.bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                             : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
      break;
    case kRle8:
    case kRle4:
      if (h.bits != (h.compression == kRle8 ? 8 : 4))
        Fail("RLE compression does not match the bit count");
      if (h.topDown) Fail("RLE-compressed bitmaps cannot be top-down");
      break;
    case kBitFields:
    case kAlphaBitFields:
      ReadMasks(r, headerSize, h, paletteOffset);
      break;
    default:
      Fail("unsupported compression " + std::to_string(h.compression));
  }
  // The palette comes last since its place depends on the masks and its size on the depth. Entries
  // after a 12-byte header have 3 bytes, otherwise 4.
  ReadPalette(r, paletteOffset, headerSize == 12 ? 3 : 4, colorsUsed, h);
  return h;
}

// A channel given by a bit mask, scaled to 0..255 with rounding.
struct TChannel {
  int shift = 0;
  uint64_t max = 0;
  // For the mask 0x7C00 shift is 10 and max is 31. An empty mask leaves max at 0, which the call
  // operator turns into a channel of 0 instead of dividing by it.
  explicit TChannel(uint32_t mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint8_t operator()(uint32_t v, uint32_t mask) const {
    if (max == 0) return 0;
    // Adding max / 2 rounds to nearest: 16 of 31 gives (16 * 255 + 15) / 31 = 132. The product
    // needs 64 bits because a mask may span all 32. As v & mask is at most the mask, the result
    // stays within 255 even for a mask with gaps.
    return uint8_t(((uint64_t((v & mask) >> shift) * 255) + max / 2) / max);
  }
};

const uint8_t* SourceRow(const TReader& r, const THeader& h, size_t rowBytes, int y) {
  // y counts from the top of the picture. In a bottom-up file of 3 rows, y = 0 is file row 2.
  const int fileRow = h.topDown ? y : h.height - 1 - y;
  return r.At(h.pixelOffset + size_t(fileRow) * rowBytes, rowBytes);
}

// B, G, R (and 0 for 32 bits) of a 16- or 32-bit pixel stored as the masks say.
class TMaskedPixels {
 public:
  explicit TMaskedPixels(const THeader& h)
      : bits_(h.bits),
        plain32_(h.bits == 32 && h.masks == std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF}),
        masks_(h.masks),
        red_(h.masks[0]),
        green_(h.masks[1]),
        blue_(h.masks[2]) {}

  // The pixel at in to o; in and o may be the same 32-bit pixel.
  void operator()(const uint8_t* in, uint8_t* o) const {
    if (plain32_) {
      o[0] = in[0], o[1] = in[1], o[2] = in[2], o[3] = 0;
      return;
    }
    // The whole pixel is loaded into v before a byte is written, which is what lets input and
    // output overlap.
    const uint32_t v = bits_ == 16 ? uint32_t(in[0] | (in[1] << 8))
                                   : uint32_t(in[0]) | (uint32_t(in[1]) << 8) |
                                         (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
    o[0] = blue_(v, masks_[2]), o[1] = green_(v, masks_[1]), o[2] = red_(v, masks_[0]);
    if (bits_ == 32) o[3] = 0;
  }

 private:
  int bits_;
  bool plain32_;
  std::array<uint32_t, 3> masks_;
  TChannel red_, green_, blue_;
};

TBitmap DecodeMasked(const TReader& r, const THeader& h, size_t rowBytes) {
  TBitmap out = TBitmap::Uninitialized(
      h.width, h.height, h.bits == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  const TMaskedPixels pixel(h);
  const size_t inBytes = size_t(h.bits) / 8, outBytes = h.bits == 32 ? 4 : 3;
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* in = SourceRow(r, h, rowBytes, y);
    uint8_t* o = out.ScanLine(y);
    for (int x = 0; x < h.width; ++x, in += inBytes, o += outBytes) pixel(in, o);
  }
  return out;
}

// File rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
// * 4 = 16 bytes for 15 in use.
size_t RowBytes(const THeader& h) { return (size_t(h.width) * size_t(h.bits) + 31) / 32 * 4; }

// The pixel data must be present before anything is allocated for it.
void CheckPixelData(const THeader& h, uint64_t fileBytes) {
  const uint64_t bytes = uint64_t(RowBytes(h)) * uint64_t(h.height);
  if (h.pixelOffset > fileBytes || bytes > fileBytes - h.pixelOffset) Fail("the file is truncated");
}

TBitmap DecodeUncompressed(const TReader& r, const THeader& h) {
  const size_t rowBytes = RowBytes(h);
  CheckPixelData(h, r.Size());
  if (h.bits == 16 || h.bits == 32) return DecodeMasked(r, h, rowBytes);
  const TPixelFormat pf = h.bits == 1    ? TPixelFormat::pf1bit
                          : h.bits == 8  ? TPixelFormat::pf8bit
                          : h.bits == 24 ? TPixelFormat::pf24bit
                                         : TPixelFormat::pf4bit;  // 2 and 4 bits
  TBitmap out = TBitmap::Uninitialized(h.width, h.height, pf);
  out.Palette() = h.palette;
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* in = SourceRow(r, h, rowBytes, y);
    uint8_t* o = out.ScanLine(y);
    if (h.bits != 2) {
      // Relies on a bitmap row being as long as a file row of the same depth, for only rowBytes
      // were checked to be there.
      std::memcpy(o, in, out.Stride());
      continue;
    }
    for (int x = 0; x < h.width; ++x) {
      // The leftmost pixel sits in the highest two bits: x = 5 is in byte 1, shifted right by 6 -
      // 2 * 1 = 4.
      const uint32_t v = (in[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
      out.SetValue(x, y, v);
    }
  }
  return out;
}

// A delta code of RLE data skips at most 255 rows and 255 columns in 4 bytes; a bitmap
// larger than that many pixels per byte is not what its data describes.
constexpr double kMaxRlePixelsPerByte = 255 * 256 / 4;

bool IsRle(const THeader& h) { return h.compression == kRle8 || h.compression == kRle4; }

// RLE8 / RLE4. Pixels the data skips keep index 0; runs past the row end are cut;
// the decoding ends at the end-of-bitmap code, at the last row or where the data ends.
TBitmap DecodeRle(const TReader& r, const THeader& h) {
  CheckImageData(h.width, h.height, r.Size(), kMaxRlePixelsPerByte);
  const bool four = h.compression == kRle4;
  // Not Uninitialized as in the other decoders, because the data need not set every pixel.
  TBitmap out(h.width, h.height, four ? TPixelFormat::pf4bit : TPixelFormat::pf8bit);
  out.Palette() = h.palette;
  const size_t end = r.Size();
  size_t p = h.pixelOffset;
  int x = 0, y = 0;  // y counts rows from the bottom
  // x stops at the width, so an overlong run writes nothing more and does not spill into the next
  // row. y needs no test here: the loop checks it before each code, and no code moves it before
  // putting pixels.
  const auto put = [&](uint32_t v) {
    if (x < h.width) out.SetValue(x, h.height - 1 - y, v);
    x = std::min(x + 1, h.width);
  };
  while (y < h.height && p + 2 <= end) {
    const uint8_t n = r.At(p, 2)[0], c = r.At(p, 2)[1];
    p += 2;
    if (n > 0) {
      // A 4-bit run alternates between the two halves of c, high half first: n = 5 with c = 0x12
      // gives 1, 2, 1, 2, 1.
      for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? c & 0x0Fu : uint32_t(c >> 4)) : c);
    } else if (c == 0) {
      x = 0, ++y;
    } else if (c == 1) {
      break;
    } else if (c == 2) {
      if (p + 2 > end) break;
      const uint8_t* d = r.At(p, 2);
      p += 2;
      // A delta moves right and up from the current position. It may carry y past the last row,
      // which ends the loop.
      x = std::min(x + d[0], h.width);
      y += d[1];
    } else {
      // Here c, 3 or more, counts pixels stored one by one; with 4 bits two share a byte, so 5
      // pixels take 3 bytes. If the data ends within them, none of them is drawn.
      const size_t bytes = four ? (size_t(c) + 1) / 2 : c;
      if (p + bytes > end) break;
      const uint8_t* d = r.At(p, bytes);
      for (int i = 0; i < c; ++i)
        put(four ? ((i & 1) ? d[i / 2] & 0x0Fu : uint32_t(d[i / 2] >> 4)) : d[i]);
      // Such a block is padded to an even length, 3 bytes to 4. That can put p beyond the end when
      // the last padding byte is absent, which the loop condition then catches.
      p += (bytes + 1) & ~size_t(1);
    }
  }
  return out;
}

void Put16(uint8_t* o, uint32_t v) { o[0] = uint8_t(v), o[1] = uint8_t(v >> 8); }
void Put32(uint8_t* o, uint32_t v) { Put16(o, v), Put16(o + 2, v >> 16); }

// The palette a file of the bitmap carries: none for direct colour; for indexes, at most
// as many entries as they can address and at least one.
std::vector<TRGBQuad> FilePalette(const TBitmap& bmp) {
  if (!IsIndexed(bmp.PixelFormat())) return {};
  // Extra palette entries are cut off here, since the file's colour count must not exceed what the
  // depth can address.
  const size_t most = size_t(1) << BitsPerPixel(bmp.PixelFormat());
  std::vector<TRGBQuad> palette(bmp.Palette().begin(),
                                bmp.Palette().begin() + std::min(bmp.Palette().size(), most));
  if (palette.empty()) palette.push_back(TRGBQuad{});  // indexes without colours read as black
  return palette;
}

constexpr size_t kHeaderBytes = 14 + 40;

bool FourthBytesZero(const uint8_t* row, size_t bytes) {
  for (size_t x = 3; x < bytes; x += 4)
    if (row[x] != 0) return false;
  return true;
}

}  // namespace

TBitmap DecodeBmp(std::span<const uint8_t> data) {
  const TReader r(data);
  const THeader h = ReadHeader(r);
  if (IsRle(h)) return DecodeRle(r, h);
  return DecodeUncompressed(r, h);
}

std::optional<TBmpRows> BmpRowsInPlace(std::span<const uint8_t> head, uint64_t fileBytes) {
  const THeader h = ReadHeader(TReader(head));
  // A 16-bit row fits in the start of its 24-bit row from a width of 2 on.
  if (IsRle(h) || h.bits == 2 || (h.bits == 16 && h.width < 2)) return std::nullopt;
  // Measured against the size of the whole file, because head usually ends before the pixels do.
  CheckPixelData(h, fileBytes);
  const TPixelFormat pf = h.bits == 1    ? TPixelFormat::pf1bit
                          : h.bits == 4  ? TPixelFormat::pf4bit
                          : h.bits == 8  ? TPixelFormat::pf8bit
                          : h.bits == 32 ? TPixelFormat::pf32bit
                                         : TPixelFormat::pf24bit;  // 16 and 24 bits
  TBmpRows rows{
      TBitmap::Uninitialized(h.width, h.height, pf), h.pixelOffset, h.topDown, RowBytes(h), {}};
  rows.bitmap.Palette() = h.palette;
  // The masks are captured by value, so finish stays usable after h is gone. Standard 32-bit
  // pixels need it too: it clears their fourth bytes.
  if (h.bits == 16 || h.bits == 32)
    rows.finish = [pixel = TMaskedPixels(h), in = size_t(h.bits) / 8](TBitmap& bmp) {
      const size_t out = bmp.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
      // Each bitmap row holds its raw file row at its start. With three 16-bit pixels, pixel 2
      // goes from bytes 4-5 to 6-8, then pixel 1 from 2-3 to 3-5; going from the left, pixel 0
      // would overwrite byte 2 before pixel 1 was read.
      for (int y = 0; y < bmp.Height(); ++y) {
        uint8_t* row = bmp.ScanLine(y);
        // From the right: a pixel is read before the wider ones to its left are written.
        for (size_t x = size_t(bmp.Width()); x-- > 0;) pixel(row + x * in, row + x * out);
      }
    };
  return rows;
}

TImageInfo BmpInfo(std::span<const uint8_t> head, uint64_t fileBytes) {
  const THeader h = ReadHeader(TReader(head));
  // The same tests as in the decoding functions, with the file's size in place of the data's, so a
  // file too short for its picture is refused here as well.
  if (IsRle(h))
    CheckImageData(h.width, h.height, size_t(fileBytes), kMaxRlePixelsPerByte);
  else
    CheckPixelData(h, fileBytes);
  // 2 bits arrive as 4, 16 as 24.
  const int bits = h.bits == 2 ? 4 : h.bits == 16 ? 24 : h.bits;
  return TImageInfo{h.width, h.height, bits, bits <= 8 ? h.palette.size() : 0};
}

TBmpFile BmpFile(const TBitmap& bmp) {
  const int bits = BitsPerPixel(bmp.PixelFormat());
  const std::vector<TRGBQuad> palette = FilePalette(bmp);
  const size_t rowBytes = bmp.Stride();
  const size_t offset = kHeaderBytes + palette.size() * 4;
  const size_t imageBytes = rowBytes * size_t(bmp.Height());
  // The file size field has only 32 bits.
  if (offset + imageBytes > UINT32_MAX) throw std::runtime_error("image too large for a BMP file");
  TBmpFile file;
  // Fields not set below stay 0, among them the compression, where 0 means uncompressed.
  file.head.assign(offset, 0);
  uint8_t* o = file.head.data();
  o[0] = 'B', o[1] = 'M';
  Put32(o + 2, uint32_t(offset + imageBytes));
  Put32(o + 10, uint32_t(offset));
  Put32(o + 14, 40);
  Put32(o + 18, uint32_t(bmp.Width()));
  // A positive height declares bottom-up rows, so the loop below has to list the last row first.
  Put32(o + 22, uint32_t(bmp.Height()));
  Put16(o + 26, 1);
  Put16(o + 28, uint32_t(bits));
  Put32(o + 34, uint32_t(imageBytes));
  // The palette may be shorter than the depth allows: 10 colours at 8 bits put the pixels at 54 +
  // 40 = 94, and this count tells a reader so.
  Put32(o + 46, uint32_t(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    uint8_t* q = o + kHeaderBytes + i * 4;
    q[0] = palette[i].b, q[1] = palette[i].g, q[2] = palette[i].r, q[3] = 0;
  }
  file.pieces.reserve(size_t(bmp.Height()) + 1);
  // The piece points into head's memory, so head must not be resized or refilled from here on.
  file.pieces.emplace_back(file.head);
  // 32-bit rows whose fourth bytes are not all 0 go through a copy where they are; all
  // other rows are the file's rows. The copy's memory is only touched where it is used.
  if (bits == 32) file.rows.Allocate(imageBytes);
  for (int y = bmp.Height() - 1; y >= 0; --y) {
    const uint8_t* row = bmp.ScanLine(y);
    if (bits == 32 && !FourthBytesZero(row, rowBytes)) {
      // Each row has a fixed slot in the buffer, in file order; slots of rows used directly stay
      // unwritten.
      uint8_t* copy = file.rows.data() + size_t(bmp.Height() - 1 - y) * rowBytes;
      std::memcpy(copy, row, rowBytes);
      for (size_t x = 3; x < rowBytes; x += 4) copy[x] = 0;
      row = copy;
    }
    file.pieces.emplace_back(row, rowBytes);
  }
  return file;
}

std::vector<uint8_t> EncodeBmp(const TBitmap& bmp) {
  const TBmpFile file = BmpFile(bmp);
  std::vector<uint8_t> out;
  out.reserve(file.head.size() + bmp.Stride() * size_t(bmp.Height()));
  for (std::span<const uint8_t> piece : file.pieces)
    out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

}  // namespace quorv
