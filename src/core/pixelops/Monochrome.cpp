#include "core/pixelops/Monochrome.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/pixelops/MonochromeKernels.h"
#include "core/pixelops/Parallel.h"
#include "core/pixelops/PixelRect.h"

namespace quorv {

namespace {

template <size_t Step>
void LevelPixels(const uint8_t* p, uint8_t* o, int width, int threshold) {
  for (int x = 0; x < width; ++x, p += Step, o += 3) {
    const int y = Brightness(p[2], p[1], p[0]);
    o[0] = o[1] = o[2] = uint8_t(threshold == mono::kGrey ? y : (y > threshold ? 255 : 0));
  }
}

template <size_t Step>
void SplitPixels(const uint8_t* p, uint8_t* o, int width, int threshold) {
  for (int x = 0; x < width; x += 8, ++o) {
    const int n = std::min(8, width - x);
    unsigned bits = 0;
    for (int i = 0; i < n; ++i, p += Step)
      bits |= unsigned(Brightness(p[2], p[1], p[0]) > threshold) << (7 - i);
    *o = uint8_t(bits);
  }
}

// Calls row(from, to) over [0, count) rows; a large image's rows are split over
// the two cores (about a megapixel or more is worth a second thread).
template <class Row>
void OverRows(int count, int64_t pixels, const Row& row) {
  SplitInTwo(count, pixels >= (int64_t(1) << 20), row);
}

// Sets every pixel of the inclusive rectangle to its grey level (threshold
// mono::kGrey) or to black or white.
void LevelRect(TBitmap& bmp, int left, int top, int right, int bottom, int threshold) {
  const int n = right - left + 1;
  OverRows(bottom - top + 1, int64_t(n) * (bottom - top + 1), [&](int from, int to) {
    for (int y = top + from; y < top + to; ++y) {
      uint8_t* p = bmp.ScanLine(y) + size_t(left) * 3;
      mono::LevelRow(BestKernelSet(), p, 3, p, n, threshold);
    }
  });
}

// The grey scale of a direct-colour image as a new 24-bit image, in one pass.
TBitmap GreyOfDirect(const TBitmap& src) {
  const int w = src.Width();
  const size_t step = src.PixelFormat() == TPixelFormat::pf24bit ? 3 : 4;
  TBitmap out = TBitmap::Uninitialized(w, src.Height(), TPixelFormat::pf24bit);
  if (step == 3) out.Palette() = src.Palette();
  OverRows(src.Height(), int64_t(w) * src.Height(), [&](int from, int to) {
    for (int y = from; y < to; ++y)
      mono::LevelRow(BestKernelSet(), src.ScanLine(y), step, out.ScanLine(y), w, mono::kGrey);
  });
  return out;
}

// Y > threshold as white in a new 1-bit black-and-white image, in one pass.
TBitmap SplitOfDirect(const TBitmap& src, int threshold) {
  const int w = src.Width();
  const size_t step = src.PixelFormat() == TPixelFormat::pf24bit ? 3 : 4;
  TBitmap out = TBitmap::Uninitialized(w, src.Height(), TPixelFormat::pf1bit);
  out.Palette() = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}};
  OverRows(src.Height(), int64_t(w) * src.Height(), [&](int from, int to) {
    for (int y = from; y < to; ++y)
      mono::SplitRow(BestKernelSet(), src.ScanLine(y), step, out.ScanLine(y), w, threshold);
  });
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

namespace mono {

void LevelRow(TKernelSet set, const uint8_t* in, size_t step, uint8_t* out, int width,
              int threshold) {
  const int x = set == TKernelSet::Avx2 ? LevelRowAvx2(in, step, out, width, threshold) : 0;
  in += size_t(x) * step, out += size_t(x) * 3;
  if (step == 3)
    LevelPixels<3>(in, out, width - x, threshold);
  else
    LevelPixels<4>(in, out, width - x, threshold);
}

void SplitRow(TKernelSet set, const uint8_t* in, size_t step, uint8_t* out, int width,
              int threshold) {
  const int x = set == TKernelSet::Avx2 ? SplitRowAvx2(in, step, out, width, threshold) : 0;
  in += size_t(x) * step, out += x / 8;
  if (step == 3)
    SplitPixels<3>(in, out, width - x, threshold);
  else
    SplitPixels<4>(in, out, width - x, threshold);
}

}  // namespace mono

void GrayscalePixels(TNkDIB& dib, int left, int top, int right, int bottom) {
  if (!CheckPixelRect(dib, left, top, right, bottom, "GrayscalePixels")) return;
  LevelRect(dib.Bitmap(), left, top, right, bottom, mono::kGrey);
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
  LevelRect(dib.Bitmap(), left, top, right, bottom, std::max(threshold, -1));  // -1: all white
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
