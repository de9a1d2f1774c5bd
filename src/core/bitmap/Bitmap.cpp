/*
 * Implements the bitmap and the pixel memory beneath it. TBitmap works out stride and size and
 * asks TPixelBuffer for the bytes, which come from malloc below 2 MiB and from an aligned mapping
 * above. A released mapping goes to a single process-wide spare slot, guarded by a mutex, where
 * the next Allocate of the same mapped size can pick it up. Recycled memory still holds old
 * pixels, so Reset fills it and ResetUninitialized sets at least the row padding.
 */
#include "core/bitmap/Bitmap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/bitmap/SparePixelMemory.h"

namespace quorv {

int BitsPerPixel(TPixelFormat pf) {
  switch (pf) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf24bit:
      return 24;
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit:
      return 32;
  }
  return 24;
}

bool IsIndexed(TPixelFormat pf) {
  return pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf4bit || pf == TPixelFormat::pf8bit;
}

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Rounds up to a multiple of the huge page, which the mask needs to be a power of two: 3 MiB
// becomes 4 MiB, and 4 MiB stays.
size_t RoundToHugePages(size_t size) { return (size + kHugePage - 1) & ~(kHugePage - 1); }

// Maps whole huge pages (mapped bytes) at a huge-page boundary.
uint8_t* MapHuge(size_t mapped) {
  // mmap promises only ordinary page alignment, so one extra huge page is mapped and the ends are
  // trimmed. For 4 MiB starting 1 MiB past a boundary, 6 MiB are mapped, then 1 MiB is cut from
  // the front and 1 MiB from the back.
  const size_t span = mapped + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = uintptr_t(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + span;
  if (end > aligned + mapped)
    munmap(reinterpret_cast<void*>(aligned + mapped), end - aligned - mapped);
  madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);  // advice only
  return reinterpret_cast<uint8_t*>(aligned);
}

// The last large mapping given back, kept for the next buffer of the same mapped size.
// Screen-sized buffers come and go one after another (a decoded picture replacing the
// last, an edit's result replacing its source), and a fresh mapping costs the kernel a
// page fault and a clear for every huge page.
class TSpareMapping {
 public:
  uint8_t* Take(size_t mapped) {
    std::lock_guard lock(mutex_);
    // Sizes must match exactly, since the buffer later records this size as the length to unmap.
    // An empty slot has size 0, which no request for a large buffer equals.
    if (mapped != mapped_) return nullptr;
    mapped_ = 0;
    return std::exchange(data_, nullptr);
  }
  void Give(uint8_t* data, size_t mapped) {
    std::unique_lock lock(mutex_);
    uint8_t* old = std::exchange(data_, data);
    const size_t oldMapped = std::exchange(mapped_, mapped);
    // The slot is already consistent, so the lock is dropped before munmap and other threads need
    // not wait for the kernel.
    lock.unlock();
    if (old) munmap(old, oldMapped);
  }
  void Drop() {
    std::unique_lock lock(mutex_);
    uint8_t* old = std::exchange(data_, nullptr);
    const size_t oldMapped = std::exchange(mapped_, 0);
    lock.unlock();
    if (old) munmap(old, oldMapped);
  }

 private:
  std::mutex mutex_;
  uint8_t* data_ = nullptr;
  size_t mapped_ = 0;
};

// Never destroyed: buffers in static objects may be released after other statics are gone.
TSpareMapping& Spare() {
  static auto* spare = new TSpareMapping;
  return *spare;
}

}  // namespace

