#include "core/imagefiles/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempPrefix = ".qvtmp";
constexpr size_t kTempLetters = 6;
constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
// A named temporary file is created empty and locked at once; an unlocked empty one is
// left alone until it is this old, so that it is not taken from a writer in between.
constexpr time_t kEmptyLeftoverAge = 60;
// How many symbolic links are followed to reach the target.
constexpr int kMaxLinks = 40;

std::string FaultText(TWriteFault fault, const fs::path& place) {
  switch (fault) {
    case TWriteFault::FollowLink:
      return "cannot follow the link";
    case TWriteFault::ForeignLink:
      return "the link " + Quoted(place) +
             " belongs to another user and lies in a folder everyone may write to; it is "
             "not followed";
    case TWriteFault::NotRegular:
      return "not a regular file";
    case TWriteFault::ReadOnlyFile:
      return "the file is read-only";
    case TWriteFault::NoPermission:
      return "no permission to write the file";
    case TWriteFault::ReadOnlyFileSystem:
      return "the file system is read-only";
    case TWriteFault::OpenFolder:
      return "cannot open the folder " + Quoted(place);
    case TWriteFault::CreateFile:
      return "cannot create a file in " + Quoted(place);
    case TWriteFault::Write:
      return "cannot write";
    case TWriteFault::SetOwner:
      return "cannot set the owner";
    case TWriteFault::SetPermissions:
      return "cannot set permissions";
    case TWriteFault::Replace:
      return "cannot replace the file";
    case TWriteFault::SyncFolder:
      return "cannot sync the folder";
    case TWriteFault::NoFreeName:
      return "every file name is taken";
  }
  return "cannot write";
}

std::string WriteErrorText(TWriteFault fault, int err, const fs::path& place) {
  const std::string text = FaultText(fault, place);
  if (fault == TWriteFault::Write && err == 0) return text + ": nothing was written";
  return err == 0 ? text : text + ": " + std::strerror(err);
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

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTempPrefix.size() + kTempLetters || !name.starts_with(kTempPrefix))
    return false;
  return name.substr(kTempPrefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

std::string NewTemporaryName() {
  static std::random_device seed;
  std::string name(kTempPrefix);
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  std::mt19937 gen(seed());
  for (size_t i = 0; i < kTempLetters; ++i) name += kLetters[pick(gen)];
  return name;
}

// Refuses to follow the link p (of owner linkOwner) where the system would not.
void CheckMayFollow(const fs::path& p, uid_t linkOwner) {
  const fs::path dir = p.has_parent_path() ? p.parent_path() : ".";
  struct stat folder {};
  if (::stat(dir.c_str(), &folder) != 0) throw TWriteError(TWriteFault::FollowLink, errno);
  if (!MayFollowLink(folder.st_mode, folder.st_uid, linkOwner, ::geteuid()))
    throw TWriteError(TWriteFault::ForeignLink, 0, p);
}

// The file a name stands for: symbolic links followed, the last one possibly dangling.
fs::path FollowLinks(fs::path p) {
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    CheckMayFollow(p, st.st_uid);
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) throw TWriteError(TWriteFault::FollowLink, ec.value());
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  throw TWriteError(TWriteFault::FollowLink, ELOOP);
}

// Refuses a file the user may not replace: the system's own check, and for root, whom that
// check always lets through, the file's write permission bits as a careful tool honours them.
void CheckMayWrite(const fs::path& file, const struct stat& st) {
  const bool noBits = (st.st_mode & 0222) == 0;
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EROFS) throw TWriteError(TWriteFault::ReadOnlyFileSystem);
    throw TWriteError(noBits ? TWriteFault::ReadOnlyFile : TWriteFault::NoPermission);
  }
  if (::geteuid() == 0 && noBits) throw TWriteError(TWriteFault::ReadOnlyFile);
}

