// Grey scale and black-and-white conversions.
//
// Brightness: Y = (77 R + 151 G + 28 B) div 256. The pixel routines work on a
// 24-bit DIB, over the inclusive rectangle left..right x top..bottom (nothing when
// right < left or bottom < top), rows top to bottom, each row left to right.
#pragma once

#include <optional>
#include <string_view>

#include "core/bitmap/NkDIB.h"

namespace quorv {

constexpr int Brightness(int r, int g, int b) { return (77 * r + 151 * g + 28 * b) / 256; }

// Every pixel becomes (Y, Y, Y).
void GrayscalePixels(TNkDIB& dib, int left, int top, int right, int bottom);
// Error diffusion to black and white by the green channel alone: 3/8 of the error
// to the right, 3/8 below, 2/8 below right; each pixel's gathered error is divided
// by 8 (truncating toward zero) when the pixel is reached.
void DitherPixels(TNkDIB& dib, int left, int top, int right, int bottom);
// Y > threshold becomes white, everything else black.
void ThresholdPixels(TNkDIB& dib, int left, int top, int right, int bottom, int threshold);

enum class TMonoCommand { Grayscale, Dither, Simple, OcrDark, OcrNormal, OcrLite };

// The command of a menu caption ("グレースケール(&G)", "ディザリング(&Z)", "単純2値化(&B)",
// "濃いめ(&D)", "中間(&M)", "薄め(&L)"); none for any other text.
std::optional<TMonoCommand> MonoCommandForCaption(std::string_view caption);

// One command on the whole image. Grey scale keeps the image's pixel format
// (palette images get a palette of their greys); the others leave a 1-bit image
// with the palette black, white. The simple split keeps only exact white.
// The image is replaced only when every step has succeeded.
void ApplyMonochrome(TBitmap& image, TMonoCommand command);

}  // namespace quorv
