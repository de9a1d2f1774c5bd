// Writing a file whole or not at all.
//
// The bytes go to a new file in the target's folder, which then replaces the target by a
// rename.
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

}  // namespace quorv
