/*
 * Turns a picture into dark text on a light ground and into the plain grey bytes the engine reads.
 * PrepareRegion does this for a whole region: cut, grey, then inversion by squares and by bands.
 * PrepareBlock later cuts one box out of such a page, enlarges it, inverts it if it is still dark
 * and erases its rules. Most decisions rest on histograms: the commonest level or the median is
 * the ground, and pixels more than kContrast away from it are text or ink.
 */
#include "core/ocr/OcrPrepare.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/bitmap/NkDIB.h"
#include "core/pixelops/Monochrome.h"
#include "core/pixelops/Negative.h"
#include "core/pixelops/PictFilters.h"
#include "core/pixelops/RegionCut.h"
#include "core/pixelops/TrueColor.h"

namespace quorv {

// Reads the first of each pixel's three bytes, so the bitmap must already be 24-bit grey. On a tie
// the darker level wins, because max_element returns the first maximum.
int BackgroundLevel(const TBitmap& grey) {
  std::array<int, 256> counts{};
  // Every other pixel of every other row tells enough.
  for (int y = 0; y < grey.Height(); y += 2) {
    const uint8_t* row = grey.ScanLine(y);
    for (int x = 0; x < grey.Width(); x += 2) ++counts[row[3 * x]];
  }
  return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

namespace {

// Grey levels this far apart are told apart as ground and text.
constexpr int kContrast = 48;

struct TLevels {
  int median = 0;
  int lighter = 0;  // pixels clearly lighter than the median
  int darker = 0;   // pixels clearly darker
};

// The levels of the rectangle of the grey picture.
TLevels Levels(const TBitmap& grey, int left, int top, int right, int bottom) {
  std::array<int, 256> counts{};
  for (int y = top; y < bottom; ++y) {
    const uint8_t* row = grey.ScanLine(y);
    for (int x = left; x < right; ++x) ++counts[row[3 * x]];
  }
  const int pixels = (right - left) * (bottom - top);
  TLevels levels;
  // Walks up the histogram until more than half the pixels are covered. With two pixels at 10 and
  // two at 200, level 10 covers only 2 of 4, so the median is 200.
  for (int seen = 0; levels.median < 255 && seen + counts[levels.median] <= pixels / 2;)
    seen += counts[levels.median++];
  for (int v = 0; v < 256; ++v) {
    if (v > levels.median + kContrast) levels.lighter += counts[v];
    if (v < levels.median - kContrast) levels.darker += counts[v];
  }
  return levels;
}

}  // namespace

void InvertLightOnDarkTiles(TBitmap& grey) {
  constexpr int kTile = 64;
  TNkDIB dib(grey);
  for (int top = 0; top < grey.Height(); top += kTile)
    for (int left = 0; left < grey.Width(); left += kTile) {
      const int right = std::min(grey.Width(), left + kTile);
      const int bottom = std::min(grey.Height(), top + kTile);
      const TLevels levels = Levels(grey, left, top, right, bottom);
      const bool hasText = levels.lighter + levels.darker > 0;
      // With text, the more numerous side decides: ground 30 with letters at 220 has only lighter
      // pixels and is inverted. A tie is left alone. The right and bottom edges are passed less
      // one because NegatePixels takes the last pixel, not the one after it.
      if (hasText ? levels.lighter > levels.darker : levels.median < 128)
        NegatePixels(dib, left, top, right - 1, bottom - 1);
    }
  dib.AssignTo(grey);
}

void InvertLightOnDarkBands(TBitmap& grey, int background) {
  TNkDIB dib(grey);
  bool changed = false;
  for (int top = 0; top < grey.Height();) {
    // A band: rows whose ground (their median) is clearly darker than the background.
    int bottom = top, lighter = 0, darker = 0;
    for (; bottom < grey.Height(); ++bottom) {
      const TLevels levels = Levels(grey, 0, bottom, grey.Width(), bottom + 1);
      // With a background of 255 the band goes on while the row's median is below 207.
      if (levels.median >= background - kContrast) break;
      lighter += levels.lighter;
      darker += levels.darker;
    }
    // An empty band has both counts at 0 and is not inverted.
    if (lighter > darker) {
      NegatePixels(dib, 0, top, grey.Width() - 1, bottom - 1);
      changed = true;
    }
    // The row at `bottom` has just failed the band test, so it is skipped; this also moves the
    // loop on when the band is empty.
    top = bottom + 1;
  }
  if (changed) dib.AssignTo(grey);
}

TBitmap PrepareRegion(const TBitmap& picture, const TRect& region) {
  TBitmap work = CutRegion(picture, region.left, region.top, region.Width(), region.Height());
  // The steps below read three bytes a pixel, so the conversion comes first.
  ConvertTo24Bit(work);
  ApplyMonochrome(work, TMonoCommand::Grayscale);
  InvertLightOnDarkTiles(work);
  // The background is measured after the squares are inverted, so bands are compared with the
  // ground as it is now.
  InvertLightOnDarkBands(work, BackgroundLevel(work));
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

namespace {

bool IsInk(const TBitmap& grey, int x, int y, int background) {
  return std::abs(grey.ScanLine(y)[3 * x] - background) > kContrast;
}

}  // namespace

double UncoveredInk(const TBitmap& grey, const std::vector<TRect>& boxes) {
  const int background = BackgroundLevel(grey);
  int64_t ink = 0, outside = 0;
  for (int y = 0; y < grey.Height(); ++y)
    for (int x = 0; x < grey.Width(); ++x) {
      // Boxes include their left and top edges but not their right and bottom ones. A pixel inside
      // several boxes still counts once.
      if (!IsInk(grey, x, y, background)) continue;
      ++ink;
      const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const TRect& b) {
        return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
      });
      if (!inside) ++outside;
    }
  return ink == 0 ? 0 : double(outside) / double(ink);
}

int InkLineThickness(const TBitmap& grey, bool vertical) {
  const int background = BackgroundLevel(grey);
  const int lines = vertical ? grey.Width() : grey.Height();
  const int along = vertical ? grey.Height() : grey.Width();
  std::vector<int> runs;
  int run = 0;
  // One pass beyond the last line, always without ink, closes a run that reaches the picture's
  // edge.
  for (int i = 0; i <= lines; ++i) {
    bool hasInk = false;
    for (int j = 0; i < lines && j < along && !hasInk; ++j)
      hasInk = vertical ? IsInk(grey, i, j, background) : IsInk(grey, j, i, background);
    if (hasInk) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (runs.empty()) return 0;
  std::sort(runs.begin(), runs.end());
  // For an even number of runs this is the upper of the middle two: 10 and 14 give 14.
  return runs[runs.size() / 2];
}

void EraseRules(TGreyImage& grey, int background) {
  const auto ink = [&](int x, int y) { return std::abs(grey.Row(y)[x] - background) > kContrast; };
  std::vector<int> inkInColumn(grey.width, 0);
  std::vector<bool> ruledRow(grey.height, false);
  for (int y = 0; y < grey.height; ++y) {
    int inkInRow = 0;
    for (int x = 0; x < grey.width; ++x)
      if (ink(x, y)) {
        ++inkInRow;
        ++inkInColumn[x];
      }
    // Strictly more than four fifths: a row 100 pixels wide needs 81 ink pixels. Rows and columns
    // are all judged before painting starts, since painting a row would lower the column counts.
    ruledRow[y] = inkInRow * 5 > grey.width * 4;
  }
  for (int y = 0; y < grey.height; ++y)
    for (int x = 0; x < grey.width; ++x)
      if (ruledRow[y] || inkInColumn[x] * 5 > grey.height * 4) grey.Row(y)[x] = uint8_t(background);
}

double EnlargementFor(int lineThickness) {
  // Lines of about this many pixels read best; enlarging further only costs time.
  constexpr double kBestThickness = 30, kMostEnlargement = 4;
  if (lineThickness <= 0) return 1;
  return std::clamp(kBestThickness / lineThickness, 1.0, kMostEnlargement);
}

TGreyImage PrepareBlock(const TBitmap& page, const TRect& box, double scale) {
  TBitmap block = CutRegion(page, box.left, box.top, box.Width(), box.Height());
  ConvertTo24Bit(block);
  if (scale > 1) {
    // Rounded to the nearest pixel, and at least 1 so that a thin box keeps a size: 41 wide at 2.5
    // is 102.5 and becomes 103.
    TBitmap enlarged(std::max(1, int(box.Width() * scale + 0.5)),
                     std::max(1, int(box.Height() * scale + 0.5)));
    Resample(block, enlarged, Lanczos3Filter, kLanczos3Support);
    block = std::move(enlarged);
  }
  if (BackgroundLevel(block) < 128) NegateImage(block);
  TGreyImage grey = GreyBytes(block);
  // Measured again, because the inversion above may have changed the level the rules are painted
  // with.
  EraseRules(grey, BackgroundLevel(block));
  return grey;
}

}  // namespace quorv
