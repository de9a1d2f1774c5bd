// The program's version block: a small text table placed in the ELF section
// ".quorv_version" of the executable at build time, and read back from any file.
//
// Block layout (UTF-8 lines ending in '\n', after the first line "QUORV-VERSION 1"):
//   Translation=<language hex>,<code page hex>[;<language>,<code page>...]
//   <language><code page>/<key>=<value>     (8 lower-case hex digits, e.g. 041103a4)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorv {

// The name of the section that holds the block.
inline constexpr std::string_view kVersionSection = ".quorv_version";

// The "FileVersion" string of the block's first translation; "UnKnown" when the block
// has no such string; empty when the text is not a version block or has no translation.
std::string VersionBlockFileVersion(std::string_view block);

// The contents of the version section of an ELF file (64-bit, little-endian); empty
// when the file cannot be read, is no such ELF file or has no version section.
std::string ReadVersionSection(const std::filesystem::path& fileName);

// The "FileVersion" text of a file's version block: empty for an empty name or a file
// without a readable block, "UnKnown" for a block without it.
std::string GetFileVersionText(const std::filesystem::path& FileName);

}  // namespace quorv
