/*
 * Allocates uninitialised byte buffers aligned to 2 MiB, so that the kernel can back them with
 * huge pages, and releases them with std::free, the counterpart of aligned_alloc.
 */
#include "core/imagefiles/HugeBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace quorv {

void TFree::operator()(uint8_t* p) const { std::free(p); }

TBytes Uninitialised(size_t size) {
  constexpr size_t kHugePage = size_t(2) << 20;
  // A request of 3 MiB reserves 4 MiB, while size keeps the 3.
  const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  TBytes bytes{std::unique_ptr<uint8_t[], TFree>(
                   static_cast<uint8_t*>(std::aligned_alloc(kHugePage, rounded))),
               size};
  if (!bytes.data) throw std::bad_alloc();
  madvise(bytes.data.get(), rounded, MADV_HUGEPAGE);  // only a hint: failure is harmless
  return bytes;
}

}  // namespace quorv
