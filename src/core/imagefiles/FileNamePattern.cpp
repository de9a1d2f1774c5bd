/*
 * Turns a pattern of percent fields into file names and saves a bitmap under the first name that
 * is free. Expansion is one pass from left to right; CandidateFileName builds a numbered series of
 * names on it, and the save passes that series to SaveNewImageFile as a callback. No state is
 * kept: the caller gives the time, so all candidates of one save share the same time fields.
 */
#include "core/imagefiles/FileNamePattern.h"

#include "core/imagefiles/ImageFiles.h"

namespace quorv {

namespace {

// The value in decimal, with leading zeros up to the number of digits.
std::string Padded(long value, int digits) {
  std::string text = std::to_string(value);
  // Zeros put before a minus sign would spoil the number, so negative values stay unpadded.
  // Padded(7, 3) gives "007", and 1234 in 3 digits stays "1234".
  if (value >= 0 && text.size() < size_t(digits)) text.insert(0, size_t(digits) - text.size(), '0');
  return text;
}

// The value of a time field; empty for a letter that is none.
std::string TimeField(char letter, const std::tm& when) {
  switch (letter) {
    case 'Y':
      return Padded(when.tm_year + 1900L, 4);
    case 'y':
      return Padded((when.tm_year + 1900L) % 100, 2);
    case 'm':
      return Padded(when.tm_mon + 1L, 2);
    case 'd':
      return Padded(when.tm_mday, 2);
    case 'j':
      return Padded(when.tm_yday + 1L, 3);
    case 'H':
      return Padded(when.tm_hour, 2);
    case 'M':
      return Padded(when.tm_min, 2);
    case 'S':
      return Padded(when.tm_sec, 2);
    default:
      return {};
  }
}

// The counter field at the start of s ("#" or a digit 1-9 and "#"): its length, 0 for none.
size_t CounterFieldLength(std::string_view s) {
  if (s.starts_with('#')) return 1;
  if (s.size() >= 2 && s[0] >= '1' && s[0] <= '9' && s[1] == '#') return 2;
  return 0;
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

std::string ExpandFileNamePattern(std::string_view pattern, const std::tm& when, int counter) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "%" at the very end has nothing after it and is copied. This test also guarantees that
    // rest[0] exists below.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const std::string_view rest = pattern.substr(i + 1);
    if (const size_t n = CounterFieldLength(rest)) {
      out += Padded(counter, n == 2 ? rest[0] - '0' : 1);
      i += n;
    } else if (rest[0] == '%') {
      out += '%';
      ++i;
    } else if (std::string field = TimeField(rest[0], when); !field.empty()) {
      out += field;
      ++i;
    } else {
      // Just the "%" is written; the next round copies the character after it, so "%Q" stays "%Q".
      out += '%';
    }
  }
  return out;
}

bool HasCounterField(std::string_view pattern) {
  for (size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (CounterFieldLength(pattern.substr(i + 1))) return true;
    // Steps over "%%" as the expansion does; otherwise the "#" in "%%#" would be taken for a
    // counter.
    if (pattern[i + 1] == '%') ++i;
  }
  return false;
}

std::string CandidateFileName(std::string_view pattern, const std::tm& when, int n) {
  if (HasCounterField(pattern)) return ExpandFileNamePattern(pattern, when, n);
  const std::string name = ExpandFileNamePattern(pattern, when, 1);
  if (n == 1) return name;
  // Before the extension; a name that is all extension (".png") keeps it whole.
  const size_t dot = name.rfind('.');
  // With n = 2, "shot.png" has its last dot at 4 and becomes "shot_2.png".
  const size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, at) + "_" + std::to_string(n) + name.substr(at);
}

std::filesystem::path SaveImageFileByPattern(const TBitmap& bmp,
                                             const std::filesystem::path& folder,
                                             std::string_view pattern, const std::tm& when) {
  const std::string first = CandidateFileName(pattern, when, 1);
  // Checking the first name is enough: later candidates differ from it in the counter's digits or
  // an added "_n", and neither can bring in a slash.
  if (!IsPlainFileName(first))
    throw TSaveError(
        folder / first, "the file name pattern gives no plain file name",
        "ファイル名のパターン \"" + std::string(pattern) + "\" からはファイル名ができません");
  return SaveNewImageFile(
      bmp, [&](int n) { return folder / CandidateFileName(pattern, when, n); }, kMostCandidates);
}

}  // namespace quorv
