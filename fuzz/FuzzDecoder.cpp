// libFuzzer entry point for one format, chosen at build time by QUORV_FUZZ_FORMAT (Bmp,
// Jpeg, Gif or Png). The decoder and the header reader may refuse data with
// std::runtime_error; any other outcome (crash, sanitizer report, other exception, hang)
// is a finding. Where the decoder opens the data, the headers must tell what it opened.
// A decoded picture of moderate size must also survive a lossless BMP round trip
// unchanged (larger ones would make each run too slow to fuzz well).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "core/imagefiles/BmpCodec.h"
#include "core/imagefiles/ImageFiles.h"
#include "core/imagefiles/ImageInfo.h"

namespace {

using namespace quorv;

constexpr TImageFormat kFormat = TImageFormat::QUORV_FUZZ_FORMAT;

// The headers of a file holding the data, as `info` reads them; nullopt when refused.
std::optional<TImageInfo> HeaderInfo(const uint8_t* data, size_t size) {
  const int fd = memfd_create("fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  std::optional<TImageInfo> info;
  try {
    info = ReadImageInfo(fd, size, kFormat);
  } catch (const std::runtime_error&) {
  }
  close(fd);
  return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<TImageInfo> info = HeaderInfo(data, size);
  TBitmap bmp;
  try {
    bmp = DecodeImage(std::span<const uint8_t>(data, size), kFormat);
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (bmp.Empty()) std::abort();
  const bool indexed = IsIndexed(bmp.PixelFormat());
  const TImageInfo opened{bmp.Width(), bmp.Height(), BitsPerPixel(bmp.PixelFormat()),
                          indexed ? bmp.Palette().size() : 0};
  if (info != opened) std::abort();
  if (int64_t(bmp.Width()) * bmp.Height() > (int64_t(1) << 20)) return 0;
  const TBitmap back = DecodeBmp(EncodeBmp(bmp));
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (back.ColorAt(x, y) != bmp.ColorAt(x, y)) std::abort();
  return 0;
}
