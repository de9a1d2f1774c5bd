// What a failed save says: English for the command line, Japanese for the program.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/imagefiles/ImageFiles.h"
#include "core/imagefiles/SaveErrors.h"
#include "core/settings/TempFolder.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

// The rows pair a fault with an errno value because one fault can end differently: CreateFile
// names a read-only file system for EROFS and missing rights for EACCES. The path "/mnt" given to
// TWriteError is the one quoted inside the reason, while "/mnt/a.png" given to TSaveError is
// quoted in the sentence around it.
TEST(SaveErrors, EachFaultIsToldInJapanese) {
  const struct {
    TWriteFault fault;
    int err;
    // Only the beginning of the reason. The EXDEV row can therefore stop after the error number,
    // before the system's own text.
    const char* says;
  } rows[] = {
      {TWriteFault::Write, ENOSPC, "書き込めません (ディスクの空き領域が足りません)"},
      {TWriteFault::Write, 0, "書き込めません"},
      {TWriteFault::ReadOnlyFileSystem, 0, "ファイル システムが読み取り専用です"},
      {TWriteFault::NoPermission, 0, "このファイルに書き込む権限がありません"},
      {TWriteFault::ReadOnlyFile, 0, "読み取り専用のファイルです"},
      {TWriteFault::CreateFile, EROFS,
       "フォルダー \"/mnt\" にファイルを作れません (ファイル システムが読み取り専用です)"},
      {TWriteFault::CreateFile, EACCES,
       "フォルダー \"/mnt\" にファイルを作れません (権限がありません)"},
      {TWriteFault::OpenFolder, ENOENT, "フォルダー \"/mnt\" を開けません (見つかりません)"},
      {TWriteFault::ForeignLink, 0, "リンク \"/mnt\" はほかのユーザーのもので"},
      {TWriteFault::Replace, EXDEV, "ファイルを置き換えられません (システム エラー 18: "},
  };
  for (const auto& r : rows) {
    const TWriteError e(r.fault, r.err, "/mnt");
    const TSaveError save("/mnt/a.png", e.what(), JapaneseReason(e));
    const std::string japanese = save.Japanese();
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with"
    // and anything else gives npos.
    EXPECT_EQ(
        japanese.rfind("画像ファイル \"/mnt/a.png\" を保存できません: " + std::string(r.says), 0),
        0u)
        << japanese;
    // The English text is compared whole: the inner message must follow the path unchanged.
    EXPECT_EQ(std::string(save.what()),
              "cannot save image file \"/mnt/a.png\": " + std::string(e.what()));
  }
}

// Through the save command: a missing folder, and an extension of no format.
TEST(SaveErrors, TheSaveCommandTellsBoth) {
  test::TempFolder dir;
  const struct {
    fs::path file;
    const char* english;
    const char* japanese;
  } rows[] = {
      {dir / "missing" / "a.png", "cannot open the folder", "フォルダー"},
      {dir / "a.tif", "images are saved as .bmp, .jpg, .gif, .png",
       "保存できる形式は .bmp, .jpg, .gif, .png です"},
  };
  for (const auto& r : rows) {
    try {
      // In the first row the folder "missing" was never created; in the second the folder exists
      // and only the extension is refused.
      SaveImageFile(TBitmap(2, 2, TPixelFormat::pf24bit), r.file);
      // Without this line a save that succeeds would pass the test unnoticed.
      ADD_FAILURE() << r.file << ": saved";
    } catch (const TSaveError& e) {
      EXPECT_NE(std::string(e.what()).find(r.english), std::string::npos) << e.what();
      EXPECT_NE(e.Japanese().find(r.japanese), std::string::npos) << e.Japanese();
    }
  }
}

}  // namespace
}  // namespace quorv
