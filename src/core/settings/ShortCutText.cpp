#include "core/settings/ShortCutText.h"

#include <array>

#include "core/settings/SameText.h"

namespace quorv {

namespace {

// The name of a virtual key; empty for a key without one. The numeric keypad's digits
// share the names of the digit keys (so their text reads back as the digit keys).
std::string KeyName(unsigned vk) {
  static constexpr std::array<const char*, 7> kNav = {"PgUp", "PgDn", "End",  "Home",
                                                      "Left", "Up",   "Right"};
  if (vk == 0x08) return "BkSp";
  if (vk == 0x09) return "Tab";
  if (vk == 0x0D) return "Enter";
  if (vk == 0x1B) return "Esc";
  if (vk == 0x20) return "Space";
  if (vk >= 0x21 && vk <= 0x27) return kNav[vk - 0x21];
  if (vk == 0x28) return "Down";
  if (vk == 0x2D) return "Ins";
  if (vk == 0x2E) return "Del";
  if (vk >= 0x30 && vk <= 0x39) return std::string(1, static_cast<char>('0' + vk - 0x30));
  if (vk >= 0x41 && vk <= 0x5A) return std::string(1, static_cast<char>('A' + vk - 0x41));
  if (vk >= 0x60 && vk <= 0x69) return std::string(1, static_cast<char>('0' + vk - 0x60));
  if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x6F);
  return {};
}

// Removes prefix from the front of text when it is there (letter case ignored).
bool TakeFront(std::string_view& text, std::string_view prefix) {
  if (text.size() < prefix.size() || !SameText(text.substr(0, prefix.size()), prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::string ShortCutToText(TShortCut ShortCut) {
  std::string name = KeyName(ShortCut & 0xFF);
  if (name.empty()) return {};
  std::string text;
  if (ShortCut & scShift) text += "Shift+";
  if (ShortCut & scCtrl) text += "Ctrl+";
  if (ShortCut & scAlt) text += "Alt+";
  return text + name;
}

TShortCut TextToShortCut(std::string_view Text) {
  TShortCut shift = 0;
  for (;;) {
    if (TakeFront(Text, "Shift+"))
      shift |= scShift;
    else if (TakeFront(Text, "^") || TakeFront(Text, "Ctrl+"))
      shift |= scCtrl;
    else if (TakeFront(Text, "Alt+"))
      shift |= scAlt;
    else
      break;
  }
  if (Text.empty()) return 0;
  for (unsigned vk = 0x08; vk <= 0xFF; ++vk)
    if (SameText(Text, KeyName(vk))) return static_cast<TShortCut>(vk | shift);
  return 0;
}

}  // namespace quorv
