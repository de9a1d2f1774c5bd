#include "imageops/Monochrome.h"

#include <algorithm>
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

// Fills every row of out from the same row of a direct-colour image (3 or 4 bytes
// a pixel, B, G, R first), calling row(in, out) once a row; rows are split over the
// two cores like MapBrightness.
template <class Row>
void FromDirect(const TBitmap& src, TBitmap& out, const Row& row) {
  const bool large = int64_t(src.Width()) * int64_t(src.Height()) >= (int64_t(1) << 20);
  SplitInTwo(src.Height(), large, [&](int from, int to) {
    for (int y = from; y < to; ++y) row(src.ScanLine(y), out.ScanLine(y));
  });
}

template <size_t Step>
void GreyRow(const uint8_t* p, uint8_t* o, int width) {
  for (int x = 0; x < width; ++x, p += Step, o += 3)
    o[0] = o[1] = o[2] = uint8_t(Brightness(p[2], p[1], p[0]));
}

// Bits of a 1-bit row, most significant first: set where Y > threshold.
template <size_t Step>
void SplitRow(const uint8_t* p, uint8_t* o, int width, int threshold) {
  for (int x = 0; x < width; x += 8, ++o) {
    const int n = std::min(8, width - x);
    unsigned bits = 0;
    for (int i = 0; i < n; ++i, p += Step)
      bits |= unsigned(Brightness(p[2], p[1], p[0]) > threshold) << (7 - i);
    *o = uint8_t(bits);
  }
}

// The grey scale of a direct-colour image as a new 24-bit image, in one pass.
TBitmap GreyOfDirect(const TBitmap& src) {
  const int w = src.Width();
  TBitmap out = TBitmap::Uninitialized(w, src.Height(), TPixelFormat::pf24bit);
  if (src.PixelFormat() == TPixelFormat::pf24bit) {
    out.Palette() = src.Palette();
    FromDirect(src, out, [w](const uint8_t* p, uint8_t* o) { GreyRow<3>(p, o, w); });
  } else {
    FromDirect(src, out, [w](const uint8_t* p, uint8_t* o) { GreyRow<4>(p, o, w); });
  }
  return out;
}

// Y > threshold as white in a new 1-bit black-and-white image, in one pass.
TBitmap SplitOfDirect(const TBitmap& src, int threshold) {
  const int w = src.Width();
  TBitmap out = TBitmap::Uninitialized(w, src.Height(), TPixelFormat::pf1bit);
  out.Palette() = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}};
  if (src.PixelFormat() == TPixelFormat::pf24bit)
    FromDirect(src, out, [&](const uint8_t* p, uint8_t* o) { SplitRow<3>(p, o, w, threshold); });
  else
    FromDirect(src, out, [&](const uint8_t* p, uint8_t* o) { SplitRow<4>(p, o, w, threshold); });
  return out;
}

// Error diffusion from the green channel, row by row: errors only travel right and
// down, so two rows of accumulators hold all that is still to come, this row's and
// the next one's.
class TDiffusion {
 public:
  explicit TDiffusion(size_t width) : current_(width + 1, 0), next_(width + 1, 0) {}

  // One row: green(x) is the pixel's green value, put(x, white) takes its result;
  // below says whether a row follows.
  template <class Green, class Put>
  void Row(bool below, const Green& green, const Put& put) {
    const size_t n = current_.size() - 1;
    int32_t fromLeft = 0;
    for (size_t x = 0; x < n; ++x) {
      const int32_t v = int32_t(green(x)) + (current_[x] + fromLeft) / 8;
      const bool white = v >= 128;
      put(x, white);
      const int32_t e = v - (white ? 255 : 0);
      fromLeft = 3 * e;
      if (below) {
        next_[x] += 3 * e;
        next_[x + 1] += 2 * e;  // past the last pixel this lands in a spare slot
      }
    }
    std::swap(current_, next_);
    std::fill(next_.begin(), next_.end(), 0);
  }

 private:
  std::vector<int32_t> current_, next_;
};

// The dithering of a direct-colour image straight into a new 1-bit black-and-white
// image: the pixels DitherPixels makes white are the set bits.
template <size_t Step>
TBitmap DitherOfDirect(const TBitmap& src) {
  const int w = src.Width(), h = src.Height();
  TBitmap out = TBitmap::Uninitialized(w, h, TPixelFormat::pf1bit);
  out.Palette() = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}};
  TDiffusion diffusion{size_t(w)};
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = src.ScanLine(y);
    uint8_t* o = out.ScanLine(y);
    unsigned bits = 0;
    diffusion.Row(
        y + 1 < h, [p](size_t x) { return p[x * Step + 1]; },
        [&](size_t x, bool white) {
          bits |= unsigned(white) << (7 - (x & 7));
          if ((x & 7) == 7 || x + 1 == size_t(w)) o[x >> 3] = uint8_t(bits), bits = 0;
        });
  }
  return out;
}

int ThresholdOf(TMonoCommand command) {
  switch (command) {
    case TMonoCommand::OcrDark:
      return 220;
    case TMonoCommand::OcrNormal:
      return 190;
    case TMonoCommand::OcrLite:
      return 170;
    default:
      return -1;
  }
}

}  // namespace

void GrayscalePixels(TNkDIB& dib, int left, int top, int right, int bottom) {
  if (!CheckPixelRect(dib, left, top, right, bottom, "GrayscalePixels")) return;
  MapBrightness(dib.Bitmap(), left, top, right, bottom, [](int y) { return uint8_t(y); });
}

void DitherPixels(TNkDIB& dib, int left, int top, int right, int bottom) {
  if (!CheckPixelRect(dib, left, top, right, bottom, "DitherPixels")) return;
  TDiffusion diffusion(size_t(right - left) + 1);
  for (int y = top; y <= bottom; ++y) {
    uint8_t* p = dib.Bitmap().ScanLine(y) + size_t(left) * 3;
    diffusion.Row(
        y < bottom, [p](size_t x) { return p[x * 3 + 1]; },
        [p](size_t x, bool white) { p[x * 3] = p[x * 3 + 1] = p[x * 3 + 2] = white ? 255 : 0; });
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
  // Direct-colour images go straight from the source pixels to the result.
  const int threshold = ThresholdOf(command);
  if (!IsIndexed(image.PixelFormat()) && command == TMonoCommand::Grayscale) {
    image = GreyOfDirect(image);
    return;
  }
  if (!IsIndexed(image.PixelFormat()) && threshold >= 0) {
    image = SplitOfDirect(image, threshold);
    return;
  }
  if (!IsIndexed(image.PixelFormat()) && command == TMonoCommand::Dither) {
    image = image.PixelFormat() == TPixelFormat::pf24bit ? DitherOfDirect<3>(image)
                                                         : DitherOfDirect<4>(image);
    return;
  }
  TNkDIB dib(image);
  const TNkPixelFormat former = dib.PixelFormat();
  dib.SetPixelFormat(TNkPixelFormat::nkPf24Bit);
  const int right = dib.Width() - 1, bottom = dib.Height() - 1;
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
    case TMonoCommand::OcrNormal:
    case TMonoCommand::OcrLite:
      ThresholdPixels(dib, 0, 0, right, bottom, threshold);
      dib.SetPixelFormat(TNkPixelFormat::nkPf1Bit);
      break;
  }
  image = std::move(dib.Bitmap());
}

}  // namespace quorv
