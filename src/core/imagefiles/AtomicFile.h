// Writing a file whole or not at all.
//
// The bytes go to a new file in the target's folder, which then replaces the target by a
// rename; the folder is synced afterwards, so the new file survives a power loss.
// - The new file has no name while it is written (O_TMPFILE) where the file system allows
//   it, so a crash leaves nothing behind; it gets its temporary name only for the moment
//   between linking it in and the rename. Elsewhere it is written under that name.
// - Temporary names are ".qvtmp" and six letters or digits: 12 bytes, so a target whose
//   name is as long as a file name may be can be saved. While a temporary file is in use
//   its writer holds a lock on it; a save removes the unlocked ones it finds in its folder,
//   the leftovers of a writer that was killed.
// - A symbolic link as the target is followed: the file it names is replaced, in that
//   file's folder, and the link stays. As the system's protected_symlinks does, a link
//   of another user in a sticky folder that everyone may write to (/tmp) is not followed
//   unless the folder is that user's: it could aim the save at any file of ours.
// - An existing target must be a regular file the user may write; root too is refused a
//   file without any write permission bit. A replaced file keeps its permission bits and,
//   where the process may set them, its owner and group.
// - A new file (WriteNewFileAtomically) never replaces anything: the written file is linked
//   in under a name only while no file or link has that name, in one step the system
//   refuses when the name is taken meanwhile.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace quorv {

// What a write failed at.
enum class TWriteFault {
  FollowLink,          // a link that cannot be followed (err)
  ForeignLink,         // another user's link in a shared sticky folder
  NotRegular,          // the target is no regular file
  ReadOnlyFile,        // the target has no write permission bit
  NoPermission,        // the system refuses to let the user write the target
  ReadOnlyFileSystem,  // the target's file system is mounted read-only
  OpenFolder,          // the target's folder (err)
  CreateFile,          // a new file in the target's folder (err)
  Write,               // the bytes (err; 0 when the system took none)
  SetOwner,            // (err)
  SetPermissions,      // (err)
  Replace,             // the rename over the target (err)
  SyncFolder,          // (err)
  NoFreeName,          // every name a new file may take is taken
};

// A failed write: what() says in English what failed.
class TWriteError : public std::runtime_error {
 public:
  TWriteError(TWriteFault fault, int err = 0, std::filesystem::path place = {});
  TWriteFault fault;
  int err;                      // the system's error number, 0 when there is none
  std::filesystem::path place;  // the link or folder concerned, where there is one
};

// Whether a link is followed, as the system's protected_symlinks decides: always, unless
// the folder holding it is sticky and everyone may write to it; then only when the link
// belongs to the user or to the folder's owner.
bool MayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user);

// Throws TWriteError saying what failed; the target is then as it was.
void WriteFileAtomically(const std::filesystem::path& fileName, std::span<const uint8_t> bytes);
// The same for a file given as pieces, written one after the other.
void WriteFileAtomically(const std::filesystem::path& fileName,
                         std::span<const std::span<const uint8_t>> pieces);

// The path in double quotes, as messages name files.
std::string Quoted(const std::filesystem::path& p);

// Writes a new file, whole, under the first name of name(1), name(2) ... name(most) that
// nothing has; all the names lie in the folder of name(1). Returns the name taken. Throws
// TWriteError (NoFreeName when all are taken); then nothing is written.
std::filesystem::path WriteNewFileAtomically(const std::function<std::filesystem::path(int)>& name,
                                             int most,
                                             std::span<const std::span<const uint8_t>> pieces);

}  // namespace quorv
