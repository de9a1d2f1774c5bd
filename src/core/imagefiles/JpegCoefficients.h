// A progressive (or multi-scan) JPEG file is decoded from whole-image coefficient arrays
// that the library keeps until the end, as large as the picture itself. Its output pass
// reads them from the top down and never goes back, so TCoefficientRelease, hooked into
// the library's memory manager, gives the pages of the rows already read back to the
// system: the coefficients shrink while the picture grows, and the two are never held
// whole at once.
#pragma once

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <array>
#include <cstddef>

namespace quorv {

class TCoefficientRelease {
 public:
  // Hooks into cinfo's memory manager (after jpeg_create_decompress); this must outlive
  // the decompression. Uses cinfo's client_data.
  void Install(j_decompress_ptr cinfo);

 private:
  struct TArray {
    jvirt_barray_ptr handle = nullptr;
    size_t rowBytes = 0;
    JBLOCKROW row0 = nullptr;  // the first row, once written; nullptr: not tracked
    size_t released = 0;       // bytes from row0 already given back
  };
  static jvirt_barray_ptr Request(j_common_ptr cinfo, int pool, boolean preZero,
                                  JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess);
  static JBLOCKARRAY Access(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION start,
                            JDIMENSION rows, boolean writable);
  TArray* Find(jvirt_barray_ptr handle);
  static void Release(TArray& a, JDIMENSION start);

  decltype(jpeg_memory_mgr::request_virt_barray) request_ = nullptr;
  decltype(jpeg_memory_mgr::access_virt_barray) access_ = nullptr;
  std::array<TArray, MAX_COMPONENTS> arrays_{};
  size_t count_ = 0;
};

}  // namespace quorv
