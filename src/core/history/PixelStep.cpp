/*
 * Compares two bitmaps and builds the edit step that leads from one to the other. PixelChangeStep
 * sends different shapes to TWholeStep, and equal ones through ChangedBytes, usually to TRectStep.
 * Both steps swap their kept data with the target's, so undo and redo are the same operation and
 * must alternate. ChangedRect uses the same comparison to report the difference in pixels.
 */
#include "core/history/PixelStep.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorv {

namespace {

// Bytes of a row that hold pixels (without the padding).
size_t PixelBytes(const TBitmap& b) {
  // Rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2.
  return (size_t(b.Width()) * size_t(BitsPerPixel(b.PixelFormat())) + 7) / 8;
}

// The palette counts because equal pixel bytes show other colours under another palette.
bool SameShape(const TBitmap& a, const TBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat() &&
         a.Palette() == b.Palette();
}

// The rows top to bottom - 1 and row bytes left to right - 1 that differ.
struct TByteRect {
  int top = 0, bottom = 0;
  size_t left = 0, right = 0;
  bool Empty() const { return top >= bottom; }
};

TByteRect ChangedBytes(const TBitmap& a, const TBitmap& b) {
  const size_t n = PixelBytes(a);
  TByteRect r;
  r.left = n;
  int y = 0;
  while (y < a.Height() && std::memcmp(a.ScanLine(y), b.ScanLine(y), n) == 0) ++y;
  // A fresh rectangle, since r.left is already n here and right - left would wrap around in
  // TRectStep.
  if (y == a.Height()) return TByteRect{};
  r.top = y;
  for (; y < a.Height(); ++y) {
    const uint8_t* p = a.ScanLine(y);
    const uint8_t* q = b.ScanLine(y);
    if (std::memcmp(p, q, n) == 0) continue;
    r.bottom = y + 1;
    // Neither scan needs a bound, as memcmp has just found a differing byte in this row.
    size_t l = 0;
    while (p[l] == q[l]) ++l;
    size_t e = n;
    while (p[e - 1] == q[e - 1]) --e;
    r.left = std::min(r.left, l);
    r.right = std::max(r.right, e);
  }
  // Whole pixels of 8 bits and more.
  const size_t bpp = size_t(BitsPerPixel(a.PixelFormat())) / 8;
  // At 24 bits, left 4 and right 5 widen to 3 and 6, one whole pixel.
  if (bpp > 1) {
    r.left -= r.left % bpp;
    r.right += (bpp - r.right % bpp) % bpp;
  }
  return r;
}

// The changed rows and bytes; keeps their other state and swaps it in and out.
class TRectStep final : public TEditStep {
 public:
  TRectStep(TBitmap& target, const TBitmap& before, const TByteRect& r)
      : target_(target),
        width_(target.Width()),
        height_(target.Height()),
        pf_(target.PixelFormat()),
        r_(r) {
    const size_t w = r.right - r.left;
    saved_.resize(size_t(r.bottom - r.top) * w);
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(saved_.data() + size_t(y - r.top) * w, before.ScanLine(y) + r.left, w);
  }
  void Undo() override { Swap(); }
  void Redo() override { Swap(); }
  size_t Cost() const override { return sizeof(*this) + saved_.capacity(); }

 private:
  void Swap() {
    // The kept offsets fit only the recorded shape; in another one they could reach outside the
    // rows.
    if (target_.Width() != width_ || target_.Height() != height_ || target_.PixelFormat() != pf_)
      throw std::logic_error("the picture changed outside its edit history");
    const size_t w = r_.right - r_.left;
    // Allocated before the loop, so running out of memory leaves no half-swapped picture.
    std::vector<uint8_t> row(w);
    for (int y = r_.top; y < r_.bottom; ++y) {
      uint8_t* shown = target_.ScanLine(y) + r_.left;
      uint8_t* kept = saved_.data() + size_t(y - r_.top) * w;
      std::memcpy(row.data(), shown, w);
      std::memcpy(shown, kept, w);
      std::memcpy(kept, row.data(), w);
    }
  }

  TBitmap& target_;
  int width_, height_;
  TPixelFormat pf_;
  TByteRect r_;
  std::vector<uint8_t> saved_;
};

// The whole other picture, for changes of size, format or palette, and of every pixel.
class TWholeStep final : public TEditStep {
 public:
  TWholeStep(TBitmap& target, TBitmap other) : target_(target), other_(std::move(other)) {}
  void Undo() override { std::swap(target_, other_); }
  void Redo() override { std::swap(target_, other_); }
  size_t Cost() const override {
    // After a swap other_ is the other picture, so the result can differ between the made and the
    // undone step.
    return sizeof(*this) + other_.ByteSize() + other_.Palette().capacity() * sizeof(TRGBQuad);
  }

 private:
  TBitmap& target_;
  TBitmap other_;
};

}  // namespace

TChangedRect ChangedRect(const TBitmap& a, const TBitmap& b) {
  if (!SameShape(a, b)) throw std::invalid_argument("ChangedRect: bitmaps of different shapes");
  if (a.Empty()) return {};
  const TByteRect r = ChangedBytes(a, b);
  if (r.Empty()) return {};
  const size_t bits = size_t(BitsPerPixel(a.PixelFormat()));
  // Below 8 bits a byte holds several pixels: at 1 bit and width 10, a change in byte 1 gives x0 =
  // 8 and x1 = min(10, 16) = 10.
  const int x0 = int(r.left * 8 / bits);
  const int x1 = std::min(a.Width(), int((r.right * 8 + bits - 1) / bits));
  return {x0, r.top, x1 - x0, r.bottom - r.top};
}

std::unique_ptr<TEditStep> PixelChangeStep(TBitmap& target, TBitmap&& before) {
  if (!SameShape(target, before)) return std::make_unique<TWholeStep>(target, std::move(before));
  // The bounding rectangle decides below, not the number of changed pixels: changes in two
  // opposite corners are enough to move the whole of before into the step instead of copying it.
  // An unchanged picture gives an empty rectangle, whose step swaps nothing.
  const TByteRect r = target.Empty() ? TByteRect{} : ChangedBytes(target, before);
  // Every pixel changed: the picture before is the rectangle, and is kept as it is.
  if (r.top == 0 && r.bottom == target.Height() && r.left == 0 && r.right >= PixelBytes(target))
    return std::make_unique<TWholeStep>(target, std::move(before));
  return std::make_unique<TRectStep>(target, before, r);
}

}  // namespace quorv