// Removes the temporary files of writers that died: names of ours, regular files of this
// user, not locked, and holding data or old enough. A failure only leaves a file behind.
void RemoveLeftovers(int dirFd) {
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    if (!IsTemporaryName(e->d_name)) continue;
    TFd f(::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {
    }, now_there{};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (st.st_size == 0 && now - st.st_mtime < kEmptyLeftoverAge) continue;
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;  // its writer is alive
    // Still the same file under the name (a writer may have renamed it meanwhile)?
    if (::fstatat(dirFd, e->d_name, &now_there, AT_SYMLINK_NOFOLLOW) == 0 &&
        now_there.st_ino == st.st_ino && now_there.st_dev == st.st_dev)
      ::unlinkat(dirFd, e->d_name, 0);
  }
  ::closedir(dir);
}

// Links an unnamed file into the folder under the name: 0, or the system's error (EEXIST
// when the name is taken).
int LinkUnnamedAs(int dirFd, int fd, const std::string& name) {
  if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // Without the right to link by descriptor, through its name in /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Links an unnamed file into the folder under a new temporary name.
bool LinkUnnamed(int dirFd, int fd, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NewTemporaryName();
    const int err = LinkUnnamedAs(dirFd, fd, name);
    if (err == 0) return true;
    if (err != EEXIST) return false;
  }
  return false;
}

// Gives a named file of the folder a name that nothing has: 0, or the system's error
// (EEXIST when the name is taken). A file system without the no-replace rename gets a
// hard link, which is as sure to fail on a taken name.
int RenameToFree(int dirFd, const std::string& from, const std::string& to) {
  if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) != 0) return errno;
  ::unlinkat(dirFd, from.c_str(), 0);
  return 0;
}

// Creates a named temporary file in the folder, locked.
int CreateNamed(int dirFd, const fs::path& dir, std::string& name) {
  for (int attempt = 0;; ++attempt) {
    name = NewTemporaryName();
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      return fd;
    }
    if (errno != EEXIST || attempt >= 100) throw TWriteError(TWriteFault::CreateFile, errno, dir);
  }
}

using TPieces = std::span<const std::span<const uint8_t>>;

// Writes the pieces in order, as many at a time as the system takes.
void WriteAll(int fd, TPieces pieces) {
  std::vector<iovec> io;
  io.reserve(pieces.size());
  for (std::span<const uint8_t> p : pieces)
    if (!p.empty()) io.push_back(iovec{const_cast<uint8_t*>(p.data()), p.size()});
  const size_t most = size_t(std::max(1L, ::sysconf(_SC_IOV_MAX)));
  for (size_t first = 0; first < io.size();) {
    const ssize_t n = ::writev(fd, io.data() + first, int(std::min(most, io.size() - first)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw TWriteError(TWriteFault::Write, errno);
    if (n == 0) throw TWriteError(TWriteFault::Write);
    // Past the pieces written whole, then into the one written in part.
    size_t done = size_t(n);
    while (first < io.size() && done >= io[first].iov_len) done -= io[first++].iov_len;
    if (done > 0) {
      io[first].iov_base = static_cast<uint8_t*>(io[first].iov_base) + done;
      io[first].iov_len -= done;
    }
  }
}

// Gives the new file the old one's owner (where allowed) and permission bits, then its
// contents, on the disk.
void FillFile(int fd, const struct stat* old, TPieces pieces) {
  if (old) {
    if (::fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM)
      throw TWriteError(TWriteFault::SetOwner, errno);
    if (::fchmod(fd, old->st_mode & 07777) != 0)
      throw TWriteError(TWriteFault::SetPermissions, errno);
  }
  WriteAll(fd, pieces);
  if (::fsync(fd) != 0) throw TWriteError(TWriteFault::Write, errno);
}

// A named temporary file in the folder, filled; removed again when filling fails.
int CreateFilledNamed(int dirFd, const fs::path& dir, std::string& temp, const struct stat* old,
                      TPieces pieces) {
  const int fd = CreateNamed(dirFd, dir, temp);
  try {
    FillFile(fd, old, pieces);
  } catch (...) {
    ::close(fd);
    ::unlinkat(dirFd, temp.c_str(), 0);
    throw;
  }
  return fd;
}

// The folder a file is written in, opened, without the leftovers of killed writers.
TFd OpenWriteFolder(const fs::path& dir) {
  TFd opened(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.fd < 0) throw TWriteError(TWriteFault::OpenFolder, errno, dir);
  RemoveLeftovers(opened.fd);
  return TFd(std::exchange(opened.fd, -1));
}

}  // namespace

// Built by appending: gcc 12 warns falsely on "literal" + string at -O3.
std::string Quoted(const fs::path& p) {
  std::string s(1, '"');
  s += p.string();
  s += '"';
  return s;
}

TWriteError::TWriteError(TWriteFault f, int e, fs::path p)
    : std::runtime_error(WriteErrorText(f, e, p)), fault(f), err(e), place(std::move(p)) {}

bool MayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user) {
  const bool shared = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
  return !shared || linkOwner == user || linkOwner == folderOwner;
}

