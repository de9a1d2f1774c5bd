/*
 * Paints two pictures in layers from back to front, later ones covering earlier ones: a gradient,
 * windows with text, and a photo-like area. Each picture starts its own TRandom and passes it by
 * reference through the steps, so an added, dropped or moved draw changes everything painted after
 * it. The drawing code writes 3 bytes per pixel and needs pf24bit bitmaps.
 */
#include "ScreenImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PhotoImage.h"

namespace quorv::bench {
namespace {

struct TRandom {
  uint32_t s = 12345;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // Drops the low 8 bits, which repeat in short cycles. n must be above 0, as it is the divisor.
  int Below(int n) { return int((Next() >> 8) % uint32_t(n)); }
};

void Fill(TBitmap& b, int x0, int y0, int w, int h, TColorValue c) {
  // Clipped to the picture on all sides: the border of a window at x = 0 starts at -1 and is drawn
  // from 0.
  for (int y = std::max(0, y0); y < std::min(b.Height(), y0 + h); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = std::max(0, x0); x < std::min(b.Width(), x0 + w); ++x) {
      uint8_t* p = row + size_t(x) * 3;
      p[0] = BlueOf(c), p[1] = GreenOf(c), p[2] = RedOf(c);
    }
  }
}

// t = 0 gives a and t = 255 gives b. Mix(250, 30, 120) is (33750 + 3600) / 255 = 146.
uint8_t Mix(uint8_t a, uint8_t b, int t) { return uint8_t((a * (255 - t) + b * t) / 255); }

// Glyph-like strokes with anti-aliased edges on a light background.
void Text(TBitmap& b, int x0, int y0, int w, int lines, TRandom& rnd) {
  for (int line = 0; line < lines; ++line) {
    int x = x0;
    const int y = y0 + line * 22;
    // A glyph is at most 10 wide and starts at x0 + w - 13 at the latest, so it stays inside w.
    while (x < x0 + w - 12) {
      const int glyph = 6 + rnd.Below(5);
      for (int gy = 2; gy < 15; ++gy)
        for (int gx = 0; gx < glyph; ++gx) {
          // x is part of the pattern, so glyphs of equal width differ from place to place.
          const int ink = ((gx * 7 + gy * 3 + x) % 11 < 3) ? 255 : ((gx + gy) % 5 == 0 ? 120 : 0);
          // Only the right and bottom edges are checked, so x0 and y0 must not be negative.
          if (ink == 0 || y + gy >= b.Height() || x + gx >= b.Width()) continue;
          uint8_t* p = b.ScanLine(y + gy) + size_t(x + gx) * 3;
          p[0] = Mix(p[0], 30, ink), p[1] = Mix(p[1], 30, ink), p[2] = Mix(p[2], 30, ink);
        }
      x += glyph + 2 + (rnd.Below(7) == 0 ? 8 : 0);
    }
  }
}

// Windows with title bars, borders, text and toolbars, 1 / shrink of the usual size.
void Windows(TBitmap& b, int count, int shrink, TRandom& rnd) {
  const int width = b.Width(), height = b.Height();
  for (int i = 0; i < count; ++i) {
    // At a width of 3840 and shrink 1, w is 960 to 2239. It stays under 7/12 of the picture, which
    // keeps the range for x below positive.
    const int w = width / (4 * shrink) + rnd.Below(width / (3 * shrink)),
              h = height / (4 * shrink) + rnd.Below(height / (3 * shrink));
    const int x = rnd.Below(width - w), y = rnd.Below(height - h);
    Fill(b, x - 1, y - 1, w + 2, h + 2, MakeColor(90, 90, 90));
    Fill(b, x, y, w, h, MakeColor(250, 250, 250));
    Fill(b, x, y, w, 30, i % 2 ? MakeColor(0, 120, 215) : MakeColor(230, 230, 230));
    Fill(b, x, y + 30, w, 28, MakeColor(240, 240, 240));
    for (int k = 0; k < w / 40; ++k)
      Fill(b, x + 8 + k * 36, y + 34, 22, 20,
           MakeColor(uint8_t(rnd.Below(256)), uint8_t(rnd.Below(256)), 90));
    // Text starts 66 rows down. A height of 540 gives 20 lines, the last starting at row 484;
    // under 102 there are none.
    Text(b, x + 12, y + 66, w - 24, (h - 80) / 22, rnd);
  }
}

void Desktop(TBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    Fill(b, 0, y, b.Width(), 1, MakeColor(20, uint8_t(60 + 100 * y / b.Height()), 140));
}

}  // namespace

TBitmap ScreenImage(int width, int height) {
  TBitmap b(width, height, TPixelFormat::pf24bit);
  TRandom rnd;
  Desktop(b);
  Windows(b, 9, 1, rnd);
  // A photo-like area: smooth shapes with fine noise.
  const int px = width / 2, py = height / 2, pw = width / 3, ph = height / 3;
  for (int y = py; y < py + ph; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = px; x < px + pw; ++x) {
      const double u = double(x - px) / pw, v = double(y - py) / ph;
      const int n = rnd.Below(9) - 4;
      uint8_t* p = row + size_t(x) * 3;
      p[2] = uint8_t(std::clamp(int(128 + 100 * std::sin(6 * u + 2 * v)) + n, 0, 255));
      p[1] = uint8_t(std::clamp(int(110 + 90 * std::cos(5 * v - 3 * u)) + n, 0, 255));
      p[0] = uint8_t(std::clamp(int(90 + 80 * std::sin(9 * u * v)) + n, 0, 255));
    }
  }
  return b;
}

TBitmap BusyScreenImage(int width, int height) {
  TBitmap b(width, height, TPixelFormat::pf24bit);
  TRandom rnd;
  Desktop(b);
  Windows(b, 30, 2, rnd);
  // A photo viewer's window over them, then more text windows on top.
  const TBitmap photo = PhotoImage(width * 2 / 5, height * 2 / 5);
  const int px = width / 10, py = height / 2;
  // Rows are copied as raw bytes, which works because both bitmaps are pf24bit. The photo ends at
  // 1/2 + 2/5 = 9/10 of the height, inside the picture.
  for (int y = 0; y < photo.Height(); ++y)
    std::copy_n(photo.ScanLine(y), size_t(photo.Width()) * 3, b.ScanLine(py + y) + size_t(px) * 3);
  Windows(b, 12, 3, rnd);
  return b;
}

}  // namespace quorv::bench
