// The Screenshot portal's rules: where its answer arrives, what the answer means, which
// file is ours to delete, and where a screen rectangle lies in its picture.
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "core/desktop/GrabError.h"
#include "core/desktop/PortalRules.h"

namespace quorv::test {
namespace {

namespace fs = std::filesystem;

TEST(PortalRules, RequestPathFromUniqueNameAndToken) {
  // The unique name loses its leading colon and its dots become underscores; the token follows
  // unchanged as the last element.
  EXPECT_EQ(RequestPath(":1.42", "quorv7"), "/org/freedesktop/portal/desktop/request/1_42/quorv7");
  EXPECT_EQ(RequestPath(":1.2.3", "t"), "/org/freedesktop/portal/desktop/request/1_2_3/t");
}

TEST(PortalRules, ResponseGivesTheLocalFileOrTheReason) {
  // An empty host and localhost both mean a local file, and percent escapes are decoded, so %20
  // becomes a space in the path.
  EXPECT_EQ(ShotFileOf(kPortalSuccess, "file:///tmp/out.png"), fs::path("/tmp/out.png"));
  EXPECT_EQ(ShotFileOf(kPortalSuccess, "file://localhost/tmp/a.png"), fs::path("/tmp/a.png"));
  EXPECT_EQ(ShotFileOf(kPortalSuccess, "file:///home/u/Pictures/Screenshot%20from%201.png"),
            fs::path("/home/u/Pictures/Screenshot from 1.png"));
  // The code is judged before the URI, so a cancelled answer fails even with a usable file, and
  // the unlisted code 7 is treated like kPortalOther. A successful answer still fails without a
  // URI, for another scheme or host, for a cut-off escape such as %2, and for %00, which would end
  // a C path early. A rejected URI is quoted in the message.
  const struct {
    uint32_t code;
    const char* uri;
    const char* says;
  } failures[] = {
      {kPortalCancelled, "", "キャンセルされました"},
      {kPortalCancelled, "file:///tmp/out.png", "キャンセルされました"},
      {kPortalOther, "", "断りました"},
      {7, "file:///tmp/out.png", "断りました"},
      {kPortalSuccess, "", "URI なし"},
      {kPortalSuccess, "https://example.org/a.png", "https://example.org/a.png"},
      {kPortalSuccess, "file://otherhost/tmp/a.png", "file://otherhost/tmp/a.png"},
      {kPortalSuccess, "file:///tmp/a%2", "file:///tmp/a%2"},
      {kPortalSuccess, "file:///tmp/a%00.png", "file:///tmp/a%00.png"},
  };
  for (const auto& f : failures) {
    // Caught by hand instead of with EXPECT_THROW because the message text has to be inspected.
    try {
      ShotFileOf(f.code, f.uri);
      ADD_FAILURE() << f.code << " " << f.uri << ": no error";
    } catch (const TGrabError& e) {
      EXPECT_NE(std::string(e.what()).find(f.says), std::string::npos) << e.what();
    }
  }
}

// Gives each test two fresh folders that are removed afterwards, so files that the code under test
// must keep do not pile up.
class TemporaryShot : public testing::Test {
 protected:
  void SetUp() override {
    temp = NewFolder();
    other = NewFolder();
  }
  void TearDown() override {
    fs::remove_all(temp);
    fs::remove_all(other);
  }
  static fs::path NewFolder() {
    // mkdtemp writes the generated name into this buffer, so it must be a writable array, and it
    // is returned only after the call.
    char pattern[] = "/tmp/quorv-shot-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    return pattern;
  }
  static fs::path Write(const fs::path& p) {
    // The temporary stream is closed at the end of the statement, so the content is on file before
    // the path is returned.
    std::ofstream(p) << "png";
    return p;
  }

