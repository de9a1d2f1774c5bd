#include "core/ocr/OcrPrepare.h"

#include <algorithm>
#include <array>

#include "core/pixelops/Monochrome.h"
#include "core/pixelops/Negative.h"
#include "core/pixelops/RegionCut.h"
#include "core/pixelops/TrueColor.h"

namespace quorv {

int BackgroundLevel(const TBitmap& grey) {
  std::array<int, 256> counts{};
  // Every other pixel of every other row tells enough.
  for (int y = 0; y < grey.Height(); y += 2) {
    const uint8_t* row = grey.ScanLine(y);
    for (int x = 0; x < grey.Width(); x += 2) ++counts[row[3 * x]];
  }
  return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

TBitmap PrepareRegion(const TBitmap& picture, const TRect& region) {
  TBitmap work = CutRegion(picture, region.left, region.top, region.Width(), region.Height());
  ConvertTo24Bit(work);
  ApplyMonochrome(work, TMonoCommand::Grayscale);
  if (BackgroundLevel(work) < 128) NegateImage(work);
  return work;
}

TGreyImage GreyBytes(const TBitmap& grey) {
  TGreyImage image{grey.Width(), grey.Height(), {}};
  image.pixels.resize(size_t(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* from = grey.ScanLine(y);
    uint8_t* to = image.Row(y);
    for (int x = 0; x < image.width; ++x) to[x] = from[3 * x];
  }
  return image;
}

}  // namespace quorv
