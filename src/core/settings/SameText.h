// Comparison of names without regard to letter case (ASCII letters only; other bytes,
// UTF-8 included, must match exactly).
#pragma once

#include <string_view>

namespace quorv {

inline bool SameText(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace quorv
