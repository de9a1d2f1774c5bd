// The markup tools' choices kept between runs, in the INI beside the other options:
//
//   [Option]  MarkupColor     colour as #RRGGBB
//             MarkupWidth     line width (1 to kMaxMarkupWidth)
//             MarkupFontSize  font size of text and numbers (kMinMarkupFontSize to
//                             kMaxMarkupFontSize)
//             MarkupToolbar   the markup toolbar is shown ("1" / "0")
#pragma once

#include <string>

#include "core/markup/MarkupObjects.h"
#include "core/settings/IniGT.h"

namespace quorv {

constexpr int kMaxMarkupWidth = 50;
constexpr int kMinMarkupFontSize = 6;
constexpr int kMaxMarkupFontSize = 200;

struct TMarkupOptions {
  TMarkupStyle style;
  bool toolbar = true;
  friend bool operator==(const TMarkupOptions&, const TMarkupOptions&) = default;
};

// Missing or unreadable items take the defaults; sizes are brought into their ranges.
TMarkupOptions ReadMarkupOptions(const TIniGT& Ini);
void WriteMarkupOptions(TIniGT& Ini, const TMarkupOptions& Options);

// "#RRGGBB" and back; false when the text is no such colour (color unchanged).
std::string ColorText(TMarkupColor color);
bool ParseColorText(const std::string& text, TMarkupColor& color);

}  // namespace quorv
