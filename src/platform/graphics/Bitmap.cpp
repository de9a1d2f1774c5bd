/*
 * Pixel storage in one block of padded rows, for indexed formats of 1, 4 and 8 bits and colour
 * formats of 24 and 32 bits. Reset sets size, format and stride together and refills the pixels.
 * GetValue and SetValue work on palette indices or colours, depending on the format, and ColorAt
 * turns either into a colour. Callers must keep x within the width, as the accessors index the row
 * directly.
 */
#include "platform/graphics/Bitmap.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace quorv {

int BitsPerPixel(TPixelFormat pf) {
  switch (pf) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf24bit:
      return 24;
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit:
      return 32;
  }
  return 24;
}

bool IsIndexed(TPixelFormat pf) {
  return pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf4bit || pf == TPixelFormat::pf8bit;
}

size_t RowStride(int width, TPixelFormat pf) {
  const size_t bits = size_t(width) * size_t(BitsPerPixel(pf));
  // Rounds up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which take 8 words or 32
  // bytes.
  return ((bits + 31) / 32) * 4;
}

TBitmap::TBitmap(int width, int height, TPixelFormat pf) { Reset(width, height, pf); }

void TBitmap::Reset(int width, int height, TPixelFormat pf) {
  // Both size checks come before any member changes, so a rejected size leaves the bitmap as it
  // was.
  if (width < 0 || height < 0)
    throw std::invalid_argument("invalid bitmap size " + std::to_string(width) + " x " +
                                std::to_string(height));
  if (int64_t(width) * int64_t(height) > kMaxPixels)
    throw std::invalid_argument("image too large: " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels exceeds the limit of " +
                                std::to_string(kMaxPixels) + " pixels");
  width_ = width;
  height_ = height;
  pf_ = pf;
  stride_ = RowStride(width, pf);
  // Colour formats start out white, indexed ones at index 0.
  data_.assign(stride_ * size_t(height), IsIndexed(pf) ? uint8_t(0) : uint8_t(0xFF));
  // An indexed bitmap keeps its palette through a Reset to another indexed format.
  if (!IsIndexed(pf)) palette_.clear();
}

uint32_t TBitmap::GetValue(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  switch (pf_) {
    case TPixelFormat::pf1bit:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case TPixelFormat::pf4bit:
      return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case TPixelFormat::pf8bit:
      return row[x];
    case TPixelFormat::pf24bit: {
      const uint8_t* p = row + size_t(x) * 3;
      return MakeColor(p[2], p[1], p[0]);
    }
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit: {
      const uint8_t* p = row + size_t(x) * 4;
      return MakeColor(p[2], p[1], p[0]);
    }
  }
  return 0;
}

void TBitmap::SetValue(int x, int y, uint32_t v) {
  uint8_t* row = ScanLine(y);
  switch (pf_) {
    case TPixelFormat::pf1bit: {
      const uint8_t mask = uint8_t(0x80u >> (x & 7));
      row[x >> 3] = (v & 1) ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
      return;
    }
    case TPixelFormat::pf4bit: {
      uint8_t& b = row[x >> 1];
      // Even columns use the high half of the byte; the neighbour's half is kept.
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case TPixelFormat::pf8bit:
      row[x] = uint8_t(v);
      return;
    case TPixelFormat::pf24bit: {
      uint8_t* p = row + size_t(x) * 3;
      p[0] = BlueOf(v);
      p[1] = GreenOf(v);
      p[2] = RedOf(v);
      return;
    }
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit: {
      uint8_t* p = row + size_t(x) * 4;
      p[0] = BlueOf(v);
      p[1] = GreenOf(v);
      p[2] = RedOf(v);
      p[3] = 0;
      return;
    }
  }
}

TColorValue TBitmap::ColorAt(int x, int y) const {
  const uint32_t v = GetValue(x, y);
  if (!IsIndexed(pf_)) return v;
  if (v >= palette_.size()) return 0;  // an index past the palette reads as black
  const TRGBQuad& q = palette_[v];
  return MakeColor(q.r, q.g, q.b);
}

}  // namespace quorv
