// Picture-sized work buffers of the PNG codec, left uninitialised: they are written
// whole (or, the compressor's, as far as it is used), and zeroing them first took a
// quarter of the time. They are asked for in huge pages where the system has them:
// first touching 4 KiB pages one by one cost as much as the filtering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorv {

struct TFree {
  void operator()(uint8_t* p) const;
};
struct TBytes {
  std::unique_ptr<uint8_t[], TFree> data;
  size_t size = 0;
};

TBytes Uninitialised(size_t size);

}  // namespace quorv
