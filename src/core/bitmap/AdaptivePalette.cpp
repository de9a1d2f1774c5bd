/*
 * Reduces a 24-bit image to a small palette and a table that maps 5-6-5 colours to its entries.
 * BuildAdaptivePalette turns the non-empty histogram entries into bins, and GroupColours splits
 * them into boxes. Boxes are index ranges over one shared vector that Cut reorders, so a box's
 * figures hold only after Measure has run on its final range. The id kept in a bin leads back from
 * its place in the vector to its slot in the table.
 */
#include "core/bitmap/AdaptivePalette.h"

#include <algorithm>
#include <stdexcept>

namespace quorv {
namespace {

// A half-open range [begin, end) of bins with its totals. The boxes together cover the whole
// vector without overlapping, so cutting one leaves the others valid.
struct TBox {
  size_t begin = 0, end = 0;
  uint64_t count = 0;
  std::array<uint64_t, 3> sum{};
  std::array<double, 3> axisSpread{};  // weighted squared deviation along each axis
  std::array<bool, 3> cuttable{};      // more than one coordinate along the axis
  double spread = 0;
  bool CanCut() const { return cuttable[0] || cuttable[1] || cuttable[2]; }
};

// Recomputes the figures from the range; the box must not be empty, because the mean divides by
// its count. It takes two passes since the deviations need the finished mean.
void Measure(const std::vector<TColourBin>& bins, TBox& box) {
  box.count = 0;
  box.sum = {};
  std::array<uint8_t, 3> lo{255, 255, 255}, hi{0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    box.count += bins[i].count;
    for (int a = 0; a < 3; ++a) {
      box.sum[a] += bins[i].sum[a];
      lo[a] = std::min(lo[a], bins[i].axis[a]);
      hi[a] = std::max(hi[a], bins[i].axis[a]);
    }
  }
  std::array<double, 3> mean{};
  for (int a = 0; a < 3; ++a) mean[a] = double(box.sum[a]) / double(box.count);
  box.axisSpread = {};
  for (size_t i = box.begin; i < box.end; ++i) {
    const double n = double(bins[i].count);
    for (int a = 0; a < 3; ++a) {
      // Each bin counts as its own mean colour, weighted by its pixels. Along one axis, 3 pixels
      // at 10 and 1 at 50 have the mean 20 and the spread 3 * 100 + 1 * 900 = 1200.
      const double d = double(bins[i].sum[a]) / n - mean[a];
      box.axisSpread[a] += n * d * d;
    }
  }
  box.spread = box.axisSpread[0] + box.axisSpread[1] + box.axisSpread[2];
  // Decided by the coordinates and not the spread: bins sharing a coordinate may differ in their
  // full values, yet Cut could not separate them along that axis.
  for (int a = 0; a < 3; ++a) box.cuttable[a] = hi[a] > lo[a];
}

// |S|^2 / n of a group: the larger the sum of this over both halves, the smaller
// their remaining spread.
double Weight(uint64_t n, const std::array<uint64_t, 3>& s) {
  if (n == 0) return 0;
  return (double(s[0]) * double(s[0]) + double(s[1]) * double(s[1]) + double(s[2]) * double(s[2])) /
         double(n);
}

// Cuts the box along its widest cuttable axis; returns the index where the second
// half begins.
size_t Cut(std::vector<TColourBin>& bins, const TBox& box) {
  // Some axis must be cuttable, which GroupColours ensures through CanCut; otherwise axis would
  // stay -1 and be used as an index.
  int axis = -1;
  for (int a = 0; a < 3; ++a)
    if (box.cuttable[a] && (axis < 0 || box.axisSpread[a] > box.axisSpread[axis])) axis = a;

  // Totals per coordinate let one sweep over the values try every cut position without visiting
  // the bins again.
  std::array<uint64_t, 256> count{};
  std::array<std::array<uint64_t, 3>, 256> sum{};
  for (size_t i = box.begin; i < box.end; ++i) {
    const uint8_t v = bins[i].axis[axis];
    count[v] += bins[i].count;
    for (int a = 0; a < 3; ++a) sum[v][a] += bins[i].sum[a];
  }
  uint64_t leftCount = 0;
  std::array<uint64_t, 3> left{};
  double best = -1;
  int cutAt = 0;  // the left half holds the coordinates <= cutAt
  for (int v = 0; v < 255; ++v) {
    if (count[v] == 0) continue;
    leftCount += count[v];
    for (int a = 0; a < 3; ++a) left[a] += sum[v][a];
    // The left half now holds everything, so cutting here would leave the second box empty and its
    // mean undefined.
    if (leftCount == box.count) break;
    const std::array<uint64_t, 3> right{box.sum[0] - left[0], box.sum[1] - left[1],
                                        box.sum[2] - left[2]};
    const double w = Weight(leftCount, left) + Weight(box.count - leftCount, right);
    if (w > best) best = w, cutAt = v;
  }
  // Only this box's stretch is reordered, so the ranges of the other boxes keep their bins.
  const auto mid = std::partition(bins.begin() + std::ptrdiff_t(box.begin),
                                  bins.begin() + std::ptrdiff_t(box.end),
                                  [&](const TColourBin& b) { return b.axis[axis] <= cutAt; });
  return size_t(mid - bins.begin());
}

// Adding half the count rounds to nearest, halves upwards: sum 11 over 2 pixels gives (11 + 1) / 2
// = 6. The count must not be zero.
uint8_t RoundedMean(uint64_t sum, uint64_t count) { return uint8_t((sum + count / 2) / count); }

}  // namespace

std::vector<TRGBQuad> GroupColours(std::vector<TColourBin> bins, int maxEntries,
                                   std::vector<uint8_t>& group) {
  if (maxEntries < 1 || maxEntries > 256) throw std::invalid_argument("invalid palette size");
  std::vector<TBox> boxes;
  if (!bins.empty()) {
    boxes.push_back({0, bins.size()});
    Measure(bins, boxes.back());
  }
  while (int(boxes.size()) < maxEntries) {
    int pick = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].CanCut() && (pick < 0 || boxes[i].spread > boxes[size_t(pick)].spread))
        pick = int(i);
    // No box can be cut any more, so the palette ends up shorter than maxEntries.
    if (pick < 0) break;
    // This reference must not be used after the push_back below, which may move the boxes to new
    // memory.
    TBox& box = boxes[size_t(pick)];
    TBox second;
    second.begin = Cut(bins, box);
    second.end = box.end;
    box.end = second.begin;
    Measure(bins, box);
    Measure(bins, second);
    boxes.push_back(second);
  }
  std::vector<TRGBQuad> palette;
  palette.reserve(boxes.size());
  for (const TBox& box : boxes) {
    TRGBQuad q;
    q.r = RoundedMean(box.sum[0], box.count);
    q.g = RoundedMean(box.sum[1], box.count);
    q.b = RoundedMean(box.sum[2], box.count);
    // The index fits a byte because there are at most 256 boxes; at() throws if group has no room
    // for an id.
    for (size_t i = box.begin; i < box.end; ++i) group.at(bins[i].id) = uint8_t(palette.size());
    palette.push_back(q);
  }
  return palette;
}

