/*
 * Moves the markup tools' choices to and from the INI's Option section. Reading starts from a
 * default TMarkupOptions, whose values stand in for missing items, and clamps the sizes; writing
 * stores them as they are, under the same keys.
 */
#include "core/markup/MarkupOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quorv {

std::string ColorText(TMarkupColor color) {
  // Room for the #, six digits and the closing zero; the mask keeps the text to that.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", unsigned(color & 0xFFFFFF));
  return text;
}

bool ParseColorText(const std::string& text, TMarkupColor& color) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, v, 16);
  // from_chars stops at the first character that is no hex digit, so #12G456 ends early and is
  // refused.
  if (ec != std::errc() || end != text.data() + 7) return false;
  color = v;
  return true;
}

TMarkupOptions ReadMarkupOptions(const TIniGT& Ini) {
  TMarkupOptions o;
  // The result can be ignored, since a failed parse leaves the default colour.
  ParseColorText(Ini.ReadStr("Option", "MarkupColor", ""), o.style.color);
  o.style.width =
      std::clamp(Ini.ReadInt("Option", "MarkupWidth", o.style.width), 1, kMaxMarkupWidth);
  o.style.fontSize = std::clamp(Ini.ReadInt("Option", "MarkupFontSize", o.style.fontSize),
                                kMinMarkupFontSize, kMaxMarkupFontSize);
  o.toolbar = Ini.ReadBool("Option", "MarkupToolbar", o.toolbar);
  return o;
}

void WriteMarkupOptions(TIniGT& Ini, const TMarkupOptions& Options) {
  Ini.WriteStr("Option", "MarkupColor", ColorText(Options.style.color));
  Ini.WriteInt("Option", "MarkupWidth", Options.style.width);
  Ini.WriteInt("Option", "MarkupFontSize", Options.style.fontSize);
  Ini.WriteBool("Option", "MarkupToolbar", Options.toolbar);
}

}  // namespace quorv
