/*
 * Loads and saves image files, choosing the codec by the file name's extension. Loading opens a
 * descriptor, takes the file's size from it and reads the file whole, or, for a BMP with a fitting
 * layout, straight into the bitmap's rows. Saving prepares the encoded pieces first and then hands
 * them to an atomic writer, so a failed encoding leaves the disk untouched. The inner helpers
 * throw errors without a file name; the wrappers Reading and SaveImageBytes add it, as
 * std::runtime_error and TSaveError.
 */
#include "core/imagefiles/ImageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/imagefiles/BmpCodec.h"
#include "core/imagefiles/GifCodec.h"
#include "core/imagefiles/ImageLimits.h"
#include "core/imagefiles/JpegCodec.h"
#include "core/imagefiles/PngCodec.h"

namespace quorv {

const char* const kSupportedExtensions = ".bmp, .jpg, .gif, .png";

namespace {

// Runs read, which opens fileName; any failure comes out as one message that names the file.
template <typename Read>
auto Reading(const std::filesystem::path& fileName, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    // Caught before std::exception, its base class, because its own what() would tell the user
    // little.
    throw std::runtime_error("cannot open image file " + Quoted(fileName) + ": not enough memory");
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot open image file " + Quoted(fileName) + ": " + e.what());
  }
}

std::runtime_error SystemError(const std::string& what, int err) {
  return std::runtime_error(what + ": " + std::strerror(err));
}

// Closes a descriptor once.
struct TFd {
  int fd = -1;
  explicit TFd(int f) : fd(f) {}
  // Leaves -1 in the source, whose destructor then closes nothing. If both objects closed the same
  // number, the second close could hit a file opened in between.
  TFd(TFd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  TFd& operator=(TFd&&) = delete;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

// Works on ASCII letters alone, whatever the locale; other bytes, such as those of UTF-8
// characters, pass unchanged.
std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// A file's bytes, read into memory that is not cleared first.
struct TFileBytes {
  TPixelBuffer memory;
  // The bytes really read, fewer than memory.size() if the file shrank after it was opened.
  size_t size = 0;
  // The span points into memory and must not outlive this object. The callers here use it within a
  // single expression, while the temporary still exists.
  std::span<const uint8_t> Bytes() const { return {memory.data(), size}; }
};

// Opens an image file for reading; size receives its size.
TFd OpenImageFile(const std::filesystem::path& fileName, uint64_t& size) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer (it is refused below).
  TFd f{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) throw SystemError("cannot open", errno);
  struct stat st {};
  // Asks the descriptor, not the path, so the checks below hold for the very file that is read
  // even if the name is replaced meanwhile.
  if (::fstat(f.fd, &st) != 0) throw SystemError("cannot read", errno);
  if (!S_ISREG(st.st_mode)) throw std::runtime_error("not a regular file");
  if (uint64_t(st.st_size) > kMaxFileBytes)
    throw std::runtime_error("file too large: " + std::to_string(st.st_size) +
                             " bytes exceeds the limit of " + std::to_string(kMaxFileBytes) +
                             " bytes");
  size = uint64_t(st.st_size);
  return f;
}

TFileBytes ReadWholeFile(const TFd& f, uint64_t size) {
  TFileBytes data;
  data.memory.Allocate(size_t(size));
  // read may deliver less than asked for, so it is repeated until the buffer is full or the file
  // ends.
  while (data.size < data.memory.size()) {
    const ssize_t n = ::read(f.fd, data.memory.data() + data.size, data.memory.size() - data.size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemError("cannot read", errno);
    // An early end is no error here: the decoder gets the shorter data and judges it. ReadPieces,
    // whose target rows must be filled, throws instead.
    if (n == 0) break;
    data.size += size_t(n);
  }
  return data;
}

// Fills the pieces in order from the file's bytes at offset; throws when the file ends
// first (it was cut since it was opened).
void ReadPieces(const TFd& f, uint64_t offset, std::span<const std::span<uint8_t>> pieces) {
  std::vector<iovec> io;
  io.reserve(pieces.size());
  // Empty pieces are left out: a call asking for no bytes would return 0, which below means a
  // truncated file.
  for (std::span<uint8_t> p : pieces)
    if (!p.empty()) io.push_back(iovec{p.data(), p.size()});
  // sysconf gives -1 when it knows no limit; then one piece goes into each call. With a limit of
  // 1024, 3000 rows need at least three calls.
  const size_t most = size_t(std::max(1L, ::sysconf(_SC_IOV_MAX)));
  for (size_t first = 0; first < io.size();) {
    const ssize_t n =
        ::preadv(f.fd, io.data() + first, int(std::min(most, io.size() - first)), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemError("cannot read", errno);
    if (n == 0) throw std::runtime_error("the file is truncated");
    offset += uint64_t(n);
    // Skips the pieces that are full and shortens the one that was cut. With pieces of 100 bytes
    // and n = 250, two are passed over and the third goes on 50 bytes in, with 50 left.
    size_t done = size_t(n);
    while (first < io.size() && done >= io[first].iov_len) done -= io[first++].iov_len;
    if (done > 0) {
      io[first].iov_base = static_cast<uint8_t*>(io[first].iov_base) + done;
      io[first].iov_len -= done;
    }
  }
}

// A BMP file whose rows fit the bitmap's rows is read straight into them; any other is
// read whole and decoded.
TBitmap LoadBmp(const TFd& f, uint64_t size) {
  std::vector<uint8_t> head(size_t(std::min<uint64_t>(size, kBmpHeadBytes)));
  ReadPieces(f, 0, std::array{std::span<uint8_t>(head)});
  std::optional<TBmpRows> rows = BmpRowsInPlace(head, size);
  // preadv did not move the descriptor's position, so ReadWholeFile still starts at the first
  // byte.
  if (!rows) return DecodeBmp(ReadWholeFile(f, size).Bytes());
  TBitmap& bmp = rows->bitmap;
  // The pieces stand in file order, which for a bottom-up file is the reverse of the bitmap's: of
  // 3 rows, ScanLine(0) becomes pieces[2].
  std::vector<std::span<uint8_t>> pieces(size_t(bmp.Height()));
  for (int y = 0; y < bmp.Height(); ++y)
    pieces[size_t(rows->topDown ? y : bmp.Height() - 1 - y)] = {bmp.ScanLine(y), rows->rowBytes};
  ReadPieces(f, rows->offset, pieces);
  // finish, where there is one, gets the bitmap with its rows already read, so it has to follow
  // ReadPieces.
  if (rows->finish) rows->finish(bmp);
  // bmp is a reference into rows, so without std::move the return would copy the bitmap.
  return std::move(bmp);
}

}  // namespace

std::string UpperExtension(std::string_view fileName) {
  // Dots in directory names must not count: "a.b/pic" has no extension, while "a.b/pic.old.png"
  // gives ".PNG".
  const size_t slash = fileName.find_last_of('/');
  const std::string_view name =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  return AsciiUpper(name.substr(dot));
}

// The dot belongs to the comparison: "png" without it gives None.
TImageFormat FormatOfExtension(std::string_view extension) {
  const std::string ext = AsciiUpper(extension);
  if (ext == ".BMP") return TImageFormat::Bmp;
  if (ext == ".JPG") return TImageFormat::Jpeg;
  if (ext == ".GIF") return TImageFormat::Gif;
  if (ext == ".PNG") return TImageFormat::Png;
  return TImageFormat::None;
}

bool IsWritableExtension(std::string_view extension) {
  return FormatOfExtension(extension) != TImageFormat::None;
}

TBitmap DecodeImage(std::span<const uint8_t> data, TImageFormat format) {
  switch (format) {
    case TImageFormat::Bmp:
      return DecodeBmp(data);
    case TImageFormat::Jpeg:
      return DecodeJpeg(data);
    case TImageFormat::Gif:
      return DecodeGif(data);
    case TImageFormat::Png:
      return DecodePng(data);
    case TImageFormat::None:
      break;
  }
  return TBitmap();
}

std::vector<uint8_t> EncodeImage(const TBitmap& bmp, std::string_view extension,
                                 TPngLevel pngLevel) {
  switch (FormatOfExtension(extension)) {
    case TImageFormat::Bmp:
      return EncodeBmp(bmp);
    case TImageFormat::Jpeg:
      return EncodeJpeg(bmp);
    case TImageFormat::Gif:
      return EncodeGif(bmp);
    case TImageFormat::Png:
      return EncodePng(bmp, pngLevel);
    case TImageFormat::None:
      break;
  }
  throw std::runtime_error("no image format has the extension \"" + std::string(extension) +
                           "\"; images are saved as " + kSupportedExtensions);
}

TBitmap LoadImageFile(const std::filesystem::path& fileName) {
  const TImageFormat format = FormatOfExtension(UpperExtension(fileName.string()));
  if (format == TImageFormat::None) return TBitmap();
  return Reading(fileName, [&] {
    uint64_t size = 0;
    // f closes the file when the lambda ends, also when decoding throws.
    const TFd f = OpenImageFile(fileName, size);
    if (format == TImageFormat::Bmp) return LoadBmp(f, size);
    return DecodeImage(ReadWholeFile(f, size).Bytes(), format);
  });
}

TImageInfo ReadImageFileInfo(const std::filesystem::path& fileName) {
  const TImageFormat format = FormatOfExtension(UpperExtension(fileName.string()));
  if (format == TImageFormat::None) return TImageInfo();
  return Reading(fileName, [&] {
    uint64_t size = 0;
    const TFd f = OpenImageFile(fileName, size);
    // The descriptor is only lent; f still owns and closes it.
    return ReadImageInfo(f.fd, size, format);
  });
}

namespace {

// Encodes the bitmap for the file's extension and hands the file's pieces to `write`;
// every failure becomes a TSaveError naming fileName.
template <typename Write>
void SaveImageBytes(const TBitmap& bmp, const std::filesystem::path& fileName, TPngLevel pngLevel,
                    const Write& write) {
  // Kept beside the format because EncodeImage selects by extension and quotes it in its error.
  const std::string extension = UpperExtension(fileName.string());
  const TImageFormat format = FormatOfExtension(extension);
  try {
    if (format == TImageFormat::Bmp) {
      // The rows go to the file straight from the bitmap.
      write(BmpFile(bmp).pieces);
    } else {
      const std::vector<uint8_t> bytes = EncodeImage(bmp, extension, pngLevel);
      // A list of one piece, so that write gets the same type as for a BMP. The span points into
      // bytes, which lives until write has returned.
      const std::span<const uint8_t> whole[] = {bytes};
      write(std::span<const std::span<const uint8_t>>(whole));
    }
  } catch (const TWriteError& e) {
    // This handler precedes the general one because a write error has a Japanese reason of its
    // own, while the last handler blames the conversion.
    throw TSaveError(fileName, e.what(), JapaneseReason(e));
  } catch (const std::bad_alloc&) {
    throw TSaveError(fileName, "not enough memory", "メモリが足りません");
  } catch (const std::exception& e) {
    // With no format, the exception is EncodeImage's refusal of the extension, so the Japanese
    // text names the extensions that work instead of a failed conversion.
    if (format == TImageFormat::None)
      throw TSaveError(fileName, e.what(),
                       std::string("この拡張子の画像形式はありません。保存できる形式は ") +
                           kSupportedExtensions + " です");
    throw TSaveError(fileName, e.what(),
                     "画像をファイルの形式に変換できません (" + std::string(e.what()) + ")");
  }
}

}  // namespace

void SaveImageFile(const TBitmap& bmp, const std::filesystem::path& fileName, TPngLevel pngLevel) {
  // The lambda runs inside SaveImageBytes' try block, which is how a failed write becomes a
  // TSaveError.
  SaveImageBytes(bmp, fileName, pngLevel, [&](std::span<const std::span<const uint8_t>> pieces) {
    WriteFileAtomically(fileName, pieces);
  });
}

std::filesystem::path SaveNewImageFile(const TBitmap& bmp,
                                       const std::function<std::filesystem::path(int)>& name,
                                       int most, TPngLevel pngLevel) {
  // Set by the lambda once the file is written. If that fails, SaveImageBytes throws and the empty
  // path is never returned.
  std::filesystem::path taken;
  // The picture is encoded once, for name(1), and the same bytes serve whichever name is free. The
  // other names should therefore have the same extension.
  SaveImageBytes(bmp, name(1), pngLevel, [&](std::span<const std::span<const uint8_t>> pieces) {
    taken = WriteNewFileAtomically(name, most, pieces);
  });
  return taken;
}

}  // namespace quorv
