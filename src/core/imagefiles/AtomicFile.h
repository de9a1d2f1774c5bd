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
//   file's folder, and the link stays.
// - An existing target must be a regular file the user may write; root too is refused a
//   file without any write permission bit. A replaced file keeps its permission bits and,
//   where the process may set them, its owner and group.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace quorv {

// Throws std::runtime_error saying what failed; the target is then as it was.
void WriteFileAtomically(const std::filesystem::path& fileName, std::span<const uint8_t> bytes);
// The same for a file given as pieces, written one after the other.
void WriteFileAtomically(const std::filesystem::path& fileName,
                         std::span<const std::span<const uint8_t>> pieces);

}  // namespace quorv
