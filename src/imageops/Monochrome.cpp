#include "imageops/Monochrome.h"

#include <array>
#include <utility>
#include <vector>

#include "imageops/Parallel.h"
#include "imageops/PixelRect.h"

namespace quorv {

namespace {

// Sets every pixel of the inclusive rectangle to the grey level level(Y) of its
// brightness. Every pixel stands alone, so a large rectangle's rows are split over
// the two cores (about a megapixel or more is worth a second thread).
template <class Level>
void MapBrightness(TBitmap& bmp, int left, int top, int right, int bottom, const Level& level) {
  const bool large = int64_t(right - left + 1) * int64_t(bottom - top + 1) >= (int64_t(1) << 20);
  SplitInTwo(bottom - top + 1, large, [&](int from, int to) {
    for (int y = top + from; y < top + to; ++y) {
      uint8_t* p = bmp.ScanLine(y) + size_t(left) * 3;
      for (int x = left; x <= right; ++x, p += 3)
        p[0] = p[1] = p[2] = level(Brightness(p[2], p[1], p[0]));
    }
  });
}

}  // namespace

void GrayscalePixels(TNkDIB& dib, int left, int top, int right, int bottom) {
  if (!CheckPixelRect(dib, left, top, right, bottom, "GrayscalePixels")) return;
  MapBrightness(dib.Bitmap(), left, top, right, bottom, [](int y) { return uint8_t(y); });
}

void DitherPixels(TNkDIB& dib, int left, int top, int right, int bottom) {
  if (!CheckPixelRect(dib, left, top, right, bottom, "DitherPixels")) return;
  // Errors only travel right and down, so two rows of accumulators hold all
  // that is still to come: this row's and the next one's.
  const size_t n = size_t(right - left) + 1;
  std::vector<int32_t> current(n + 1, 0), next(n + 1, 0);
  for (int y = top; y <= bottom; ++y) {
    uint8_t* p = dib.Bitmap().ScanLine(y) + size_t(left) * 3;
    const bool below = y < bottom;
    int32_t fromLeft = 0;
    for (size_t x = 0; x < n; ++x, p += 3) {
      const int32_t v = p[1] + (current[x] + fromLeft) / 8;
      const int32_t level = v >= 128 ? 255 : 0;
      p[0] = p[1] = p[2] = uint8_t(level);
      const int32_t e = v - level;
      fromLeft = 3 * e;
      if (below) {
        next[x] += 3 * e;
        next[x + 1] += 2 * e;  // past the last pixel this lands in a spare slot
      }
    }
    std::swap(current, next);
    std::fill(next.begin(), next.end(), 0);
  }
}

void ThresholdPixels(TNkDIB& dib, int left, int top, int right, int bottom, int threshold) {
  if (!CheckPixelRect(dib, left, top, right, bottom, "ThresholdPixels")) return;
  MapBrightness(dib.Bitmap(), left, top, right, bottom,
                [threshold](int y) { return uint8_t(y > threshold ? 255 : 0); });
}

std::optional<TMonoCommand> MonoCommandForCaption(std::string_view caption) {
  static constexpr std::array<std::pair<std::string_view, TMonoCommand>, 6> kCaptions = {{
      {"グレースケール(&G)", TMonoCommand::Grayscale},
      {"ディザリング(&Z)", TMonoCommand::Dither},
      {"単純2値化(&B)", TMonoCommand::Simple},
      {"濃いめ(&D)", TMonoCommand::OcrDark},
      {"中間(&M)", TMonoCommand::OcrNormal},
      {"薄め(&L)", TMonoCommand::OcrLite},
  }};
  for (const auto& [text, command] : kCaptions)
    if (caption == text) return command;
  return std::nullopt;
}

void ApplyMonochrome(TBitmap& image, TMonoCommand command) {
  TNkDIB dib(image);
  const TNkPixelFormat former = dib.PixelFormat();
  dib.SetPixelFormat(TNkPixelFormat::nkPf24Bit);
  const int right = dib.Width() - 1, bottom = dib.Height() - 1;
  const auto threshold = [&](int t) {
    ThresholdPixels(dib, 0, 0, right, bottom, t);
    dib.SetPixelFormat(TNkPixelFormat::nkPf1Bit);
  };
  switch (command) {
    case TMonoCommand::Grayscale:
      GrayscalePixels(dib, 0, 0, right, bottom);
      dib.SetPixelFormat(former);
      break;
    case TMonoCommand::Dither:
      DitherPixels(dib, 0, 0, right, bottom);
      dib.SetPixelFormat(TNkPixelFormat::nkPfHalftoneBW);
      break;
    case TMonoCommand::Simple:
      dib.SetPixelFormat(TNkPixelFormat::nkPf1Bit);
      break;
    case TMonoCommand::OcrDark:
      threshold(220);
      break;
    case TMonoCommand::OcrNormal:
      threshold(190);
      break;
    case TMonoCommand::OcrLite:
      threshold(170);
      break;
  }
  image = std::move(dib.Bitmap());
}

}  // namespace quorv
