#include "core/imagefiles/JpegCoefficients.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace quorv {

void TCoefficientRelease::Install(j_decompress_ptr cinfo) {
  cinfo->client_data = this;
  request_ = cinfo->mem->request_virt_barray;
  access_ = cinfo->mem->access_virt_barray;
  cinfo->mem->request_virt_barray = Request;
  cinfo->mem->access_virt_barray = Access;
}

jvirt_barray_ptr TCoefficientRelease::Request(j_common_ptr cinfo, int pool, boolean preZero,
                                              JDIMENSION blocksPerRow, JDIMENSION rows,
                                              JDIMENSION maxAccess) {
  auto* self = static_cast<TCoefficientRelease*>(cinfo->client_data);
  jvirt_barray_ptr handle = self->request_(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
  if (self->count_ < self->arrays_.size())
    self->arrays_[self->count_++] = TArray{handle, size_t(blocksPerRow) * sizeof(JBLOCK)};
  return handle;
}

TCoefficientRelease::TArray* TCoefficientRelease::Find(jvirt_barray_ptr handle) {
  for (size_t i = 0; i < count_; ++i)
    if (arrays_[i].handle == handle) return &arrays_[i];
  return nullptr;
}

JBLOCKARRAY TCoefficientRelease::Access(j_common_ptr cinfo, jvirt_barray_ptr handle,
                                        JDIMENSION start, JDIMENSION rows, boolean writable) {
  auto* self = static_cast<TCoefficientRelease*>(cinfo->client_data);
  JBLOCKARRAY result = self->access_(cinfo, handle, start, rows, writable);
  TArray* a = self->Find(handle);
  if (!a || rows == 0) return result;
  const auto at = [&](JDIMENSION row) {
    return reinterpret_cast<JBLOCKROW>(reinterpret_cast<uint8_t*>(a->row0) + row * a->rowBytes);
  };
  if (writable) {
    // The input passes fill the arrays; the first row's place is where the rest follow.
    if (start == 0 && a->released == 0) a->row0 = result[0];
  } else if (a->row0 && result[0] == at(start) && result[rows - 1] == at(start + rows - 1)) {
    // The output pass: rows above the first one asked for are never read again.
    Release(*a, start);
  } else {
    a->row0 = nullptr;  // not one block of memory: left alone
  }
  return result;
}

// Gives back the whole pages among the rows above `start` not given back yet.
void TCoefficientRelease::Release(TArray& a, JDIMENSION start) {
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t base = reinterpret_cast<uintptr_t>(a.row0);
  const uintptr_t begin = (base + a.released + page - 1) & ~(page - 1);
  const uintptr_t end = (base + size_t(start) * a.rowBytes) & ~(page - 1);
  if (end <= begin) return;
  if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0)
    a.released = end - base;
}

}  // namespace quorv
