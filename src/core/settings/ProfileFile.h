// TProfileFile: a profile (INI) file read and written key by key. Header lines hold a
// section name in square brackets; each is followed by "key=value" lines.
//
// - Nothing is cached: every read parses the file as it is now, and every write replaces
//   the file at once, atomically (a temporary file beside it, then a rename), so a crash
//   never leaves a half-written file.
// - Section and key names match without regard to (ASCII) letter case.
// - A value read is trimmed of blanks, loses one enclosing pair of double or single
//   quotation marks, and is cut to its first 2047 characters.
// - A new key goes to the end of its section, a new section to the end of the file.
// - Text is UTF-8; a byte-order mark at the start is skipped on reading.
// - Only a regular file of at most 1 MiB is a settings file: anything else under the name
//   (a FIFO, a device, a folder, a larger file) reads as a missing file, and a write
//   refuses to replace it.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorv {

// A write that the system refuses; the message is "<file> に書き込めません".
class EIniFileException : public std::runtime_error {
 public:
  explicit EIniFileException(const std::filesystem::path& file);
};

class TProfileFile {
 public:
  // The longest value a read returns, in characters.
  static constexpr size_t MaxValueLength = 2047;

  explicit TProfileFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

  // The value of key in section, or nullopt when the file, section or key is missing.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // Read, with def for a missing key.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Sets key in section to value, adding the key or section where missing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // The key names of a section, in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // "key=value" for every key of a section, the value as Read returns it.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;
  // Removes a section with all its lines; a missing section leaves the file untouched.
  void EraseSection(std::string_view section);

 private:
  std::vector<std::string> LoadLines() const;
  void SaveLines(const std::vector<std::string>& lines) const;

  std::filesystem::path path_;
};

}  // namespace quorv
