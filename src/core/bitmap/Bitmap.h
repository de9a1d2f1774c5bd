// TBitmap: the one bitmap type of the program.
//
// Rows are stored top-down, each padded to a multiple of 4 bytes. Pixel layouts:
//   pfDevice  32 bits: B, G, R, X  (what a screen grab yields)
//   pf32bit   32 bits: B, G, R, X
//   pf24bit   24 bits: B, G, R
//   pf8bit / pf4bit / pf1bit: palette indexes, most significant bits first.
// A newly sized bitmap is white: direct-colour formats get 0xFF in every byte,
// palette formats get index 0 everywhere (callers that create palette bitmaps set
// the palette and content they need). ResetUninitialized skips the fill for callers
// that write every pixel next; only the row padding is set there.
//
// Pixel memory of 2 MiB and more is mapped 2 MiB-aligned and advised for
// transparent huge pages: a screen-sized bitmap then costs a few dozen page faults
// instead of thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorv {

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

// Bits per pixel of a format as stored (pfDevice counts as 32).
int BitsPerPixel(TPixelFormat pf);
bool IsIndexed(TPixelFormat pf);

// One palette entry.
struct TRGBQuad {
  uint8_t b = 0, g = 0, r = 0, reserved = 0;
  friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// A colour value as read one pixel at a time: red in bits 0-7, green 8-15, blue 16-23.
using TColorValue = uint32_t;
constexpr TColorValue MakeColor(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr uint8_t RedOf(TColorValue c) { return uint8_t(c); }
constexpr uint8_t GreenOf(TColorValue c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(TColorValue c) { return uint8_t(c >> 16); }

// Pixel memory: uninitialised on allocation, copied byte for byte.
class TPixelBuffer {
 public:
  TPixelBuffer() = default;
  TPixelBuffer(const TPixelBuffer& other);
  TPixelBuffer(TPixelBuffer&& other) noexcept;
  TPixelBuffer& operator=(const TPixelBuffer& other);
  TPixelBuffer& operator=(TPixelBuffer&& other) noexcept;
  ~TPixelBuffer();

  // Makes room for size bytes with undefined content; keeps the current memory
  // when the size is unchanged. Throws std::bad_alloc.
  void Allocate(size_t size);

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  friend bool operator==(const TPixelBuffer& a, const TPixelBuffer& b);

 private:
  void Release() noexcept;

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes mapped for large buffers, 0 for heap memory
};

// Largest pixel count a bitmap may hold; decoders refuse larger images before
// allocating anything.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixelFormat pf = TPixelFormat::pf24bit);
  // A bitmap whose pixels are undefined until written (see ResetUninitialized).
  static TBitmap Uninitialized(int width, int height, TPixelFormat pf);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  TPixelFormat PixelFormat() const { return pf_; }
  size_t Stride() const { return stride_; }

  // Reallocates to the given size and format; the content is white (see above).
  // Throws std::invalid_argument for negative sizes or more than kMaxPixels.
  void Reset(int width, int height, TPixelFormat pf);
  // Same as Reset with the current pixel format.
  void SetSize(int width, int height) { Reset(width, height, pf_); }
  // Same as Reset, but the pixel content is undefined (row padding as Reset sets it): for
  // callers that write every pixel before anything reads it.
  void ResetUninitialized(int width, int height, TPixelFormat pf);

  uint8_t* ScanLine(int y) { return data_.data() + size_t(y) * stride_; }
  const uint8_t* ScanLine(int y) const { return data_.data() + size_t(y) * stride_; }
  uint8_t* Bits() { return data_.data(); }
  const uint8_t* Bits() const { return data_.data(); }
  size_t ByteSize() const { return data_.size(); }

  std::vector<TRGBQuad>& Palette() { return palette_; }
  const std::vector<TRGBQuad>& Palette() const { return palette_; }

  // The colour of pixel (x, y) whatever the format (palette looked up).
  // No bounds check beyond the debug assertions of the standard library.
  TColorValue ColorAt(int x, int y) const;
  // Raw stored value: a palette index for indexed formats, else the colour.
  uint32_t GetValue(int x, int y) const;
  void SetValue(int x, int y, uint32_t v);

  friend bool operator==(const TBitmap&, const TBitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  TPixelFormat pf_ = TPixelFormat::pf24bit;
  size_t stride_ = 0;
  TPixelBuffer data_;
  std::vector<TRGBQuad> palette_;
};

// Bytes per row for a width and format, padded to 4 bytes.
size_t RowStride(int width, TPixelFormat pf);

}  // namespace quorv
