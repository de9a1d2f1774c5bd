/*
 * Copies pixels between bitmaps of any two formats and expands them to 32-bit words. BitBlt clips
 * the rectangle first, then picks the cheapest route: whole bytes, raw indexes, a nearest palette
 * match, or colour by colour. CopyOfRect whitens what lies outside the source and leaves the rest
 * to BitBlt, while ToRgb32 writes to memory supplied by the caller. Pixel access is unchecked, so
 * the clipping is what keeps the copies within both bitmaps.
 */
#include "core/bitmap/Canvas.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace quorv {
namespace {

// Finds the entry with the least squared distance; on a tie the lower index wins, and an empty
// palette gives 0. The starting distance exceeds the largest possible one, 3 * 255 * 255 = 195075.
int NearestPaletteIndex(const std::vector<TRGBQuad>& pal, TColorValue c) {
  int best = 0;
  int bestDist = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    const int dr = int(pal[i].r) - RedOf(c), dg = int(pal[i].g) - GreenOf(c),
              db = int(pal[i].b) - BlueOf(c);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = int(i);
      if (d == 0) break;
    }
  }
  return best;
}

// Expects a span already clipped to both bitmaps. The 24-bit case writes its bytes directly and
// spares the format switch in SetValue for each pixel.
void CopyRowAsColors(const TBitmap& src, int sx, int sy, TBitmap& dst, int dx, int dy, int w) {
  const TPixelFormat df = dst.PixelFormat();
  uint8_t* out = dst.ScanLine(dy);
  if (df == TPixelFormat::pf24bit) {
    for (int i = 0; i < w; ++i) {
      const TColorValue c = src.ColorAt(sx + i, sy);
      uint8_t* p = out + size_t(dx + i) * 3;
      p[0] = BlueOf(c), p[1] = GreenOf(c), p[2] = RedOf(c);
    }
  } else {
    for (int i = 0; i < w; ++i) dst.SetValue(dx + i, dy, src.ColorAt(sx + i, sy));
  }
}

}  // namespace

void BitBlt(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy) {
  // Clip against the source, then against the destination, in 64 bits: the offsets may be
  // any int. What is left lies within [0, w] x [0, h].
  using L = int64_t;
  // The bounds are relative to the requested rectangle, so one pair serves both bitmaps. With dx =
  // -5, w = 20, a destination 10 wide and a wide enough source from sx = 0, they are 5 and 15:
  // source columns 5 to 14 land in 0 to 9.
  const L cx0 = std::max<L>({0, -L(sx), -L(dx)}), cy0 = std::max<L>({0, -L(sy), -L(dy)});
  const L cx1 = std::min<L>({w, L(src.Width()) - sx, L(dst.Width()) - dx});
  const L cy1 = std::min<L>({h, L(src.Height()) - sy, L(dst.Height()) - dy});
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const int x0 = int(cx0), y0 = int(cy0), x1 = int(cx1), y1 = int(cy1);
  const int cw = x1 - x0;
  const TPixelFormat sf = src.PixelFormat(), df = dst.PixelFormat();
  const int bpp = BitsPerPixel(sf);
  // Equal indexes mean equal colours only under equal palettes; otherwise the pixels have to go
  // through their colours.
  const bool sameLayout = sf == df && (!IsIndexed(sf) || src.Palette() == dst.Palette());

  if (sameLayout && bpp >= 8) {
    // Pixels fill whole bytes here, so rows are copied at once; the two ranges must not overlap,
    // as memcpy requires.
    const size_t bytes = size_t(bpp / 8);
    for (int y = y0; y < y1; ++y)
      std::memcpy(dst.ScanLine(dy + y) + size_t(dx + x0) * bytes,
                  src.ScanLine(sy + y) + size_t(sx + x0) * bytes, size_t(cw) * bytes);
    return;
  }
  // Only the 1-bit and 4-bit formats get here; a pixel may start inside a byte, so indexes move
  // one at a time.
  if (sameLayout) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) dst.SetValue(dx + x, dy + y, src.GetValue(sx + x, sy + y));
    return;
  }
  if (IsIndexed(df)) {
    // Remembers the match for each colour, so the palette is searched once per distinct colour. It
    // lasts for one call because the answers depend on this destination's palette.
    std::unordered_map<TColorValue, int> cache;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const TColorValue c = src.ColorAt(sx + x, sy + y);
        auto it = cache.find(c);
        if (it == cache.end()) it = cache.emplace(c, NearestPaletteIndex(dst.Palette(), c)).first;
        dst.SetValue(dx + x, dy + y, uint32_t(it->second));
      }
    return;
  }
  for (int y = y0; y < y1; ++y) CopyRowAsColors(src, sx + x0, sy + y, dst, dx + x0, dy + y, cw);
}

