/*
 * Turns a portal response into a usable file, deletes that file afterwards, and picks the text
 * shown when there is no picture. ShotFileOf maps the response code and URI to a path or a
 * TGrabError; CheckOwnShotFile and RemoveTemporaryShot then judge such a path, and the latter
 * belongs after the reading because it unlinks the file. ShotRectOf works on plain numbers once
 * the picture's size is known. UsesWlrPortal and FindsProgram give the two facts by which
 * ChooserRefusedMessage chooses. No state is kept between calls.
 */
#include "core/desktop/PortalRules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/desktop/DesktopGeometry.h"
#include "core/desktop/GrabError.h"

namespace quorv {

namespace fs = std::filesystem;

// The path depends only on the connection's name and the token, so a caller can work it out, and
// listen there, before making the call. Dots are replaced because an element of a D-Bus object
// path may hold only letters, digits and underscores.
std::string RequestPath(std::string_view uniqueName, std::string_view token) {
  std::string sender(uniqueName.starts_with(':') ? uniqueName.substr(1) : uniqueName);
  std::replace(sender.begin(), sender.end(), '.', '_');
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + std::string(token);
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file:// URI on this machine (host empty or "localhost"), percent-decoded;
// nullopt for anything else.
std::optional<fs::path> LocalFileOf(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (!uri.starts_with(scheme)) return std::nullopt;
  uri.remove_prefix(scheme.size());
  if (uri.starts_with("localhost/")) uri.remove_prefix(9);
  if (!uri.starts_with('/')) return std::nullopt;
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // The bounds test gives -1 for an escape cut off at the end, such as "%4", without reading
    // past the text. A full "%E3" becomes 14 * 16 + 3 = 227, one byte of a UTF-8 name. "%00" is
    // rejected because a zero byte would end the path early in system calls that take C strings.
    const int hi = i + 2 < uri.size() ? HexDigit(uri[i + 1]) : -1;
    const int lo = i + 2 < uri.size() ? HexDigit(uri[i + 2]) : -1;
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    path += char(hi * 16 + lo);
    i += 2;
  }
  return fs::path(path);
}

// Whether `file` lies below `folder`, judged on the lexically normal paths.
bool IsBelow(const fs::path& file, const fs::path& folder) {
  if (folder.empty() || !folder.is_absolute()) return false;
  // Appending "" makes the folder end in a slash, so "/tmp/" matches "/tmp/a.png" but not
  // "/tmpfiles/a.png". Normalising turns "/tmp/../home/a.png" into "/home/a.png", which is then
  // not below.
  const fs::path f = file.lexically_normal(), d = (folder / "").lexically_normal();
  const std::string fs = f.string(), ds = d.string();
  return fs.size() > ds.size() && fs.compare(0, ds.size(), ds) == 0;
}

// The folder holding `file` (lexically normal), opened below the temporary folder it lies
// in one folder at a time without following a link; -1 when there is none such.
int OpenShotFolder(const fs::path& file, const std::vector<fs::path>& tempFolders) {
  for (const fs::path& folder : tempFolders) {
    if (!IsBelow(file, folder)) continue;
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // For "/tmp/x/y/a.png" in "/tmp" the steps are "x" and "y"; a file directly in the folder
    // gives ".", which is skipped.
    for (const fs::path& step : file.parent_path().lexically_relative(folder.lexically_normal())) {
      if (dir < 0 || step == ".") continue;
      // O_NOFOLLOW covers only the last name of a path, hence one name per call. A step that fails
      // leaves -1, the remaining steps are skipped and the next temporary folder is tried. The
      // caller must close the descriptor returned in the end.
      const int next = openat(dir, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      close(dir);
      dir = next;
    }
    if (dir >= 0) return dir;
  }
  return -1;
}

}  // namespace

namespace {

constexpr char kCancelled[] = "スクリーンショットはキャンセルされました。";
constexpr char kRefused[] =
    "デスクトップがスクリーンショットを断りました "
    "(許可されていないか、このデスクトップではできない操作です)。";

// The elements of a list separated by `separator`, empty ones left out.
std::vector<std::string_view> Split(std::string_view list, char separator) {
  std::vector<std::string_view> parts;
  while (!list.empty()) {
    // Without a further separator find gives npos, which the clamp turns into the rest of the
    // list. "a::b" yields "a" and "b". The parts are views into the caller's text and must not
    // outlive it.
    const size_t end = std::min(list.find(separator), list.size());
    if (end > 0) parts.push_back(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return parts;
}

}  // namespace

fs::path ShotFileOf(uint32_t code, std::string_view uri) {
  if (code == kPortalCancelled) throw TGrabError(kCancelled);
  // Any code but success and cancel counts as a refusal, and the URI is looked at only after
  // success.
  if (code != kPortalSuccess) throw TGrabError(kRefused);
  if (const std::optional<fs::path> file = LocalFileOf(uri)) return *file;
  throw TGrabError("デスクトップのスクリーンショット ポータルが画像のファイルを返しませんでした (" +
                   std::string(uri.empty() ? "URI なし" : uri) + ")。");
}

void CheckOwnShotFile(const fs::path& file) {
  struct stat st {};
  if (lstat(file.c_str(), &st) != 0) return;  // reading it tells what is wrong
  // lstat describes a link itself, so even a link to one of the user's own files fails the regular
  // file test.
  if (S_ISREG(st.st_mode) && st.st_uid == geteuid()) return;
  throw TGrabError("スクリーンショットのファイル \"" + file.string() +
                   "\" は、このユーザーの普通のファイルではありません "
                   "(ほかのユーザーのファイルか、リンクです)。ほかのユーザーに画面の画像を"
                   "読まれたり、別の画像とすり替えられたりするおそれがあるため、開きません。");
}

bool RemoveTemporaryShot(const fs::path& file, const std::vector<fs::path>& tempFolders,
                         std::time_t requestStart) {
  const int dir = OpenShotFolder(file.lexically_normal(), tempFolders);
  if (dir < 0) return false;
  const std::string name = file.lexically_normal().filename().string();
  struct stat st {};
  // The file is checked and unlinked through the same open folder, so both steps concern that
  // folder even if its path is renamed in between. Times are compared in whole seconds, hence >=:
  // a file written in the second the request began still counts.
  const bool ours = fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_mtime >= requestStart;
  const bool removed = ours && unlinkat(dir, name.c_str(), 0) == 0;
  close(dir);
  return removed;
}

std::optional<TRect> ShotRectOf(const TRect& r, const TRect& screen, int shotWidth,
                                int shotHeight) {
  if (IsRectEmpty(screen) || shotWidth <= 0 || shotHeight <= 0) return std::nullopt;
  // A 1920x1080 screen with a 2880x1620 shot gives sx = 1.5, and 1.5 * 1080 = 1620 fits. A
  // 2880x1080 shot would be off by 540 rows and gives nullopt.
  const double sx = double(shotWidth) / screen.Width(), sy = double(shotHeight) / screen.Height();
  // One scale for both axes, within the rounding of one pixel.
  if (std::abs(sx * screen.Height() - shotHeight) > 1 ||
      std::abs(sy * screen.Width() - shotWidth) > 1)
    return std::nullopt;
  // Edges are scaled rather than widths, so rectangles that touch on the screen also touch in the
  // shot: at 1.5 and origin 0, an edge at 101 becomes 152 for both. sx serves the vertical edges
  // too, since the check above found one scale.
  const auto at = [&](int v, int origin) { return int(std::lround((v - origin) * sx)); };
  const TRect inShot = IntersectRect({at(r.left, screen.left), at(r.top, screen.top),
                                      at(r.right, screen.left), at(r.bottom, screen.top)},
                                     {0, 0, shotWidth, shotHeight});
  if (IsRectEmpty(inShot)) return std::nullopt;
  return inShot;
}

std::string NoPortalMessage(std::string_view reason) {
  return "画面のキャプチャには、デスクトップのスクリーンショット ポータル (xdg-desktop-portal) "
         "が必要ですが、使えません (" +
         std::string(reason) +
         ")。xdg-desktop-portal と、デスクトップに合うバックエンド (GNOME は "
         "xdg-desktop-portal-gnome、KDE は xdg-desktop-portal-kde、sway などは "
         "xdg-desktop-portal-wlr) を入れて、ログインし直してください。";
}

std::string PortalTimeoutMessage(int seconds) {
  return "デスクトップのスクリーンショット ポータルが " + std::to_string(seconds) +
         " 秒待っても応答しませんでした。";
}

std::string UnansweredQuestionMessage(int seconds) {
  return "デスクトップがスクリーンショットについて確認していましたが、" + std::to_string(seconds) +
         " 秒待っても答えがありませんでした。デスクトップの確認 (スクリーンショットの許可や"
         "範囲の選択) に答えてから、もう一度キャプチャしてください。";
}

bool UsesWlrPortal(std::string_view currentDesktop) {
  // The desktops that xdg-desktop-portal-wlr declares itself for.
  constexpr std::string_view wlr[] = {"wlroots", "sway", "wayfire", "river", "phosh", "labwc"};
  for (const std::string_view name : Split(currentDesktop, ':')) {
    // Whole names are compared in lower case, so "Sway" matches but "sway-custom" does not.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (std::find(std::begin(wlr), std::end(wlr), lower) != std::end(wlr)) return true;
  }
  return false;
}

bool FindsProgram(std::string_view name, std::string_view path) {
  for (const std::string_view folder : Split(path, ':')) {
    const std::string file = std::string(folder) + "/" + std::string(name);
    struct stat st {};
    // stat follows links, so a linked program counts. The regular file test is needed because X_OK
    // on a folder only means that it may be searched.
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

std::string ChooserRefusedMessage(bool wlrPortal, bool slurpFound) {
  if (!wlrPortal) return kRefused;
  if (slurpFound)
    return "スクリーンショットはキャンセルされました (slurp での選択が取り消されました)。";
  return "デスクトップがスクリーンショットを断りました。このデスクトップのポータル "
         "(xdg-desktop-portal-wlr) は、範囲やウィンドウを選ぶのに slurp を使いますが、slurp "
         "が見つかりません。slurp をインストールしてください (Debian: sudo apt install slurp)。";
}

}  // namespace quorv
