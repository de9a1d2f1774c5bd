// TNkDIB: a device-independent bitmap of 1, 4, 8 or 24 bits per pixel with pixel
// access and pixel-format conversion.
//
// Pixel values (GetPixels/SetPixels): at 24 bits the colour with red in bits 0-7,
// green 8-15, blue 16-23; at 1, 4 and 8 bits the palette index.
//
// Conversions done by SetPixelFormat:
//   1/4/8 -> 24        lossless: every pixel gets the colour of its palette entry
//   1/4 -> 8, 1 -> 4   lossless: indexes re-encoded, palette kept
//   24 -> 8, 24 -> 4   adaptive palette (at most 256 / 16 entries) built from the
//                      5-6-5-reduced histogram; each entry is the rounded
//                      count-weighted mean of the full colours it stands for; one
//                      entry per reduced colour; no dithering
//   8 -> 4             the used palette entries reduced to at most 16, weighted by
//                      pixel counts; pixels remapped through a 256-entry table
//   24 -> 1            exactly white (255,255,255) -> index 1, all else index 0;
//                      palette black, white
//   nkPfHalftoneBW     like 1 bit (pixels already black or white keep their value)
// Writing the current format changes nothing. Other conversions pass through 24.
#pragma once

#include <cstdint>

#include "core/bitmap/Bitmap.h"

namespace quorv {

enum class TNkPixelFormat { nkPf1Bit, nkPf4Bit, nkPf8Bit, nkPf24Bit, nkPfHalftoneBW };

class TNkDIB {
 public:
  TNkDIB() = default;
  explicit TNkDIB(const TBitmap& bmp) { Assign(bmp); }

  // Takes the bitmap's size, depth and palette; 32-bit and device bitmaps arrive
  // as 24 bits.
  void Assign(const TBitmap& bmp);
  // Gives the bitmap this DIB's size, depth (1, 4, 8 or 24 bits), palette and pixels.
  void AssignTo(TBitmap& bmp) const;

  int Width() const { return dib_.Width(); }
  int Height() const { return dib_.Height(); }
  // Resizing keeps the format and palette; the content becomes white / index 0.
  void SetWidth(int w);
  void SetHeight(int h);

  TNkPixelFormat PixelFormat() const;
  void SetPixelFormat(TNkPixelFormat pf);

  // Throws std::out_of_range for a position outside the image.
  uint32_t GetPixels(int x, int y) const;
  void SetPixels(int x, int y, uint32_t value);

  // Gives a 24-bit DIB a palette made from its colours (no effect on its pixels).
  void CreateTrueColorPalette();

  // The storage: a TBitmap of pf1bit, pf4bit, pf8bit or pf24bit.
  const TBitmap& Bitmap() const { return dib_; }
  TBitmap& Bitmap() { return dib_; }

 private:
  void Resize(int w, int h);
  void CheckPosition(int x, int y) const;

  TBitmap dib_;
};

}  // namespace quorv