TPixelBuffer::TPixelBuffer(const TPixelBuffer& other) {
  Allocate(other.size_);
  if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

TPixelBuffer::TPixelBuffer(TPixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

// When the sizes differ, the copy is completed in a temporary and then moved in, so a failed
// allocation leaves this buffer as it was.
TPixelBuffer& TPixelBuffer::operator=(const TPixelBuffer& other) {
  if (this == &other) return *this;
  if (size_ == other.size_) {  // same size: the memory is reused
    if (size_ != 0) std::memcpy(data_, other.data_, size_);
  } else {
    *this = TPixelBuffer(other);
  }
  return *this;
}

TPixelBuffer& TPixelBuffer::operator=(TPixelBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

TPixelBuffer::~TPixelBuffer() { Release(); }

void ReleaseSparePixelMemory() noexcept { Spare().Drop(); }

void TPixelBuffer::Release() noexcept {
  // A non-zero mapped_ marks memory from mmap, which must not reach free; free accepts the null
  // pointer of an empty buffer.
  if (mapped_ != 0)
    Spare().Give(data_, mapped_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

void TPixelBuffer::Allocate(size_t size) {
  if (size == size_) return;
  // Releasing first puts the old mapping in the spare slot, where Take can find it again: going
  // from 3 MiB to 3.5 MiB reuses the same 4 MiB. If the allocation then throws, the buffer is left
  // empty.
  Release();
  if (size == 0) return;
  size_t mapped = 0;
  uint8_t* p = nullptr;
  if (size >= kHugePage) {
    mapped = RoundToHugePages(size);
    p = Spare().Take(mapped);
    if (p == nullptr) p = MapHuge(mapped);
  } else {
    p = static_cast<uint8_t*>(std::malloc(size));
    if (p == nullptr) throw std::bad_alloc();
  }
  data_ = p;
  size_ = size;
  mapped_ = mapped;
}

bool operator==(const TPixelBuffer& a, const TPixelBuffer& b) {
  // Empty buffers hold null pointers, which memcmp must not be given.
  return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

size_t RowStride(int width, TPixelFormat pf) {
  const size_t bits = size_t(width) * size_t(BitsPerPixel(pf));
  // Rounds the bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes.
  return ((bits + 31) / 32) * 4;
}

TBitmap::TBitmap(int width, int height, TPixelFormat pf) { Reset(width, height, pf); }

TBitmap TBitmap::Uninitialized(int width, int height, TPixelFormat pf) {
  TBitmap b;
  b.ResetUninitialized(width, height, pf);
  return b;
}

void TBitmap::Reset(int width, int height, TPixelFormat pf) {
  ResetUninitialized(width, height, pf);
  if (data_.size() != 0) std::memset(data_.data(), IsIndexed(pf) ? 0 : 0xFF, data_.size());
}

void TBitmap::ResetUninitialized(int width, int height, TPixelFormat pf) {
  if (width < 0 || height < 0)
    throw std::invalid_argument("invalid bitmap size " + std::to_string(width) + " x " +
                                std::to_string(height));
  // Multiplied in 64 bits, because the product of two valid ints can overflow an int.
  if (int64_t(width) * int64_t(height) > kMaxPixels)
    throw std::invalid_argument("image too large: " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels exceeds the limit of " +
                                std::to_string(kMaxPixels) + " pixels");
  width_ = width;
  height_ = height;
  pf_ = pf;
  stride_ = RowStride(width, pf);
  data_.Allocate(stride_ * size_t(height));
  // An indexed bitmap keeps its palette through a resize; a direct-colour one must have none,
  // since operator== compares palettes too.
  if (!IsIndexed(pf)) palette_.clear();
  // Row padding, including the spare bits of a partly used last byte, gets the value
  // Reset gives it, so that files and comparisons never see leftover memory.
  const size_t full = size_t(width) * size_t(BitsPerPixel(pf)) / 8;
  const int fill = IsIndexed(pf) ? 0 : 0xFF;
  // Filling starts at the first byte not wholly used. A 1-bit row 10 pixels wide has full = 1 and
  // stride 4, so bytes 1 to 3 are set, including the one holding the last two pixels.
  if (full < stride_)
    for (int y = 0; y < height; ++y) std::memset(ScanLine(y) + full, fill, stride_ - full);
}

uint32_t TBitmap::GetValue(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  switch (pf_) {
    case TPixelFormat::pf1bit:
      // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case TPixelFormat::pf4bit:
      // Two pixels share a byte, the even x in the high half.
      return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case TPixelFormat::pf8bit:
      return row[x];
    case TPixelFormat::pf24bit: {
      const uint8_t* p = row + size_t(x) * 3;
      return MakeColor(p[2], p[1], p[0]);
    }
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit: {
      const uint8_t* p = row + size_t(x) * 4;
      return MakeColor(p[2], p[1], p[0]);
    }
  }
  return 0;
}

void TBitmap::SetValue(int x, int y, uint32_t v) {
  uint8_t* row = ScanLine(y);
  switch (pf_) {
    case TPixelFormat::pf1bit: {
      // Neighbouring pixels share this byte, so only the masked bit may change.
      const uint8_t mask = uint8_t(0x80u >> (x & 7));
      row[x >> 3] = (v & 1) ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
      return;
    }
    case TPixelFormat::pf4bit: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case TPixelFormat::pf8bit:
      row[x] = uint8_t(v);
      return;
    case TPixelFormat::pf24bit: {
      uint8_t* p = row + size_t(x) * 3;
      p[0] = BlueOf(v);
      p[1] = GreenOf(v);
      p[2] = RedOf(v);
      return;
    }
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit: {
      uint8_t* p = row + size_t(x) * 4;
      p[0] = BlueOf(v);
      p[1] = GreenOf(v);
      p[2] = RedOf(v);
      // The unused byte becomes 0 here but 0xFF in Reset, and operator== compares it as well.
      p[3] = 0;
      return;
    }
  }
}

TColorValue TBitmap::ColorAt(int x, int y) const {
  const uint32_t v = GetValue(x, y);
  if (!IsIndexed(pf_)) return v;
  if (v >= palette_.size()) return 0;  // an index past the palette reads as black
  const TRGBQuad& q = palette_[v];
  return MakeColor(q.r, q.g, q.b);
}

}  // namespace quorv
