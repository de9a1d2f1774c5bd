// Resample: contributor tables, the portable passes, and the driver that picks
// the kernels and splits the rows over two threads.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "imageops/Parallel.h"
#include "imageops/PictFilters.h"
#include "imageops/ResampleKernels.h"
#include "imageops/TrueColor.h"

namespace quorv {
namespace resample {

float AxisScale(int srcExtent, int dstExtent) {
  // A single pixel on either side has no first-to-last span to map; the plain
  // ratio then puts output 0 on input 0.
  if (srcExtent == 1 || dstExtent == 1)
    return float(static_cast<long double>(dstExtent) / srcExtent);
  // Maps first pixel to first and last to last: 5 pixels to 9 gives 8 / 4 = 2, so output 8 sits on
  // input 4.
  return float(static_cast<long double>(dstExtent - 1) / (srcExtent - 1));
}

int FoldIndex(int64_t j, int n) {
  if (j >= 0 && j < n) return int(j);
  // Reflecting at -0.5 (index -1 reads 1) and at n - 0.5 (index n reads n - 1)
  // repeats with a period of 2n - 1.
  const int64_t period = 2 * int64_t(n) - 1;
  // With n = 4 the period is 7: index -1 becomes 6 and then 7 - 6 = 1, while index 4 stays 4 and
  // becomes 3. The remainder of a negative j is negative, hence the correction below.
  int64_t m = j % period;
  if (m < 0) m += period;
  return int(m < n ? m : period - m);
}

// Lists, for each output pixel, the source pixels under the filter centred on it and their
// weights. Both passes use these tables, one for columns and one for rows.
TContributors BuildContributors(int srcExtent, int dstExtent, TFilterFunc filter, float support) {
  const float scale = AxisScale(srcExtent, dstExtent);
  const bool reducing = scale < 1.0f;
  // Shrinking stretches the filter over more source pixels and lowers its weights to match: scale
  // 0.5 with support 1 reaches 2 pixels each way, each weight halved.
  const float width = reducing ? support / scale : support;
  const float fscale = reducing ? 1.0f / scale : 1.0f;
  TContributors c;
  c.first.reserve(size_t(dstExtent) + 1);
  // Floor and ceil add less than one index each, so 2 * width + 3 bounds the entries of one output
  // pixel.
  const size_t perPixel = size_t(2 * double(width) + 3);
  c.index.reserve(perPixel * size_t(dstExtent));
  c.weight.reserve(perPixel * size_t(dstExtent));
  for (int i = 0; i < dstExtent; ++i) {
    c.first.push_back(c.index.size());
    const float center = float(static_cast<long double>(i) / scale);
    const auto left = int64_t(std::floor(static_cast<long double>(center) - width));
    const auto right = int64_t(std::ceil(static_cast<long double>(center) + width));
    for (int64_t j = left; j <= right; ++j) {
      const long double distance = static_cast<long double>(center) - static_cast<long double>(j);
      const float w = reducing ? filter(float(distance / fscale)) / fscale : filter(float(distance));
      if (w == 0.0f) continue;
      // Indices beyond the edge are folded back inside, so one source pixel can appear twice for
      // the same output.
      c.index.push_back(FoldIndex(j, srcExtent));
      c.weight.push_back(w);
    }
  }
  // The closing entry lets the passes read first[i + 1] for the last output too.
  c.first.push_back(c.index.size());
  return c;
}

// Width 10 needs 31 bytes and gets 32; width 11 needs 34 and gets 64.
size_t IntermediateStride(int width) { return (size_t(width) * 3 + 1 + 31) / 32 * 32; }

// Eight rows of three channels for every source pixel.
size_t HorizontalScratchFloats(int srcWidth) { return size_t(srcWidth) * 24; }

namespace {

uint8_t ToByte(float sum) {
  if (sum > 255.0f) return 255;
  if (sum < 0.0f) return 0;
  // 2.5 gives 2 and 3.5 gives 4, as in the AVX2 conversion.
  return uint8_t(std::lrint(sum));  // to nearest, halves to even
}

}  // namespace

void HorizontalPassPortable(const TRows& src, const TContributors& cols, const TRows& inter,
                            int y0, int y1) {
  const int outWidth = int(cols.first.size()) - 1;
  for (int k = y0; k < y1; ++k) {
    const uint8_t* in = src.Row(k);
    uint8_t* out = inter.Row(k);
    for (int i = 0; i < outWidth; ++i) {
      float b = 0.0f, g = 0.0f, r = 0.0f;
      for (size_t t = cols.first[i]; t < cols.first[i + 1]; ++t) {
        const uint8_t* p = in + size_t(cols.index[t]) * 3;
        const float w = cols.weight[t];
        // The fused multiply-add rounds once. A separate multiply and add, or another order of
        // entries, could change the bytes and break agreement with the AVX2 pass.
        b = std::fmaf(float(p[0]), w, b);
        g = std::fmaf(float(p[1]), w, g);
        r = std::fmaf(float(p[2]), w, r);
      }
      out[3 * i] = ToByte(b);
      out[3 * i + 1] = ToByte(g);
      out[3 * i + 2] = ToByte(r);
    }
  }
}

void VerticalPassPortable(const TRows& inter, const TContributors& rows, const TRows& dst,
                          int y0, int y1) {
  const size_t bytes = size_t(dst.width) * 3;
  for (int j = y0; j < y1; ++j) {
    uint8_t* out = dst.Row(j);
    // Channels need no separate handling here, because a byte only combines with bytes at the same
    // offset in other rows.
    for (size_t x = 0; x < bytes; ++x) {
      float s = 0.0f;
      for (size_t t = rows.first[j]; t < rows.first[j + 1]; ++t)
        s = std::fmaf(float(inter.Row(rows.index[t])[x]), rows.weight[t], s);
      out[x] = ToByte(s);
    }
  }
}

void ResampleWith(TKernelSet set, TBitmap& source, TBitmap& destination, TFilterFunc filter,
                  float support) {
  const int dw = destination.Width(), dh = destination.Height();
  const int sw = source.Width(), sh = source.Height();
  if (sw < 1 || sh < 1) throw std::invalid_argument("Source bitmap too small");
  if (dw < 1 || dh < 1) throw std::invalid_argument("Destination bitmap too small");

  // Everything that can fail for want of memory comes before the bitmaps change.
  const bool avx2 = set == TKernelSet::Avx2;
  const TContributors cols = BuildContributors(sw, dw, filter, support);
  const size_t interStride = IntermediateStride(dw);
  std::vector<uint8_t> interBits(interStride * size_t(sh));
  std::vector<float> scratch(avx2 ? 2 * HorizontalScratchFloats(sw) : 0);
  // The caller's source itself becomes 24-bit, since both passes step three bytes a pixel.
  ConvertTo24Bit(source);
  destination.Reset(dw, dh, TPixelFormat::pf24bit);

  // Row pointers are taken only after the conversion and the reset, which may replace the pixel
  // buffers.
  const TRows src{source.Bits(), source.Stride(), sw};
  const TRows inter{interBits.data(), interStride, dw};
  const TRows dst{destination.Bits(), destination.Stride(), dw};
  constexpr int64_t kThreadWorthIt = 1 << 16;  // output pixels of one pass
  // The 8 matches the row blocks of the AVX2 pass. The part starting at row 0 uses the first half
  // of the scratch and the other part the second, so the threads never share it.
  SplitInTwo(sh, 8, int64_t(dw) * sh >= kThreadWorthIt, [&](int y0, int y1) {
    if (avx2)
      HorizontalPassAvx2(src, cols, inter, y0, y1,
                         scratch.data() + (y0 == 0 ? 0 : HorizontalScratchFloats(sw)));
    else
      HorizontalPassPortable(src, cols, inter, y0, y1);
  });

  const TContributors rows = BuildContributors(sh, dh, filter, support);
  // Any output row may draw on any intermediate row, so the horizontal pass must be complete
  // before this starts.
  SplitInTwo(dh, 1, int64_t(dw) * dh >= kThreadWorthIt, [&](int y0, int y1) {
    if (avx2)
      VerticalPassAvx2(inter, rows, dst, y0, y1);
    else
      VerticalPassPortable(inter, rows, dst, y0, y1);
  });
}

}  // namespace resample

void Resample(TBitmap& source, TBitmap& destination, TFilterFunc filter, float support) {
  resample::ResampleWith(BestKernelSet(), source, destination, filter, support);
}

}  // namespace quorv