  fs::path temp, other;  // only `temp` is named as a temporary folder
  // One second in the past, so a file written by the test counts as fresh even if its time is kept
  // only in whole seconds.
  const std::time_t start = std::time(nullptr) - 1;
};

TEST_F(TemporaryShot, OnlyAFreshRegularFileOfOursBelowATemporaryFolderIsRemoved) {
  const fs::path out = Write(temp / "out.png"), shot = Write(other / "shot.png");
  fs::create_directory(temp / "sub");
  const fs::path below = Write(temp / "sub" / "out.png");
  EXPECT_TRUE(RemoveTemporaryShot(out, {temp}, start));
  // Removed only because its folder is in the list too; with temp alone, a file in the same folder
  // is kept further down.
  EXPECT_TRUE(RemoveTemporaryShot(shot, {temp, other}, start));
  EXPECT_TRUE(RemoveTemporaryShot(below, {temp}, start));
  for (const fs::path& p : {out, shot, below}) EXPECT_FALSE(fs::exists(p)) << p;
  // Kept: elsewhere, written before the request, a link, missing, a folder.
  const fs::path kept = Write(other / "kept.png");
  EXPECT_FALSE(RemoveTemporaryShot(kept, {temp}, start));
  EXPECT_FALSE(RemoveTemporaryShot(kept, {}, start));
  // A relative folder name does not count as a temporary folder.
  EXPECT_FALSE(RemoveTemporaryShot(kept, {"relative"}, start));
  const fs::path old = Write(temp / "old.png");
  // Sets access and modification time to a minute before the request, which marks the file as one
  // that the portal did not write for it.
  const utimbuf past{start - 60, start - 60};
  ASSERT_EQ(utime(old.c_str(), &past), 0);
  EXPECT_FALSE(RemoveTemporaryShot(old, {temp}, start));
  fs::create_symlink(kept, temp / "link.png");
  EXPECT_FALSE(RemoveTemporaryShot(temp / "link.png", {temp}, start));
  EXPECT_FALSE(RemoveTemporaryShot(temp / "missing.png", {temp}, start));
  EXPECT_FALSE(RemoveTemporaryShot(temp, {temp}, start));
  // A path that only looks as if it were below the folder.
  EXPECT_FALSE(RemoveTemporaryShot(temp / ".." / other.filename() / "kept.png", {temp}, start));
  // The folder's text is a prefix of this path, but the path names a sibling, so comparing strings
  // without regard to path elements would accept it.
  EXPECT_FALSE(RemoveTemporaryShot(fs::path(temp.string() + "x") / "a.png", {temp}, start));
  // A folder below the temporary folder is judged by what it is, not by its path's text:
  // another user's link there may lead anywhere.
  fs::create_symlink(other, temp / "dirlink");
  // By its text the path lies below temp, but it leads to the file in other.
  EXPECT_FALSE(RemoveTemporaryShot(temp / "dirlink" / "kept.png", {temp}, start));
  // A false result alone does not prove that nothing was deleted, so the refused files are looked
  // up once more.
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(old));
  EXPECT_TRUE(fs::is_symlink(temp / "link.png"));
}

// The portal's file is read only when it is a regular file of ours.
TEST_F(TemporaryShot, AShotFileOfAnotherUserOrALinkIsRefused) {
  const fs::path ours = Write(temp / "out.png");
  EXPECT_NO_THROW(CheckOwnShotFile(ours));
  EXPECT_NO_THROW(CheckOwnShotFile(temp / "missing.png"));  // reading it says so
  fs::create_symlink(ours, temp / "link.png");
  std::vector<fs::path> refused{temp / "link.png"};
  // Only root can give a file to another user, so this case is left out in an ordinary run and the
  // link remains as the only refused path.
  if (geteuid() == 0) {
    const fs::path theirs = Write(temp / "theirs.png");
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    refused.push_back(theirs);
  }
  for (const fs::path& p : refused) {
    try {
      CheckOwnShotFile(p);
      ADD_FAILURE() << p << ": not refused";
    } catch (const TGrabError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(p.string()), std::string::npos) << text;
      EXPECT_NE(text.find("ほかのユーザーに画面の画像を読まれ"), std::string::npos) << text;
    }
  }
}

