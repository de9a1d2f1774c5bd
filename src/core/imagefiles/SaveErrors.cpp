/*
 * Builds the two texts a failed save carries. JapaneseReason picks a phrase for the fault in a
 * TWriteError, and for many faults WithErrno appends the system's error, worded by JapaneseErrno,
 * in brackets. The phrases have no closing stop and leave out the saved file's name, since the
 * TSaveError constructor adds both.
 */
#include "core/imagefiles/SaveErrors.h"

#include <cerrno>
#include <cstring>

namespace quorv {

namespace fs = std::filesystem;

namespace {

// The system's error in Japanese; errors rarely met on saving keep the system's words.
std::string JapaneseErrno(int err) {
  switch (err) {
    case ENOSPC:
      return "ディスクの空き領域が足りません";
    case EDQUOT:
      return "ディスク クォータを超えました";
    case EROFS:
      return "ファイル システムが読み取り専用です";
    case EACCES:
    case EPERM:
      return "権限がありません";
    case ENOENT:
      return "見つかりません";
    case ENOTDIR:
      return "フォルダーではありません";
    case EISDIR:
      return "フォルダーです";
    case ENAMETOOLONG:
      return "名前が長すぎます";
    case ELOOP:
      return "リンクが多すぎるか、輪になっています";
    case EFBIG:
      return "ファイルが大きすぎます";
    case EIO:
      return "ディスクの読み書きでエラーが起きました";
    case ENOMEM:
      return "メモリが足りません";
    default:
      return "システム エラー " + std::to_string(err) + ": " + std::strerror(err);
  }
}

// What failed, followed by the system's error where there is one.
std::string WithErrno(const std::string& what, int err) {
  // Zero means no system error goes with the failure, so the phrase stands alone. Otherwise ENOSPC
  // turns 書き込めません into 書き込めません (ディスクの空き領域が足りません).
  return err == 0 ? what : what + " (" + JapaneseErrno(err) + ")";
}

}  // namespace

// The English text goes to the base class for what(). Only the Japanese one gets a full stop here,
// so a reason already ending in one would show two.
TSaveError::TSaveError(const fs::path& fileName, const std::string& englishReason,
                       const std::string& japaneseReason)
    : std::runtime_error("cannot save image file " + Quoted(fileName) + ": " + englishReason),
      japanese_("画像ファイル " + Quoted(fileName) + " を保存できません: " + japaneseReason +
                "。") {}

std::string JapaneseReason(const TWriteError& e) {
  switch (e.fault) {
    case TWriteFault::FollowLink:
      return WithErrno("リンクをたどれません", e.err);
    case TWriteFault::ForeignLink:
      // Here place is the link itself, while the two folder faults below use it for the folder.
      return "リンク " + Quoted(e.place) +
             " はほかのユーザーのもので、だれでも書き込めるフォルダーにあるため、たどりません";
    case TWriteFault::NotRegular:
      return "普通のファイルではありません";
    case TWriteFault::ReadOnlyFile:
      return "読み取り専用のファイルです";
    case TWriteFault::NoPermission:
      return "このファイルに書き込む権限がありません";
    case TWriteFault::ReadOnlyFileSystem:
      return JapaneseErrno(EROFS);
    case TWriteFault::OpenFolder:
      return WithErrno("フォルダー " + Quoted(e.place) + " を開けません", e.err);
    case TWriteFault::CreateFile:
      return WithErrno("フォルダー " + Quoted(e.place) + " にファイルを作れません", e.err);
    case TWriteFault::Write:
      return WithErrno("書き込めません", e.err);
    case TWriteFault::SetOwner:
      return WithErrno("ファイルの所有者を設定できません", e.err);
    case TWriteFault::SetPermissions:
      return WithErrno("ファイルのアクセス許可を設定できません", e.err);
    case TWriteFault::Replace:
      return WithErrno("ファイルを置き換えられません", e.err);
    case TWriteFault::SyncFolder:
      return WithErrno("フォルダーをディスクに書き込めません", e.err);
    case TWriteFault::NoFreeName:
      return "使えるファイル名がもうありません";
  }
  // Reached only by a value with no case above, which then reads as a general write failure.
  return WithErrno("書き込めません", e.err);
}

}  // namespace quorv
