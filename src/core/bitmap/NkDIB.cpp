/*
 * Holds one picture as 1, 4, 8 or 24 bits per pixel and converts it between these depths.
 * SetPixelFormat chooses a helper by the present and the wanted depth; the helper reads the old
 * bitmap and returns a finished new one, which then replaces dib_. Assign turns 32-bit and device
 * bitmaps into 24 bits on the way in, so that Quantise and ExactWhite can step through rows three
 * bytes at a time. The two reductions to a palette share FillIndexes for packing their results.
 */
#include "core/bitmap/NkDIB.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "core/bitmap/AdaptivePalette.h"

namespace quorv {
namespace {

// Every pixel of a palette image as its colour (an index past the palette reads as
// black); direct-colour images are copied as B, G, R.
TBitmap ExpandTo24(const TBitmap& src) {
  TBitmap out = TBitmap::Uninitialized(src.Width(), src.Height(), TPixelFormat::pf24bit);
  const TPixelFormat pf = src.PixelFormat();
  // Starts zeroed and has an entry for every 8-bit index, so the lookup below needs no bounds
  // check however short the palette is.
  std::array<TRGBQuad, 256> lut{};
  for (size_t i = 0; i < src.Palette().size() && i < lut.size(); ++i) lut[i] = src.Palette()[i];
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* in = src.ScanLine(y);
    uint8_t* o = out.ScanLine(y);
    for (int x = 0; x < src.Width(); ++x, o += 3) {
      if (pf == TPixelFormat::pfDevice || pf == TPixelFormat::pf32bit) {
        // Four bytes per pixel here, of which the fourth is dropped.
        const uint8_t* p = in + size_t(x) * 4;
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
      } else if (pf == TPixelFormat::pf24bit) {
        const uint8_t* p = in + size_t(x) * 3;
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
      } else {
        const TRGBQuad& q = lut[src.GetValue(x, y)];
        o[0] = q.b, o[1] = q.g, o[2] = q.r;
      }
    }
  }
  return out;
}

// 1 -> 4, 1 -> 8, 4 -> 8: the same indexes in wider cells, palette kept.
TBitmap Reindex(const TBitmap& src, TPixelFormat to) {
  // The target cells are wider than the source's, so every index fits unchanged and the copied
  // palette still gives it the same colour.
  TBitmap out = TBitmap::Uninitialized(src.Width(), src.Height(), to);
  out.Palette() = src.Palette();
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) out.SetValue(x, y, src.GetValue(x, y));
  return out;
}

// Writes palette indexes, given one per pixel by index(x, row), into an 8- or 4-bit bitmap.
template <class IndexOf>
void FillIndexes(TBitmap& out, IndexOf index) {
  // In a 4-bit row the even pixel takes the high half of the byte. It assigns the whole byte,
  // clearing what the uninitialised bitmap held, and the odd pixel then ORs in the low half, so x
  // must run upwards. Indexes 3 and 10 give 0x30, then 0x3A. An index above 15 would spill into
  // its neighbour's half.
  const bool four = out.PixelFormat() == TPixelFormat::pf4bit;
  for (int y = 0; y < out.Height(); ++y) {
    uint8_t* o = out.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) {
      const uint8_t v = index(x, y);
      if (!four)
        o[x] = v;
      else if (x & 1)
        o[x >> 1] = uint8_t(o[x >> 1] | v);
      else
        o[x >> 1] = uint8_t(v << 4);
    }
  }
}

// 24 -> 8 or 4 through the adaptive palette of the image; no dithering.
TBitmap Quantise(const TBitmap& src, TPixelFormat to) {
  // The limit matches the target's index width: 256 entries for 8 bits, 16 for 4.
  const TAdaptivePalette ap = BuildAdaptivePalette(src, to == TPixelFormat::pf8bit ? 256 : 16);
  TBitmap out = TBitmap::Uninitialized(src.Width(), src.Height(), to);
  out.Palette() = ap.palette;
  const uint8_t* lut = ap.indexOf565.data();
  FillIndexes(out, [&](int x, int y) {
    // Bytes lie as B, G, R, hence the reversed order in the call. The reduced colour selects the
    // index directly, so no palette search runs per pixel.
    const uint8_t* p = src.ScanLine(y) + size_t(x) * 3;
    return lut[Reduced565(p[2], p[1], p[0])];
  });
  return out;
}

// 8 -> 4: the palette entries in use reduced to at most 16, weighted by their pixel
// counts; every pixel remapped through a 256-entry table.
TBitmap ReduceTo4(const TBitmap& src) {
  // First pass: counts how many pixels use each index, so that unused palette entries take no part
  // in the grouping.
  std::array<uint64_t, 256> used{};
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* in = src.ScanLine(y);
    for (int x = 0; x < src.Width(); ++x) ++used[in[x]];
  }
  std::vector<TColourBin> bins;
  for (uint32_t i = 0; i < 256; ++i) {
    if (used[i] == 0) continue;
    const TRGBQuad q = i < src.Palette().size() ? src.Palette()[i] : TRGBQuad{};
    TColourBin bin;
    bin.axis = {q.r, q.g, q.b};
    bin.count = used[i];
    // Sums are weighted by pixel count so that merged bins still yield a true mean: red 200 on 3
    // pixels adds 600, red 100 on 1 pixel adds 100, and 700 / 4 = 175.
    bin.sum = {q.r * used[i], q.g * used[i], q.b * used[i]};
    // The old index identifies the bin, as the remapping table is read by old index.
    bin.id = i;
    bins.push_back(bin);
  }
  std::vector<uint8_t> table(256, 0);
  TBitmap out = TBitmap::Uninitialized(src.Width(), src.Height(), TPixelFormat::pf4bit);
  // Must run before FillIndexes, which reads the table that is handed over here to be filled.
  out.Palette() = GroupColours(std::move(bins), 16, table);
  FillIndexes(out, [&](int x, int y) { return table[src.ScanLine(y)[x]]; });
  return out;
}

