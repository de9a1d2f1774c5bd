/*
 * Works on a 24-bit copy of the chosen rectangle and writes it back at the end. MosaicRegion picks
 * the steps by kind; the two patch routines change the copy in place, blur before pixelate.
 */
#include "core/pixelops/Mosaic.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/bitmap/Canvas.h"
#include "core/pixelops/PictFilters.h"

namespace quorv {

void BlurPatch(TNkDIB& patch) {
  TBitmap& bmp = patch.Bitmap();
  // Each 3x3 pass widens the reach, so after two a pixel draws on up to 5x5 pixels, wrapping round
  // at the patch's edges.
  Convolve3x3(bmp, kSoftenKernel, kSoftenDivisor);
  Convolve3x3(bmp, kSoftenKernel, kSoftenDivisor);
}

void PixelatePatch(TNkDIB& patch, int blockSize) {
  TBitmap& bmp = patch.Bitmap();
  if (bmp.PixelFormat() != TPixelFormat::pf24bit)
    throw std::invalid_argument("PixelatePatch needs a 24-bit patch");
  if (blockSize < 1) throw std::invalid_argument("PixelatePatch: block size below 1");
  // Integer division drops partial blocks: 21 pixels at block size 8 give 2 blocks, leaving
  // columns 16 to 20 alone.
  const int across = bmp.Width() / blockSize, down = bmp.Height() / blockSize;
  const size_t blockBytes = size_t(blockSize) * 3;
  for (int i = 0; i < down; ++i) {
    uint8_t* top = bmp.ScanLine(i * blockSize);
    // The block's top row first: its first pixel repeated across the block ...
    for (int j = 0; j < across; ++j) {
      uint8_t* block = top + size_t(j) * blockBytes;
      for (int k = 1; k < blockSize; ++k) std::memcpy(block + size_t(k) * 3, block, 3);
    }
    // ... then the other rows of the block band copied from it.
    for (int r = 1; r < blockSize; ++r)
      std::memcpy(bmp.ScanLine(i * blockSize + r), top, size_t(across) * blockBytes);
  }
}

void MosaicRegion(TBitmap& image, int x, int y, int width, int height, TMosaicKind kind) {
  TNkDIB dib;
  dib.Bitmap() = CopyOfRect(image, x, y, width, height, TPixelFormat::pf24bit);
  switch (kind) {
    case TMosaicKind::Rough:
      // Blurring first makes the one pixel each block keeps a mix of its neighbourhood.
      BlurPatch(dib);
      PixelatePatch(dib, 8);
      break;
    case TMosaicKind::Fine:
      BlurPatch(dib);
      PixelatePatch(dib, 4);
      break;
    case TMosaicKind::Blur:
      BlurPatch(dib);
      break;
    case TMosaicKind::StrongBlur:
      BlurPatch(dib);
      BlurPatch(dib);
      break;
  }
  BitBlt(image, x, y, width, height, dib.Bitmap(), 0, 0);
}

}  // namespace quorv