namespace {

struct THistogramEntry {
  uint64_t r = 0, g = 0, b = 0;
  uint64_t count = 0;
};

// Counts the pixels of each reduced colour and sums their full colours. Screen
// images have long runs of one colour, so runs are counted first.
std::vector<THistogramEntry> Histogram565(const TBitmap& bmp) {
  std::vector<THistogramEntry> hist(65536);
  const auto flush = [&](uint32_t bgr, uint64_t run) {
    const uint8_t b = uint8_t(bgr), g = uint8_t(bgr >> 8), r = uint8_t(bgr >> 16);
    THistogramEntry& e = hist[Reduced565(r, g, b)];
    e.count += run;
    e.r += r * run;
    e.g += g * run;
    e.b += b * run;
  };
  for (int y = 0; y < bmp.Height(); ++y) {
    const uint8_t* p = bmp.ScanLine(y);
    const uint8_t* end = p + size_t(bmp.Width()) * 3;
    // A row of zero width has no first pixel to start a run with.
    if (p == end) continue;
    uint32_t prev = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    uint64_t run = 0;
    for (; p != end; p += 3) {
      const uint32_t c = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
      if (c == prev) {
        ++run;
        continue;
      }
      flush(prev, run);
      prev = c;
      run = 1;
    }
    // The last run of a row meets no colour change, so it is added here.
    flush(prev, run);
  }
  return hist;
}

}  // namespace

TAdaptivePalette BuildAdaptivePalette(const TBitmap& bmp24, int maxEntries) {
  if (bmp24.PixelFormat() != TPixelFormat::pf24bit)
    throw std::invalid_argument("adaptive palette needs a 24-bit image");
  const std::vector<THistogramEntry> hist = Histogram565(bmp24);
  std::vector<TColourBin> bins;
  for (uint32_t k = 0; k < hist.size(); ++k) {
    const THistogramEntry& e = hist[k];
    // Unused colours are left out because GroupColours divides by the bin counts.
    if (e.count == 0) continue;
    TColourBin bin;
    // Green runs to 63 and the others to 31. The scales may differ because coordinates only order
    // the bins along an axis; spread is measured on the 8-bit sums.
    bin.axis = {uint8_t(k >> 11), uint8_t((k >> 5) & 63), uint8_t(k & 31)};
    bin.count = e.count;
    bin.sum = {e.r, e.g, e.b};
    bin.id = k;
    bins.push_back(bin);
  }
  TAdaptivePalette result;
  // Every reduced colour gets a slot before grouping, and colours absent from the image keep index
  // 0.
  result.indexOf565.assign(65536, 0);
  result.palette = GroupColours(std::move(bins), maxEntries, result.indexOf565);
  return result;
}

}  // namespace quorv
