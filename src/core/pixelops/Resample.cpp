// Resample: contributor tables, the portable passes, and the driver that picks
// the kernels and splits the rows over two threads.
#include <algorithm>
#include <cmath>
#include <future>
#include <stdexcept>

#include "core/pixelops/Parallel.h"
#include "core/pixelops/PictFilters.h"
#include "core/pixelops/ResampleKernels.h"
#include "core/pixelops/TrueColor.h"

namespace quorv {
namespace resample {

float AxisScale(int srcExtent, int dstExtent) {
  // A single pixel on either side has no first-to-last span to map; the plain
  // ratio then puts output 0 on input 0.
  if (srcExtent == 1 || dstExtent == 1)
    return float(static_cast<long double>(dstExtent) / srcExtent);
  return float(static_cast<long double>(dstExtent - 1) / (srcExtent - 1));
}

int FoldIndex(int64_t j, int n) {
  if (j >= 0 && j < n) return int(j);
  // Reflecting at -0.5 (index -1 reads 1) and at n - 0.5 (index n reads n - 1)
  // repeats with a period of 2n - 1.
  const int64_t period = 2 * int64_t(n) - 1;
  int64_t m = j % period;
  if (m < 0) m += period;
  return int(m < n ? m : period - m);
}

TContributors BuildContributors(int srcExtent, int dstExtent, TFilterFunc filter, float support) {
  const float scale = AxisScale(srcExtent, dstExtent);
  const bool reducing = scale < 1.0f;
  const float width = reducing ? support / scale : support;
  const float fscale = reducing ? 1.0f / scale : 1.0f;
  TContributors c;
  c.first.reserve(size_t(dstExtent) + 1);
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
      const float w =
          reducing ? filter(float(distance / fscale)) / fscale : filter(float(distance));
      if (w == 0.0f) continue;
      c.index.push_back(FoldIndex(j, srcExtent));
      c.weight.push_back(w);
    }
  }
  c.first.push_back(c.index.size());
  return c;
}

size_t IntermediateStride(int width) { return (size_t(width) * 3 + 1 + 31) / 32 * 32; }

size_t HorizontalScratchFloats(int srcWidth) { return size_t(srcWidth) * 24 + 8; }

namespace {

uint8_t ToByte(float sum) {
  if (sum > 255.0f) return 255;
  if (sum < 0.0f) return 0;
  return uint8_t(std::lrint(sum));  // to nearest, halves to even
}

}  // namespace

void HorizontalBlockPortable(const uint8_t* const in[kBlockRows], uint8_t* const out[kBlockRows],
                             int count, int /*srcWidth*/, const TContributors& cols,
                             float* /*scratch*/) {
  const int outWidth = int(cols.first.size()) - 1;
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < outWidth; ++i) {
      float b = 0.0f, g = 0.0f, red = 0.0f;
      for (size_t t = cols.first[i]; t < cols.first[i + 1]; ++t) {
        const uint8_t* p = in[r] + size_t(cols.index[t]) * 3;
        const float w = cols.weight[t];
        b = std::fmaf(float(p[0]), w, b);
        g = std::fmaf(float(p[1]), w, g);
        red = std::fmaf(float(p[2]), w, red);
      }
      out[r][3 * i] = ToByte(b);
      out[r][3 * i + 1] = ToByte(g);
      out[r][3 * i + 2] = ToByte(red);
    }
}

void VerticalRowPortable(const uint8_t* const* rows, const float* weights, size_t count,
                         uint8_t* out, size_t bytes) {
  for (size_t x = 0; x < bytes; ++x) {
    float s = 0.0f;
    for (size_t t = 0; t < count; ++t) s = std::fmaf(float(rows[t][x]), weights[t], s);
    out[x] = ToByte(s);
  }
}

namespace {

struct TKernels {
  THorizontalBlock horizontal;
  TVerticalRow vertical;
};

// The blocks of source rows that each destination row reads: first[j] .. last[j].
struct TBlockSpans {
  std::vector<int> first, last;
  int widest = 1;  // blocks in the longest span
};

TBlockSpans SpansOf(const TContributors& rows) {
  const size_t n = rows.first.size() - 1;
  TBlockSpans s;
  s.first.resize(n);
  s.last.resize(n);
  for (size_t j = 0; j < n; ++j) {
    if (rows.first[j] == rows.first[j + 1]) {  // no contributor: nothing to hold
      s.first[j] = 0;
      s.last[j] = -1;
      continue;
    }
    int lo = rows.index[rows.first[j]], hi = lo;
    for (size_t t = rows.first[j]; t < rows.first[j + 1]; ++t) {
      lo = std::min(lo, int(rows.index[t]));
      hi = std::max(hi, int(rows.index[t]));
    }
    s.first[j] = lo / kBlockRows;
    s.last[j] = hi / kBlockRows;
    s.widest = std::max(s.widest, s.last[j] - s.first[j] + 1);
  }
  return s;
}

// The intermediate image as far as the vertical pass still needs it: a ring of
// blocks of horizontally resampled source rows. A destination row's blocks all
// fit in the ring at once; as the rows move down the ring slides with them, so
// each block is made once (again only where reflection sends a row back) and
// the rows stay in cache between the two passes.
class TRowRing {
 public:
  TRowRing(const TBitmap& src, const TContributors& cols, const TBlockSpans& spans, size_t maxTaps,
           TKernels kernels)
      : src_(src),
        cols_(cols),
        kernels_(kernels),
        stride_(IntermediateStride(int(cols.first.size()) - 1)),
        slots_(size_t(spans.widest)),
        bits_(slots_ * kBlockRows * stride_),
        held_(slots_, -1),
        scratch_(HorizontalScratchFloats(src.Width())),
        taps_(maxTaps) {}

