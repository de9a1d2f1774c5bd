// libFuzzer entry point for one decoder, chosen at build time by QUORV_FUZZ_FORMAT
// (Bmp, Jpeg, Gif or Png). A decoder may refuse data with std::runtime_error; any other
// outcome (crash, sanitizer report, other exception, hang) is a finding. A decoded
// picture of moderate size must also survive a lossless BMP round trip unchanged
// (larger ones would make each run too slow to fuzz well).
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "files/BmpCodec.h"
#include "files/ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorv;
  TBitmap bmp;
  try {
    bmp = DecodeImage(std::span<const uint8_t>(data, size), TImageFormat::QUORV_FUZZ_FORMAT);
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (bmp.Empty()) std::abort();
  if (int64_t(bmp.Width()) * bmp.Height() > (int64_t(1) << 20)) return 0;
  const TBitmap back = DecodeBmp(EncodeBmp(bmp));
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (back.ColorAt(x, y) != bmp.ColorAt(x, y)) std::abort();
  return 0;
}
