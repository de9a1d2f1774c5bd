/*
 * Gets a program's version text in two stages that can be used apart. ReadVersionSection goes from
 * the ELF header to the section table, then to the section names, and copies out the one section
 * it wants; VersionBlockFileVersion searches that text line by line. GetFileVersionText joins
 * them. A bad file raises no error: it ends as an empty string, which the parser answers with
 * another. Offsets taken from the file are checked against its size or the name table before use.
 */
#include "core/version/FileVersion.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace quorv {

namespace {

// The newline belongs to the match, so a first line "QUORV-VERSION 10" is refused.
constexpr std::string_view kBlockMagic = "QUORV-VERSION 1\n";
// Limits that keep a hostile file from making us read or allocate much.
constexpr uint64_t kMaxSectionHeaders = 4096;
constexpr uint64_t kMaxNameTable = 1 << 20;
constexpr uint64_t kMaxBlock = 64 * 1024;

// The value of "key=" on one of the block's lines, if present.
bool FindValue(std::string_view block, std::string_view key, std::string& value) {
  size_t pos = 0;
  while (pos < block.size()) {
    size_t end = block.find('\n', pos);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(pos, end - pos);
    // The size test comes first, so that line[key.size()] exists. The '=' must follow the key at
    // once: "Translations=x" does not answer for "Translation".
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      value = std::string(line.substr(key.size() + 1));
      return true;
    }
    pos = end + 1;
  }
  return false;
}

// Four digits at most keep the value within 0xFFFF. After a failure out may hold the digits read
// so far, so use it only after true.
bool ParseHex16(std::string_view text, unsigned& out) {
  if (text.empty() || text.size() > 4) return false;
  out = 0;
  for (char c : text) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return false;
    out = out * 16 + unsigned(d);
  }
  return true;
}

template <typename T>
T Get(const std::vector<char>& bytes, size_t offset) {
  // Copied rather than cast, because an offset from the file need not be aligned for T. The caller
  // makes sure that the bytes are there.
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;  // little-endian host and file (checked by the caller)
}

// Reads size bytes at offset, or returns false when they lie outside the file.
bool ReadAt(std::ifstream& in, uint64_t fileSize, uint64_t offset, uint64_t size,
            std::vector<char>& out) {
  // Subtracting avoids the overflow that offset + size could have. In a file of 100 bytes, offset
  // 90 with size 20 fails, since only 10 remain.
  if (offset > fileSize || size > fileSize - offset) return false;
  out.resize(size);
  in.seekg(std::streamoff(offset));
  return bool(in.read(out.data(), std::streamsize(size)));
}

}  // namespace

std::string VersionBlockFileVersion(std::string_view block) {
  if (block.substr(0, kBlockMagic.size()) != kBlockMagic) return {};
  block.remove_prefix(kBlockMagic.size());
  std::string translations;
  if (!FindValue(block, "Translation", translations)) return {};
  // The first entry: language and code page.
  const std::string first = translations.substr(0, translations.find(';'));
  const size_t comma = first.find(',');
  unsigned language = 0, codePage = 0;
  if (comma == std::string::npos ||
      !ParseHex16(std::string_view(first).substr(0, comma), language) ||
      !ParseHex16(std::string_view(first).substr(comma + 1), codePage))
    return {};
  char table[16];
  // Parsing and printing again brings the entry to the form of the block's keys: "411,3A4" becomes
  // 0x411 and 0x3A4, then "041103a4".
  std::snprintf(table, sizeof table, "%4.4x%4.4x", language, codePage);
  std::string version;
  if (FindValue(block, std::string(table) + "/FileVersion", version)) return version;
  return "UnKnown";
}

std::string ReadVersionSection(const std::filesystem::path& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  if (end < 0) return {};
  const uint64_t fileSize = uint64_t(end);

  std::vector<char> header;
  if (!ReadAt(in, fileSize, 0, 64, header)) return {};
  // ELF, 64-bit, little-endian, version 1.
  if (std::memcmp(header.data(),
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      header[4] != 2 || header[5] != 1)
    return {};
  const auto shoff = Get<uint64_t>(header, 0x28);
  const auto shentsize = Get<uint16_t>(header, 0x3A);
  const auto shnum = Get<uint16_t>(header, 0x3C);
  const auto shstrndx = Get<uint16_t>(header, 0x3E);
  // Entries of at least 64 bytes keep the fields read below, the last ending at 0x28, inside their
  // own entry; larger entries are stepped over by shentsize.
  if (shentsize < 64 || shnum == 0 || shnum > kMaxSectionHeaders || shstrndx >= shnum) return {};

  std::vector<char> sections;
  if (!ReadAt(in, fileSize, shoff, uint64_t(shentsize) * shnum, sections)) return {};
  auto field = [&](unsigned index, size_t at) {
    return Get<uint64_t>(sections, index * shentsize + at);
  };
  auto name = [&](unsigned index) { return Get<uint32_t>(sections, index * shentsize); };
  constexpr size_t kOffset = 0x18, kSize = 0x20;

  std::vector<char> names;
  if (field(shstrndx, kSize) > kMaxNameTable ||
      !ReadAt(in, fileSize, field(shstrndx, kOffset), field(shstrndx, kSize), names))
    return {};
  for (unsigned i = 0; i < shnum; ++i) {
    const uint32_t at = name(i);
    if (at >= names.size()) continue;
    // The last name may lack its terminating zero, so the search stops at the table's end.
    const std::string_view sectionName(names.data() + at,
                                       strnlen(names.data() + at, names.size() - at));
    if (sectionName != kVersionSection) continue;
    std::vector<char> block;
    if (field(i, kSize) > kMaxBlock ||
        !ReadAt(in, fileSize, field(i, kOffset), field(i, kSize), block))
      return {};
    return std::string(block.begin(), block.end());
  }
  return {};
}

std::string GetFileVersionText(const std::filesystem::path& FileName) {
  if (FileName.empty()) return {};
  return VersionBlockFileVersion(ReadVersionSection(FileName));
}

}  // namespace quorv
