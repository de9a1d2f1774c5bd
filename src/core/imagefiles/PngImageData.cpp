#include "core/imagefiles/PngImageData.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorv::png {
namespace {

constexpr uint32_t kMaxChunkLength = 0x7fffffff;

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A chunk of the file: its type and its data, whose CRC is checked.
struct TChunk {
  const uint8_t* type = nullptr;
  std::span<const uint8_t> data;
  bool Is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// Reads the chunk at offset at (advanced past it); false when it does not fit in the
// file, is too long, has a bad name or a wrong CRC.
bool NextChunk(std::span<const uint8_t> file, size_t& at, TChunk& chunk) {
  if (file.size() - at < 12) return false;
  const uint32_t length = Be32(file.data() + at);
  if (length > kMaxChunkLength || file.size() - at - 12 < length) return false;
  chunk.type = file.data() + at + 4;
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = chunk.type[i] | 0x20;
    if (c < 'a' || c > 'z') return false;
  }
  chunk.data = file.subspan(at + 8, length);
  const uint32_t crc = libdeflate_crc32(0, chunk.type, size_t(length) + 4);
  at += size_t(length) + 12;
  return crc == Be32(file.data() + at - 4);
}

// The chunks after the image data up to IEND: ancillary ones only, each sound.
bool SoundTail(std::span<const uint8_t> file, size_t at) {
  for (TChunk chunk; NextChunk(file, at, chunk);) {
    if (chunk.Is("IEND")) return chunk.data.empty();
    const bool ancillary = (chunk.type[0] & 0x20) != 0;
    if (!ancillary || chunk.data.size() > kMaxChunkMemory) return false;
  }
  return false;
}

// Whether the zlib header opens a stream libpng inflates the same way: deflate, no
// preset dictionary, and a window that reaches as far back as the data can.
bool SoundZlibHeader(std::span<const uint8_t> data, size_t inflatedSize) {
  if (data.size() < 2) return false;
  const uint8_t cmf = data[0], flg = data[1];
  if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20))
    return false;
  return (size_t(1) << ((cmf >> 4) + 8)) >= std::min<size_t>(32768, inflatedSize);
}

}  // namespace

bool InflateImageData(std::span<const uint8_t> file, size_t idat, std::span<uint8_t> filtered) {
  // The image data, joined when it comes in more than one chunk.
  std::vector<TChunk> chunks;
  size_t at = idat, total = 0;
  for (TChunk chunk; at + 8 <= file.size() && std::memcmp(file.data() + at + 4, "IDAT", 4) == 0;) {
    if (!NextChunk(file, at, chunk)) return false;
    if (chunk.data.size() > std::max(kMaxChunkMemory, filtered.size())) return false;
    chunks.push_back(chunk);
    total += chunk.data.size();
  }
  if (chunks.empty() || !SoundTail(file, at)) return false;
  std::vector<uint8_t> joined;
  std::span<const uint8_t> data = chunks[0].data;
  if (chunks.size() > 1) {
    if (filtered.size() + total > kMaxInflateAtOnce) return false;
    joined.reserve(total);
    for (const TChunk& chunk : chunks)
      joined.insert(joined.end(), chunk.data.begin(), chunk.data.end());
    data = joined;
  }
  if (!SoundZlibHeader(data, filtered.size())) return false;
  // The stream's own checksum is not checked: every byte of it is covered by its
  // chunk's CRC.
  const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!inflater) return false;
  size_t read = 0, written = 0;
  const libdeflate_result result =
      libdeflate_deflate_decompress_ex(inflater.get(), data.data() + 2, data.size() - 2,
                                       filtered.data(), filtered.size(), &read, &written);
  const size_t after = data.size() - 2 - read;
  return result == LIBDEFLATE_SUCCESS && written == filtered.size() && after >= 4 &&
         after <= kMaxTrailingImageData;
}

}  // namespace quorv::png