TBitmap CopyOfRect(const TBitmap& src, int sx, int sy, int width, int height, TPixelFormat pf) {
  TBitmap out = TBitmap::Uninitialized(width, height, pf);
  if (out.Empty()) return out;
  // The part that lies inside src, clipped as BitBlt clips it; empty rows when none.
  using L = int64_t;
  const L x0 = std::max<L>(0, -L(sx)), y0 = std::max<L>(0, -L(sy));
  // With sx = -3, width = 10 and a source 4 wide, x0 is 3 and x1 is 7, so columns 0 to 2 and 7 to
  // 9 turn white. The outer max keeps x1 from falling below x0 when nothing overlaps.
  const L x1 = std::max(x0, std::min<L>(width, L(src.Width()) - sx));
  const L y1 = std::max(y0, std::min<L>(height, L(src.Height()) - sy));
  const bool inside = x0 < x1 && y0 < y1;
  const size_t bytes = size_t(BitsPerPixel(pf) / 8), rowBytes = size_t(width) * bytes;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.ScanLine(y);
    // Only bytes the copy will not write are filled, which leaves no pixel of the uninitialized
    // bitmap undefined.
    if (!inside || y < y0 || y >= y1) {
      std::memset(row, 0xFF, rowBytes);
    } else {
      std::memset(row, 0xFF, size_t(x0) * bytes);
      std::memset(row + size_t(x1) * bytes, 0xFF, size_t(width - x1) * bytes);
    }
  }
  if (inside) BitBlt(out, 0, 0, width, height, src, sx, sy);
  return out;
}

// Writes opaque words of the form 0xFFRRGGBB. The caller provides Height() rows of dstStride
// bytes, aligned for 32-bit access and wide enough for Width() words.
void ToRgb32(const TBitmap& src, uint8_t* dst, size_t dstStride) {
  const int w = src.Width();
  const TPixelFormat pf = src.PixelFormat();
  std::array<uint32_t, 256> lut{};
  if (IsIndexed(pf)) {
    for (size_t i = 0; i < src.Palette().size() && i < lut.size(); ++i) {
      const TRGBQuad& q = src.Palette()[i];
      lut[i] = 0xFF000000u | (uint32_t(q.r) << 16) | (uint32_t(q.g) << 8) | q.b;
    }
    // Indexes past the palette become opaque black, matching ColorAt.
    for (size_t i = src.Palette().size(); i < lut.size(); ++i) lut[i] = 0xFF000000u;
  }
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* in = src.ScanLine(y);
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstStride);
    switch (pf) {
      case TPixelFormat::pfDevice:
      case TPixelFormat::pf32bit:
        for (int x = 0; x < w; ++x) {
          uint32_t v;
          std::memcpy(&v, in + size_t(x) * 4, 4);
          // On a little-endian machine the stored B, G, R, X already form the wanted word; only
          // the top byte has to be forced to opaque.
          out[x] = v | 0xFF000000u;
        }
        break;
      case TPixelFormat::pf24bit:
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = in + size_t(x) * 3;
          out[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        break;
      case TPixelFormat::pf8bit:
        for (int x = 0; x < w; ++x) out[x] = lut[in[x]];
        break;
      case TPixelFormat::pf4bit:
      case TPixelFormat::pf1bit:
        for (int x = 0; x < w; ++x) out[x] = lut[src.GetValue(x, y)];
        break;
    }
  }
}

}  // namespace quorv
