#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace quorv {

namespace fs = std::filesystem;

namespace {

// How many symbolic links are followed to reach the target.
constexpr int kMaxLinks = 40;

std::runtime_error SystemError(const std::string& what, int err) {
  return std::runtime_error(what + ": " + std::strerror(err));
}

// (Built by appending: gcc 12 warns falsely on "literal" + string at -O3.)
std::string Quoted(const fs::path& p) {
  std::string s(1, '"');
  s += p.string();
  s += '"';
  return s;
}

// Closes a descriptor once.
struct TFd {
  int fd = -1;
  TFd() = default;
  explicit TFd(int f) : fd(f) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// The file a name stands for: symbolic links followed, the last one possibly dangling.
fs::path FollowLinks(fs::path p) {
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) throw SystemError("cannot follow the link", ec.value());
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  throw SystemError("cannot follow the link", ELOOP);
}

// Whether the user may replace the file: the system's own check, and for root, whom that
// check always lets through, the file's write permission bits as a careful tool honours them.
bool MayWrite(const fs::path& file, const struct stat& st) {
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return ::geteuid() != 0 || (st.st_mode & 0222) != 0;
}

// Creates a temporary file in the folder.
int CreateNamed(int dirFd, const fs::path& dir, const std::string& target, std::string& name) {
  std::random_device seed;
  for (int attempt = 0;; ++attempt) {
    name = "." + target + ".tmp" + std::to_string(seed());
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt >= 100)
      throw SystemError("cannot create a file in " + Quoted(dir), errno);
  }
}

void WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemError("cannot write", errno);
    done += size_t(n);
  }
}

// Gives the new file the old one's owner (where allowed) and permission bits, then its
// contents, on the disk.
void FillFile(int fd, const struct stat* old, std::span<const uint8_t> bytes) {
  if (old) {
    if (::fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM)
      throw SystemError("cannot set the owner", errno);
    if (::fchmod(fd, old->st_mode & 07777) != 0) throw SystemError("cannot set permissions", errno);
  }
  WriteAll(fd, bytes);
  if (::fsync(fd) != 0) throw SystemError("cannot write", errno);
}

}  // namespace

void WriteFileAtomically(const fs::path& fileName, std::span<const uint8_t> bytes) {
  const fs::path target = FollowLinks(fileName);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw std::runtime_error("not a regular file");
  if (exists && !MayWrite(target, old)) {
    throw std::runtime_error((old.st_mode & 0222) == 0 ? "the file is read-only"
                                                       : "no permission to write the file");
  }
  const fs::path dir = target.has_parent_path() ? target.parent_path() : ".";
  const std::string name = target.filename().string();
  TFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.fd < 0) throw SystemError("cannot open the folder " + Quoted(dir), errno);

  std::string temp;
  TFd file(CreateNamed(dirFd.fd, dir, name, temp));
  try {
    FillFile(file.fd, exists ? &old : nullptr, bytes);
  } catch (...) {
    ::unlinkat(dirFd.fd, temp.c_str(), 0);
    throw;
  }
  if (::renameat(dirFd.fd, temp.c_str(), dirFd.fd, name.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(dirFd.fd, temp.c_str(), 0);
    throw SystemError("cannot replace the file", err);
  }
}

}  // namespace quorv
