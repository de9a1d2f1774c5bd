// The image data of a PNG file inflated in one call, for pictures whose filtered rows
// fit in memory beside the picture. Reading chunk by chunk through libpng stays the
// way for everything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorv::png {

// Largest chunk other than image data the decoder reads.
constexpr size_t kMaxChunkMemory = 1 << 20;
// What follows a sound picture's compressed stream in its image data is a few bytes;
// more than this is refused rather than inflated or read.
constexpr size_t kMaxTrailingImageData = 16 << 10;
// Most memory the one-call way may hold besides the picture: the filtered rows and a
// copy of the compressed data when it comes in more than one chunk.
constexpr size_t kMaxInflateAtOnce = 48 << 20;

// Inflates the image data whose first IDAT chunk starts at offset idat of file into
// filtered, which must come out exactly filtered.size() bytes long, and checks the file
// from there to its IEND chunk. Returns false when anything is not as a sound file
// has it (a chunk's CRC or length, the zlib header, the stream's length, data after the
// picture, a chunk after the image data other than an ancillary one or IEND) or the
// memory would pass kMaxInflateAtOnce; the caller then reads the file through libpng,
// which refuses what is damaged and names the fault.
bool InflateImageData(std::span<const uint8_t> file, size_t idat, std::span<uint8_t> filtered);

}  // namespace quorv::png
