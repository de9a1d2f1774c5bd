// Whole-or-nothing writes that respect the file system: who may write the target, links,
// long names, and nothing left behind by a writer that was killed.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <random>

#include "TestFiles.h"
#include "core/imagefiles/AtomicFile.h"
#include "core/imagefiles/ImageFiles.h"
#include "core/settings/TempFolder.h"

namespace quorv {
namespace {

using namespace quorv::test;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct TFdHolder {
  int fd;
  ~TFdHolder() { ::close(fd); }
};

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The message of the error WriteFileAtomically raises, or "" when it succeeds.
std::string WriteError(const fs::path& p, const std::string& text) {
  try {
    WriteFileAtomically(p, Bytes(text));
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

struct stat StatOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

// Runs body in a child process that has given up root for the user nobody; the child's
// exit status is 0 when body returned true.
int AsNobody(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    ::_exit(!dropped ? 2 : body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(AtomicFile, TargetsTheUserMayNotWriteAreRefusedAndLeftAlone) {
  TempFolder dir;
  const fs::path readOnly = dir / "read-only.png";
  WriteText(readOnly, "old");
  ::chmod(readOnly.c_str(), 0444);
  fs::create_directory(dir / "folder.png");
  EXPECT_EQ(WriteError(readOnly, "new"), "the file is read-only");
  EXPECT_EQ(WriteError(dir / "folder.png", "new"), "not a regular file");
  EXPECT_EQ(ReadText(readOnly), "old");
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"folder.png", "read-only.png"}));
  // Through the save command the message names the file.
  try {
    SaveImageFile(TBitmap(2, 2, TPixelFormat::pf24bit), readOnly);
    FAIL() << "saved";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot save image file \"" + readOnly.string() + "\": the file is read-only");
  }
}

// Another user's file in a folder everyone may write to.
TEST(AtomicFile, AnotherUsersFileIsRefusedToAnUnprivilegedUser) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root, to make a file of another user and a process of a third";
  TempFolder dir;
  ::chmod(dir.Path().c_str(), 0777);
  const fs::path theirs = dir / "theirs.png", shared = dir / "shared.png";
  WriteText(theirs, "old");
  ::chmod(theirs.c_str(), 0644);
  WriteText(shared, "old");
  ::chmod(shared.c_str(), 0666);
  EXPECT_EQ(
      AsNobody([&] { return WriteError(theirs, "new") == "no permission to write the file"; }), 0);
  EXPECT_EQ(ReadText(theirs), "old");
  EXPECT_EQ(StatOf(theirs).st_uid, 0u);
  // A file its owner lets everyone write may be replaced; the owner cannot be kept then.
  EXPECT_EQ(AsNobody([&] { return WriteError(shared, "new").empty(); }), 0);
  EXPECT_EQ(ReadText(shared), "new");
  EXPECT_EQ(StatOf(shared).st_mode & 07777, 0666u);
  EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"shared.png", "theirs.png"}));
}

TEST(AtomicFile, AReplacedFileKeepsItsModeAndWherePossibleItsOwner) {
  TempFolder dir;
  const fs::path p = dir / "a.png";
  WriteText(p, "old");
  ::chmod(p.c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
  }
  WriteFileAtomically(p, Bytes("new"));
  const struct stat st = StatOf(p);
  EXPECT_EQ(ReadText(p), "new");
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, root ? kNobody : ::geteuid());
  EXPECT_EQ(st.st_gid, root ? kNobody : ::getegid());
}

