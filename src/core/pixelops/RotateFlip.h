// Rotating by 90 degrees and flipping whole images.
#pragma once

#include "core/bitmap/Bitmap.h"
#include "core/simd/Simd.h"

namespace quorv {

enum class TRotation { Left, Right };       // counter-clockwise, clockwise
enum class TFlip { Vertical, Horizontal };  // upside down, mirrored left to right

// dst becomes src turned by 90 degrees (H x W) as a 24-bit image: turning left
// moves the pixel at (x, y) to (y, W - 1 - x), turning right moves it to
// (H - 1 - y, x). src has 24 or 32 bits a pixel (device images included); the
// fourth byte of a 32-bit pixel is dropped.
void RotatePixels(const TBitmap& src, TBitmap& dst, TRotation dir);
void RotatePixelsWith(TKernelSet set, const TBitmap& src, TBitmap& dst, TRotation dir);
// Mirrors the stored values in place, whatever the pixel format: colours at 24 and
// 32 bits, palette indexes at 1, 4 and 8 bits (the palette stays).
void FlipPixels(TBitmap& bmp, TFlip how);
void FlipPixelsWith(TKernelSet set, TBitmap& bmp, TFlip how);

// The rotate command's work: through 24 bits and back to the image's own pixel
// format (palette images get their palette rebuilt by that conversion); 32-bit
// and device images come back as 24-bit, turned straight from their pixels.
void RotateImage(TBitmap& image, TRotation dir);
// The flip command's work: values moved as stored; 32-bit and device images come
// back as 24-bit.
void FlipImage(TBitmap& image, TFlip how);

}  // namespace quorv