void WriteFileAtomically(const fs::path& fileName, std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> whole[] = {bytes};
  WriteFileAtomically(fileName, whole);
}

void WriteFileAtomically(const fs::path& fileName, TPieces pieces) {
  const fs::path target = FollowLinks(fileName);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw TWriteError(TWriteFault::NotRegular);
  if (exists) CheckMayWrite(target, old);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : ".";
  const std::string name = target.filename().string();
  const TFd dirFd = OpenWriteFolder(dir);

  std::string temp;
  TFd file(::openat(dirFd.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file.fd >= 0) {
    ::flock(file.fd, LOCK_EX);
    FillFile(file.fd, exists ? &old : nullptr, pieces);
    if (!LinkUnnamed(dirFd.fd, file.fd, temp)) file.Close();  // then as below, by name
  }
  if (file.fd < 0) {
    file.fd = CreateFilledNamed(dirFd.fd, dir, temp, exists ? &old : nullptr, pieces);
  }
  if (::renameat(dirFd.fd, temp.c_str(), dirFd.fd, name.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(dirFd.fd, temp.c_str(), 0);
    throw TWriteError(TWriteFault::Replace, err);
  }
  if (::fsync(dirFd.fd) != 0 && errno != EINVAL) throw TWriteError(TWriteFault::SyncFolder, errno);
}

fs::path WriteNewFileAtomically(const std::function<fs::path(int)>& name, int most,
                                TPieces pieces) {
  const fs::path first = name(1);
  const fs::path dir = first.has_parent_path() ? first.parent_path() : ".";
  const TFd dirFd = OpenWriteFolder(dir);

  // Written once, then offered each name in turn until one is free.
  std::string temp;
  TFd file(::openat(dirFd.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file.fd >= 0) {
    ::flock(file.fd, LOCK_EX);
    FillFile(file.fd, nullptr, pieces);
  } else {
    file.fd = CreateFilledNamed(dirFd.fd, dir, temp, nullptr, pieces);
  }
  for (int n = 1; n <= most; ++n) {
    const fs::path target = n == 1 ? first : name(n);
    const std::string taken = target.filename().string();
    int err = temp.empty() ? LinkUnnamedAs(dirFd.fd, file.fd, taken)
                           : RenameToFree(dirFd.fd, temp, taken);
    if (err == EEXIST) continue;
    if (err != 0 && temp.empty() && n == 1) {
      // A file system that links no unnamed file: as a named one.
      file.Close();
      file.fd = CreateFilledNamed(dirFd.fd, dir, temp, nullptr, pieces);
      err = RenameToFree(dirFd.fd, temp, taken);
      if (err == EEXIST) continue;
    }
    if (err != 0) {
      if (!temp.empty()) ::unlinkat(dirFd.fd, temp.c_str(), 0);
      throw TWriteError(TWriteFault::CreateFile, err, dir);
    }
    if (::fsync(dirFd.fd) != 0 && errno != EINVAL)
      throw TWriteError(TWriteFault::SyncFolder, errno);
    return target;
  }
  if (!temp.empty()) ::unlinkat(dirFd.fd, temp.c_str(), 0);
  throw TWriteError(TWriteFault::NoFreeName, 0, dir);
}

}  // namespace quorv
