#include "core/settings/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/imagefiles/AtomicFile.h"
#include "core/settings/SameText.h"

namespace quorv {

namespace fs = std::filesystem;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The section name of a header line "[name]", or nullopt for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  return Trim(line.substr(0, line.find(']')));
}

struct KeyLine {
  std::string_view key, value;
};

// The key and value of a "key=value" line; comments (";") and other lines give nullopt.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  line = Trim(line);
  size_t eq = line.find('=');
  if (line.empty() || line.front() == ';' || eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Lines [first, last) of a section's body, header at first - 1.
struct SectionRange {
  size_t first, last;
};

std::optional<SectionRange> FindSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = HeaderName(lines[i]);
    if (!name || !SameText(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !HeaderName(lines[end])) ++end;
    return SectionRange{i + 1, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<std::string>& lines, SectionRange range,
                              std::string_view key) {
  for (size_t i = range.first; i < range.last; ++i) {
    auto kl = ParseKeyLine(lines[i]);
    if (kl && SameText(kl->key, key)) return i;
  }
  return std::nullopt;
}

// The first max characters (code points) of UTF-8 text.
std::string CutCharacters(std::string_view s, size_t max) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    bool starts = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    if (starts && count++ == max) return std::string(s.substr(0, i));
  }
  return std::string(s);
}

// A value as a read returns it: one enclosing pair of quotation marks removed, then cut.
std::string ValueText(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
    raw = raw.substr(1, raw.size() - 2);
  return CutCharacters(raw, TProfileFile::MaxValueLength);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::string_view rest = text;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::vector<std::string> lines;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  return lines;
}

// A settings file is small. Anything else found under its name (a FIFO, a device, a
// folder, a file of megabytes) is neither read nor replaced.
constexpr off_t kMaxFileSize = 1 << 20;

bool IsSettingsFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize;
}

enum class TFileState { Missing, Refused, Read };

// Reads the whole file when it is a settings file. The kind is checked before the file
// is opened (opening a FIFO waits for a writer, opening a device may act on it) and
// again on the open file, which is read no further than the size limit.
TFileState ReadSettingsFile(const fs::path& path, std::string& text) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return TFileState::Missing;
  if (!IsSettingsFile(st)) return TFileState::Refused;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return TFileState::Missing;
  TFileState state = TFileState::Refused;
  if (::fstat(fd, &st) == 0 && IsSettingsFile(st)) {
    // Room for the file as large as it is now and one byte more, which shows its end; grown
    // while it grows, up to one byte past the limit.
    const size_t limit = size_t(kMaxFileSize) + 1;
    text.resize(std::min(limit, size_t(st.st_size) + 1));
    size_t done = 0;
    for (ssize_t n = 1; n != 0;) {
      if (done == text.size()) {
        if (done == limit) break;
        text.resize(std::min(limit, done * 2));
      }
      n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno != EINTR) break;
      if (n > 0) done += size_t(n);
      if (n == 0) state = TFileState::Read;
    }
    text.resize(done);
  }
  ::close(fd);
  return state;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Names and values that would change the file's structure rather than be stored in it:
// line breaks anywhere, a "]" in a section name, a key that reads as a header, a comment
// or a key with another name.
bool BreaksStructure(std::string_view section, std::string_view key, std::string_view value) {
  std::string_view k = Trim(key);
  return HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
         section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
         (!k.empty() && (k.front() == '[' || k.front() == ';'));
}

}  // namespace

EIniFileException::EIniFileException(const fs::path& file)
    : std::runtime_error(file.string() + " に書き込めません") {}

TProfileFile::TProfileFile(fs::path path) : path_(std::move(path)) {}

std::vector<std::string> TProfileFile::LoadLines() const {
  std::string text;
  if (ReadSettingsFile(path_, text) != TFileState::Read) return {};
  return SplitLines(text);
}

// Writes the lines back. The file is refused when it exists but is not a settings file we
// may read and write (its read-only mark is honoured although the rename could pass it).
void TProfileFile::SaveLines(const std::vector<std::string>& lines) const {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  struct stat st;
  bool exists = ::stat(path_.c_str(), &st) == 0;
  if (exists && (!IsSettingsFile(st) || ::access(path_.c_str(), R_OK | W_OK) != 0))
    throw EIniFileException(path_);
  try {
    WriteFileAtomically(path_,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const std::exception&) {
    throw EIniFileException(path_);
  }
}

std::optional<std::string> TProfileFile::Read(std::string_view section,
                                              std::string_view key) const {
  auto lines = LoadLines();
  auto range = FindSection(lines, section);
  if (!range) return std::nullopt;
  auto at = FindKey(lines, *range, key);
  if (!at) return std::nullopt;
  return ValueText(ParseKeyLine(lines[*at])->value);
}

std::string TProfileFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
  auto value = Read(section, key);
  return value ? *value : std::string(def);
}

void TProfileFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  if (BreaksStructure(section, key, value)) throw EIniFileException(path_);
  std::string_view trimmedKey = Trim(key);
  auto lines = LoadLines();
  auto range = FindSection(lines, section);
  if (!range) {
    lines.push_back("[" + std::string(Trim(section)) + "]");
    lines.push_back(std::string(trimmedKey) + "=" + std::string(value));
  } else if (auto at = FindKey(lines, *range, key)) {
    lines[*at] = std::string(ParseKeyLine(lines[*at])->key) + "=" + std::string(value);
  } else {
    size_t after = range->first;  // just below the last non-blank line of the section
    for (size_t i = range->first; i < range->last; ++i)
      if (!Trim(lines[i]).empty()) after = i + 1;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after),
                 std::string(trimmedKey) + "=" + std::string(value));
  }
  SaveLines(lines);
}

std::vector<std::string> TProfileFile::ReadSection(std::string_view section) const {
  auto lines = LoadLines();
  std::vector<std::string> keys;
  if (auto range = FindSection(lines, section))
    for (size_t i = range->first; i < range->last; ++i)
      if (auto kl = ParseKeyLine(lines[i])) keys.emplace_back(kl->key);
  return keys;
}

std::vector<std::string> TProfileFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> result;
  for (const auto& key : ReadSection(section))
    result.push_back(key + "=" + ReadString(section, key, ""));
  return result;
}

void TProfileFile::EraseSection(std::string_view section) {
  auto lines = LoadLines();
  auto range = FindSection(lines, section);
  if (!range) return;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->first - 1),
              lines.begin() + static_cast<std::ptrdiff_t>(range->last));
  SaveLines(lines);
}

}  // namespace quorv