// 24 -> 1: exactly white becomes index 1, every other colour index 0; palette black, white.
TBitmap ExactWhite(const TBitmap& src) {
  const int w = src.Width();
  TBitmap out = TBitmap::Uninitialized(w, src.Height(), TPixelFormat::pf1bit);
  out.Palette() = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}};
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* p = src.ScanLine(y);
    uint8_t* o = out.ScanLine(y);
    // Eight pixels go into each byte, the leftmost in bit 7. With a width of 10 the second byte
    // takes pixels 8 and 9 in bits 7 and 6, and its other bits stay 0.
    for (int x = 0; x < w; x += 8, ++o) {
      unsigned bits = 0;
      for (int i = 0; i < std::min(8, w - x); ++i, p += 3)
        bits |= unsigned(p[0] == 255 && p[1] == 255 && p[2] == 255) << (7 - i);
      *o = uint8_t(bits);
    }
  }
  return out;
}

}  // namespace

void TNkDIB::Assign(const TBitmap& bmp) {
  const TPixelFormat pf = bmp.PixelFormat();
  if (pf == TPixelFormat::pfDevice || pf == TPixelFormat::pf32bit)
    dib_ = ExpandTo24(bmp);
  else
    dib_ = bmp;
}

void TNkDIB::AssignTo(TBitmap& bmp) const { bmp = dib_; }

void TNkDIB::SetWidth(int w) { Resize(w, dib_.Height()); }
void TNkDIB::SetHeight(int h) { Resize(dib_.Width(), h); }

void TNkDIB::Resize(int w, int h) {
  // The palette is copied out before SetSize and put back afterwards, so it survives the resize
  // whatever SetSize does to it.
  std::vector<TRGBQuad> palette = dib_.Palette();
  dib_.SetSize(w, h);
  dib_.Palette() = std::move(palette);
}

TNkPixelFormat TNkDIB::PixelFormat() const {
  switch (dib_.PixelFormat()) {
    case TPixelFormat::pf1bit:
      return TNkPixelFormat::nkPf1Bit;
    case TPixelFormat::pf4bit:
      return TNkPixelFormat::nkPf4Bit;
    case TPixelFormat::pf8bit:
      return TNkPixelFormat::nkPf8Bit;
    default:
      return TNkPixelFormat::nkPf24Bit;
  }
}

void TNkDIB::SetPixelFormat(TNkPixelFormat pf) {
  // PixelFormat never returns nkPfHalftoneBW, so that request always goes on to the conversion,
  // even for a 1-bit image, whose palette then becomes black, white.
  if (pf == PixelFormat()) return;
  const TPixelFormat from = dib_.PixelFormat();
  switch (pf) {
    case TNkPixelFormat::nkPf24Bit:
      dib_ = ExpandTo24(dib_);
      return;
    case TNkPixelFormat::nkPf8Bit:
      // An 8-bit source has already returned above, so an indexed one here has 1 or 4 bits and
      // only needs wider cells.
      dib_ = IsIndexed(from) ? Reindex(dib_, TPixelFormat::pf8bit)
                             : Quantise(dib_, TPixelFormat::pf8bit);
      return;
    case TNkPixelFormat::nkPf4Bit:
      if (from == TPixelFormat::pf1bit)
        dib_ = Reindex(dib_, TPixelFormat::pf4bit);
      else if (from == TPixelFormat::pf8bit)
        dib_ = ReduceTo4(dib_);
      else
        dib_ = Quantise(dib_, TPixelFormat::pf4bit);
      return;
    case TNkPixelFormat::nkPf1Bit:
    case TNkPixelFormat::nkPfHalftoneBW:
      // Indexed images go through 24 bits because the test is on colours, not on index values: a
      // pixel whose entry is (255, 255, 254) becomes index 0.
      dib_ = ExactWhite(from == TPixelFormat::pf24bit ? dib_ : ExpandTo24(dib_));
      return;
  }
}

uint32_t TNkDIB::GetPixels(int x, int y) const {
  CheckPosition(x, y);
  return dib_.GetValue(x, y);
}

void TNkDIB::SetPixels(int x, int y, uint32_t value) {
  CheckPosition(x, y);
  dib_.SetValue(x, y, value);
}

void TNkDIB::CheckPosition(int x, int y) const {
  if (x < 0 || y < 0 || x >= dib_.Width() || y >= dib_.Height())
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") lies outside the " + std::to_string(dib_.Width()) + " x " +
                            std::to_string(dib_.Height()) + " image");
}

void TNkDIB::CreateTrueColorPalette() {
  // At the other depths the pixels are indexes into the present palette, and replacing it would
  // change their colours.
  if (dib_.PixelFormat() != TPixelFormat::pf24bit) return;
  dib_.Palette() = BuildAdaptivePalette(dib_, 256).palette;
}

}  // namespace quorv