TEST(AtomicFile, ALinkIsFollowedToTheFileItNames) {
  TempFolder dir;
  fs::create_directories(dir / "links");
  fs::create_directories(dir / "files");
  WriteText(dir / "files" / "real.png", "old");
  fs::create_symlink("../files/real.png", dir / "links" / "link.png");
  fs::create_symlink("link.png", dir / "links" / "chain.png");
  fs::create_symlink(dir / "files" / "new.png", dir / "links" / "dangling.png");
  fs::create_symlink("loop.png", dir / "links" / "loop.png");

  WriteFileAtomically(dir / "links" / "chain.png", Bytes("new"));
  WriteFileAtomically(dir / "links" / "dangling.png", Bytes("made"));
  EXPECT_NE(WriteError(dir / "links" / "loop.png", "x").find("cannot follow the link"),
            std::string::npos);

  EXPECT_EQ(ReadText(dir / "files" / "real.png"), "new");
  EXPECT_EQ(ReadText(dir / "files" / "new.png"), "made");
  for (const char* link : {"link.png", "chain.png", "dangling.png", "loop.png"})
    EXPECT_TRUE(fs::is_symlink(dir / "links" / link)) << link;
  EXPECT_EQ(Listing(dir / "files"), (std::vector<std::string>{"new.png", "real.png"}));
  EXPECT_EQ(Listing(dir / "links").size(), 4u);
}

// A link in a folder that everyone may write to and that is sticky (/tmp) is followed only
// when it is the user's own or the folder owner's: another user's link there could aim a
// save at any file of the user.
TEST(AtomicFile, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make links as another user";
  TempFolder home, shared;
  ::chmod(shared.Path().c_str(), 01777);
  const fs::path thesis = home / "thesis.png", bashrc = home / ".bashrc";
  WriteText(thesis, "mine");
  // The other user's links: to the user's file, and dangling, to a file the user has not.
  ASSERT_EQ(AsNobody([&] {
              return ::symlink(thesis.c_str(), (shared / "shot.png").c_str()) == 0 &&
                     ::symlink(bashrc.c_str(), (shared / "rc.png").c_str()) == 0;
            }),
            0);
  for (const char* link : {"shot.png", "rc.png"})
    EXPECT_NE(WriteError(shared / link, "png").find("another user"), std::string::npos) << link;
  EXPECT_EQ(ReadText(thesis), "mine");
  EXPECT_FALSE(fs::exists(bashrc));
  // The user's own link there is followed, and so is any link in a folder that is not sticky.
  fs::create_symlink(thesis, shared / "own.png");
  EXPECT_EQ(WriteError(shared / "own.png", "own"), "");
  EXPECT_EQ(ReadText(thesis), "own");
  ::chmod(shared.Path().c_str(), 0777);
  EXPECT_EQ(WriteError(shared / "shot.png", "not sticky"), "");
  EXPECT_EQ(ReadText(thesis), "not sticky");
}

// The rule itself, for the users a test cannot have: the folder's mode and owner, the
// link's owner and the user.
TEST(AtomicFile, LinksAreFollowedWhereTheSystemWouldFollowThem) {
  constexpr uid_t kRoot = 0, kUser = 1000, kOther = 1001;
  const struct {
    mode_t folder;
    uid_t folderOwner, linkOwner;
    bool follows;
  } rows[] = {
      {01777, kRoot, kOther, false},  // /tmp, another user's link
      {01777, kRoot, kUser, true},    // /tmp, the user's own link
      {01777, kRoot, kRoot, true},    // /tmp, the folder owner's link
      {01777, kOther, kOther, true},  // a shared folder of the link's owner
      {01770, kRoot, kOther, true},   // sticky, but not writable by everyone
      {01775, kRoot, kOther, true},
      {00777, kRoot, kOther, true},  // writable by everyone, not sticky
      {00755, kUser, kOther, true},
      {01002, kRoot, kOther, false},  // only the bits that count
  };
  for (const auto& r : rows)
    EXPECT_EQ(MayFollowLink(S_IFDIR | r.folder, r.folderOwner, r.linkOwner, kUser), r.follows)
        << std::oct << r.folder << std::dec << " " << r.folderOwner << " " << r.linkOwner;
}