TEST(PortalRules, ScreenRectangleInTheShot) {
  const TRect twoOutputs{0, 0, 2080, 800};  // 1280x800 at 0,0 and 800x600 at 1280,0
  const TRect primary{0, 0, 1280, 800}, second{1280, 0, 2080, 600};
  // The shot is scaled against the screen per axis, and both factors must agree. At 3120 by 1200
  // both are 1.5, so the second monitor runs from 1280 * 1.5 = 1920 to 2080 * 1.5 = 3120 and down
  // to 600 * 1.5 = 900. At 2080 by 900 they are 1 and 1.125, so there is no rectangle. Parts off
  // the screen are clipped, and the screen's own origin is subtracted, as the row starting at 100,
  // 100 shows. An empty screen or shot gives nothing.
  const struct {
    TRect r, screen;
    int w, h;
    std::optional<TRect> expected;
  } rows[] = {
      {primary, twoOutputs, 2080, 800, primary},
      {second, twoOutputs, 2080, 800, second},
      {primary, twoOutputs, 4160, 1600, TRect{0, 0, 2560, 1600}},   // shot at scale 2
      {second, twoOutputs, 3120, 1200, TRect{1920, 0, 3120, 900}},  // scale 1.5
      {TRect{-10, -10, 100, 100}, twoOutputs, 2080, 800, TRect{0, 0, 100, 100}},
      {TRect{100, 100, 300, 200}, TRect{100, 100, 500, 400}, 400, 300, TRect{0, 0, 200, 100}},
      // Not the screen's layout: the whole shot is used.
      {primary, twoOutputs, 1280, 800, std::nullopt},
      {primary, twoOutputs, 2080, 900, std::nullopt},
      {TRect{3000, 0, 3100, 100}, twoOutputs, 2080, 800, std::nullopt},
      {primary, TRect{}, 2080, 800, std::nullopt},
      {primary, twoOutputs, 0, 0, std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ShotRectOf(row.r, row.screen, row.w, row.h), row.expected)
        << row.r.left << "," << row.r.top << " " << row.w << "x" << row.h;
}

TEST(PortalRules, MessagesSayWhatIsNeeded) {
  // Only the fragments a user needs are checked, so the wording around them may change.
  const std::string none = NoPortalMessage("理由");
  EXPECT_NE(none.find("xdg-desktop-portal"), std::string::npos);
  EXPECT_NE(none.find("(理由)"), std::string::npos);
  EXPECT_NE(PortalTimeoutMessage(5).find(" 5 秒"), std::string::npos);
  EXPECT_NE(UnansweredQuestionMessage(120).find("120 秒待っても答えがありません"),
            std::string::npos);
}

TEST(PortalRules, WlrDesktopsByTheirNames) {
  // The names form a list separated by colons, and one matching entry at any position is enough.
  for (const char* yes : {"sway", "wlroots", "Wayfire", "river:wlroots", "X-Foo:sway"})
    EXPECT_TRUE(UsesWlrPortal(yes)) << yes;
  // An entry must match as a whole, so swayfx-like is refused although it begins with sway, and
  // empty entries match nothing.
  for (const char* no : {"", "GNOME", "KDE", "ubuntu:GNOME", "swayfx-like", ":"})
    EXPECT_FALSE(UsesWlrPortal(no)) << no;
}

TEST(PortalRules, ProgramFoundOnlyAsAnExecutableFileInThePath) {
  const fs::path dir = fs::path(testing::TempDir()) / "quorv-path-test";
  // The folder has a fixed name, so remains of an interrupted run are cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir / "bin" / "folder");
  std::ofstream(dir / "bin" / "tool") << "#!/bin/sh\n";
  std::ofstream(dir / "bin" / "plain") << "";
  fs::permissions(dir / "bin" / "tool", fs::perms::owner_all);
  fs::permissions(dir / "bin" / "plain", fs::perms::owner_read | fs::perms::owner_write);
  // The search has to get past a folder that does not exist and an empty entry between the two
  // colons before it reaches bin.
  const std::string path = "/nonexistent::" + (dir / "bin").string();
  EXPECT_TRUE(FindsProgram("tool", path));
  EXPECT_FALSE(FindsProgram("plain", path));
  // A directory normally carries execute permission as well, so the permission bits alone are not
  // enough to accept an entry.
  EXPECT_FALSE(FindsProgram("folder", path));
  EXPECT_FALSE(FindsProgram("tool", "/nonexistent"));
  fs::remove_all(dir);
}

// xdg-desktop-portal-wlr refuses a choice both without slurp and after a cancel in it.
TEST(PortalRules, RefusedChooserSaysWhatWlrNeeds) {
  // Whether slurp is present matters only for the wlr portal: there its absence asks for an
  // installation and its presence means the user cancelled. For other portals both values give the
  // plain refusal, and slurp must not be mentioned.
  const struct {
    bool wlr, slurp;
    const char* says;
    const char* not_says;
  } rows[] = {
      {true, false, "slurp をインストール", "キャンセル"},
      {true, true, "キャンセルされました", "断りました"},
      {false, false, "断りました", "slurp"},
      {false, true, "断りました", "slurp"},
  };
  for (const auto& row : rows) {
    const std::string m = ChooserRefusedMessage(row.wlr, row.slurp);
    EXPECT_NE(m.find(row.says), std::string::npos) << m;
    EXPECT_EQ(m.find(row.not_says), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace quorv::test