  // Makes every block of first .. last present.
  void Hold(int first, int last) {
    for (int b = first; b <= last; ++b) {
      const size_t slot = size_t(b) % slots_;
      if (held_[slot] == b) continue;
      const int y0 = b * kBlockRows, count = std::min(kBlockRows, src_.Height() - y0);
      const uint8_t* in[kBlockRows];
      uint8_t* out[kBlockRows];
      for (int r = 0; r < count; ++r) {
        in[r] = src_.ScanLine(y0 + r);
        out[r] = Row(y0 + r);
      }
      kernels_.horizontal(in, out, count, src_.Width(), cols_, scratch_.data());
      held_[slot] = b;
    }
  }

  uint8_t* Row(int y) {
    return bits_.data() +
           (size_t(y / kBlockRows) % slots_ * kBlockRows + size_t(y % kBlockRows)) * stride_;
  }

  // Row pointers of the contributors t0 .. t1 - 1, valid until the next Hold.
  const uint8_t* const* Taps(const TContributors& rows, size_t t0, size_t t1) {
    for (size_t t = t0; t < t1; ++t) taps_[t - t0] = Row(rows.index[t]);
    return taps_.data();
  }

 private:
  const TBitmap& src_;
  const TContributors& cols_;
  TKernels kernels_;
  size_t stride_, slots_;
  std::vector<uint8_t> bits_;
  std::vector<int> held_;
  std::vector<float> scratch_;
  std::vector<const uint8_t*> taps_;
};

}  // namespace

void ResampleWith(TKernelSet set, TBitmap& source, TBitmap& destination, TFilterFunc filter,
                  float support) {
  const int dw = destination.Width(), dh = destination.Height();
  const int sw = source.Width(), sh = source.Height();
  if (sw < 1 || sh < 1) throw std::invalid_argument("Source bitmap too small");
  if (dw < 1 || dh < 1) throw std::invalid_argument("Destination bitmap too small");

  // Everything that can fail for want of memory comes before the bitmaps change.
  const TKernels kernels = set == TKernelSet::Avx2
                               ? TKernels{HorizontalBlockAvx2, VerticalRowAvx2}
                               : TKernels{HorizontalBlockPortable, VerticalRowPortable};
  // The two tables are built side by side when the picture is large enough: the
  // filter's sines are the costliest part of them.
  constexpr int64_t kThreadWorthIt = 1 << 16;  // destination pixels
  const bool twoThreads = int64_t(dw) * dh >= kThreadWorthIt;
  std::future<TContributors> colsLater =
      std::async(twoThreads ? std::launch::async : std::launch::deferred,
                 [&] { return BuildContributors(sw, dw, filter, support); });
  const TContributors rows = BuildContributors(sh, dh, filter, support);
  const TContributors cols = colsLater.get();
  const TBlockSpans spans = SpansOf(rows);
  size_t maxTaps = 0;
  for (int j = 0; j < dh; ++j) maxTaps = std::max(maxTaps, rows.first[j + 1] - rows.first[j]);
  // One ring per thread; the few blocks both halves need are made twice.
  TRowRing rings[2] = {{source, cols, spans, maxTaps, kernels},
                       {source, cols, spans, maxTaps, kernels}};
  ConvertTo24Bit(source);
  if (destination.PixelFormat() != TPixelFormat::pf24bit)
    destination.ResetUninitialized(dw, dh, TPixelFormat::pf24bit);  // every pixel is written below

  const size_t bytes = size_t(dw) * 3;
  SplitInTwo(dh, twoThreads, [&](int y0, int y1) {
    TRowRing& ring = rings[y0 == 0 ? 0 : 1];
    for (int j = y0; j < y1; ++j) {
      ring.Hold(spans.first[j], spans.last[j]);
      const size_t t0 = rows.first[j], t1 = rows.first[j + 1];
      kernels.vertical(ring.Taps(rows, t0, t1), rows.weight.data() + t0, t1 - t0,
                       destination.ScanLine(j), bytes);
    }
  });
}

}  // namespace resample

void Resample(TBitmap& source, TBitmap& destination, TFilterFunc filter, float support) {
  resample::ResampleWith(BestKernelSet(), source, destination, filter, support);
}

}  // namespace quorv
