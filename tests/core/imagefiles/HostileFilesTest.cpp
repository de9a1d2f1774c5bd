// Small hostile files (tests/data/hostile, made by make-hostile.py) are refused with a
// clear message, quickly and without allocating what they claim. Each is opened in a
// child process whose CPU time and peak memory the kernel reports.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TestFiles.h"
#include "core/imagefiles/ImageFiles.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

// Generous bounds: every file here is refused in a few milliseconds and a few hundred
// kilobytes (each once took seconds and up to 2 GB).
constexpr double kMaxCpuSeconds = 1.0;
constexpr long kMaxExtraMemoryKiB = 64 << 10;

struct THostile {
  const char* name;
  const char* message;  // the end of the error message
};

const THostile kHostile[] = {
    {"png-2gb-text-chunk.png", "invalid PNG data: the file is truncated"},
    {"png-extra-compressed-data.png", "invalid PNG data: too much image data after the picture"},
    {"png-huge-claim-few-bytes.png",
     "image too large for its data: 30000 x 8000 pixels from 69 bytes"},
    {"gif-huge-screen.gif", "image too large for its data: 17993 x 14136 pixels from 35 bytes"},
    {"gif-huge-frame.gif", "image too large for its data: 16000 x 16000 pixels from 35 bytes"},
    {"bmp-rle-huge-claim.bmp", "image too large for its data: 16384 x 16384 pixels from 64 bytes"},
    {"jpeg-arith-truncated.jpg",
     "image too large for its data: 16384 x 16384 pixels from 4471 bytes"},
    {"jpeg-arith-cut.jpg", "invalid JPEG data: Premature end of JPEG file"},
};

long ResidentKiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct TOutcome {
  std::string message;
  double cpuSeconds = 0;
  long extraKiB = 0;
};

// Opens the file in a child; its error message comes back through a pipe.
TOutcome OpenInAChild(const fs::path& file) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const long before = ResidentKiB();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string message = "opened";
    try {
      LoadImageFile(file);
    } catch (const std::exception& e) {
      message = e.what();
    }
    (void)!::write(fds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  TOutcome out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.message.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file << ": " << status;
  out.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  out.extraKiB = usage.ru_maxrss - before;
  return out;
}

TEST(HostileFiles, AreRefusedQuicklyWithoutAllocatingWhatTheyClaim) {
  const fs::path dir = fs::path(QUORV_FIXTURES) / "hostile";
  for (const THostile& h : kHostile) {
    SCOPED_TRACE(h.name);
    const TOutcome o = OpenInAChild(dir / h.name);
    EXPECT_TRUE(o.message.ends_with(h.message)) << o.message;
    EXPECT_NE(o.message.find(h.name), std::string::npos) << o.message;
    EXPECT_LE(o.cpuSeconds, kMaxCpuSeconds);
    EXPECT_LE(o.extraKiB, kMaxExtraMemoryKiB);
  }
}

// A file is refused by its size before it is read whole (a sparse file takes no room).
TEST(HostileFiles, FilesLargerThanAnyPictureAreRefusedBeforeReading) {
  const fs::path p =
      fs::temp_directory_path() / ("quorv-sparse-" + std::to_string(::getpid()) + ".png");
  std::ofstream(p).put('x');
  fs::resize_file(p, uintmax_t(200) << 30);
  const TOutcome o = OpenInAChild(p);
  fs::remove(p);
  EXPECT_TRUE(
      o.message.ends_with("file too large: 214748364800 bytes exceeds the limit of "
                          "2147483648 bytes"))
      << o.message;
  EXPECT_LE(o.extraKiB, kMaxExtraMemoryKiB);
}

}  // namespace
}  // namespace quorv
