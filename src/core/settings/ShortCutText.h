// Shortcut values and their text form: modifiers in the order "Shift+", "Ctrl+", "Alt+",
// then the key's name ("Ctrl+F11", "Shift+Ctrl+A", "Alt+PgDn").
#pragma once

#include <string>
#include <string_view>

#include "core/desktop/DesktopServices.h"

namespace quorv {

// The text of a shortcut; empty when its key has no name.
std::string ShortCutToText(TShortCut ShortCut);

// The shortcut of a text; modifiers in any order, letter case ignored ("^" stands for
// "Ctrl+"). 0 for text that is not understood.
TShortCut TextToShortCut(std::string_view Text);

}  // namespace quorv