// A file that cannot be written because its file system is mounted read-only is not a
// question of permissions.
TEST(AtomicFile, AReadOnlyFileSystemIsNamedAsSuch) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount a file system read-only";
  TempFolder dir;
  if (::mount("quorv-test", dir.Path().c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  WriteText(dir / "a.png", "old");
  const bool readOnly =
      ::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  const std::string overwrite = WriteError(dir / "a.png", "new");
  const std::string create = WriteError(dir / "b.png", "new");
  const std::string kept = ReadText(dir / "a.png");
  ::umount(dir.Path().c_str());
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(overwrite, "the file system is read-only");
  EXPECT_NE(create.find("Read-only file system"), std::string::npos) << create;
  EXPECT_EQ(kept, "old");
}

// File names may be 255 bytes long (85 Japanese characters); temporary names are shorter.
TEST(AtomicFile, NamesAsLongAsTheSystemAllowsAreSaved) {
  TempFolder dir;
  std::string japanese;
  for (int i = 0; i < 83; ++i) japanese += "画";
  const std::string names[] = {std::string(251, 'a') + ".png", japanese + ".png"};
  for (const std::string& name : names) {
    ASSERT_LE(name.size(), 255u);
    SaveImageFile(TBitmap(3, 2, TPixelFormat::pf24bit), dir / name);
    EXPECT_EQ(LoadImageFile(dir / name).Width(), 3) << name.size();
  }
  EXPECT_NE(WriteError(dir / (std::string(252, 'a') + ".png"), "x").find("too long"),
            std::string::npos);
  EXPECT_EQ(Listing(dir.Path()).size(), 2u);
}

TEST(AtomicFile, LeftoversOfKilledWritersGoWithTheNextSaveToTheFolder) {
  TempFolder dir;
  const auto make = [&](const std::string& name, const std::string& text) {
    WriteText(dir / name, text);
    return dir / name;
  };
  make(".qvtmpa1b2c3", "left by a killed writer");
  const fs::path oldEmpty = make(".qvtmp000000", "");
  const timespec longAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ::utimensat(AT_FDCWD, oldEmpty.c_str(), longAgo, 0);
  const fs::path busy = make(".qvtmpbusy00", "being written");
  make(".qvtmp111111", "");  // just created by a writer that is about to lock it
  make(".qvtmpABCDEF", "not a name of ours");
  make(".a.png.tmp123", "not a name of ours");
  fs::create_directory(dir / ".qvtmpfolder");
  TFdHolder lock(::open(busy.c_str(), O_RDONLY));
  ASSERT_EQ(::flock(lock.fd, LOCK_EX), 0);

  WriteFileAtomically(dir / "a.png", Bytes("new"));
  EXPECT_EQ(Listing(dir.Path()),
            (std::vector<std::string>{".a.png.tmp123", ".qvtmp111111", ".qvtmpABCDEF",
                                      ".qvtmpbusy00", ".qvtmpfolder", "a.png"}));
}

// A writer killed at any moment leaves the old file or the new one, whole, and nothing
// else once the next save has run.
TEST(AtomicFile, NothingIsLeftBehindByAWriterKilledMidway) {
  TempFolder dir;
  const fs::path target = dir / "big.bmp";
  const std::vector<uint8_t> first(4 << 20, 'a'), second((4 << 20) + 1, 'b');
  WriteFileAtomically(target, first);
  std::mt19937 random(12345);
  int leftovers = 0;
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0;; ++i) WriteFileAtomically(target, i % 2 ? first : second);
    }
    ::usleep(useconds_t(1000 + random() % 40000));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::vector<uint8_t> now = ReadBytes(target);
    EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size();
    leftovers += int(Listing(dir.Path()).size()) - 1;
    WriteFileAtomically(target, first);
    ASSERT_EQ(Listing(dir.Path()), std::vector<std::string>{"big.bmp"}) << "round " << round;
  }
  RecordProperty("leftovers before the next save", leftovers);
}

}  // namespace
}  // namespace quorv
