/*
 * Checks the two converters between shortcut text and TShortCut, a key code combined with modifier
 * flags by OR. One table is run in both directions, a second only from text to value because its
 * spellings are not the ones the converter writes. The remaining tests go through the key codes in
 * loops, against a list of names kept here, to cover named keys, nameless keys and the keypad
 * digits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/ShortCutText.h"

namespace quorv {
namespace {

// The text must be in the form ShortCutToText writes, with modifiers in the order Shift, Ctrl,
// Alt, since the row is also compared in that direction.
struct TextCase {
  std::string text;
  TShortCut value;
};

class ShortCutTexts : public testing::TestWithParam<TextCase> {};

TEST_P(ShortCutTexts, TextAndValueConvertBothWays) {
  EXPECT_EQ(TextToShortCut(GetParam().text), GetParam().value);
  EXPECT_EQ(ShortCutToText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ShortCutTexts,
    testing::Values(TextCase{"Ctrl+F11", scCtrl | 0x7A}, TextCase{"Ctrl+F12", scCtrl | 0x7B},
                    TextCase{"Shift+Ctrl+A", scShift | scCtrl | 0x41},
                    TextCase{"Shift+Ctrl+Alt+Z", scShift | scCtrl | scAlt | 0x5A},
                    TextCase{"Alt+PgDn", scAlt | 0x22}, TextCase{"F1", 0x70}, TextCase{"F24", 0x87},
                    TextCase{"Ctrl+0", scCtrl | 0x30}, TextCase{"9", 0x39}, TextCase{"BkSp", 0x08},
                    TextCase{"Tab", 0x09}, TextCase{"Enter", 0x0D}, TextCase{"Esc", 0x1B},
                    TextCase{"Space", 0x20}, TextCase{"PgUp", 0x21}, TextCase{"End", 0x23},
                    TextCase{"Home", 0x24}, TextCase{"Left", 0x25}, TextCase{"Up", 0x26},
                    TextCase{"Right", 0x27}, TextCase{"Down", 0x28}, TextCase{"Ins", 0x2D},
                    TextCase{"Shift+Del", scShift | 0x2E}));

// A value of 0 means that the text is rejected as a whole; modifiers that were read before the bad
// part are not kept.
struct ParseCase {
  std::string text;
  TShortCut value;
};

class ParseShortCut : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseShortCut, ReadsAnyOrderAndCaseAndRejectsTheRest) {
  EXPECT_EQ(TextToShortCut(GetParam().text), GetParam().value) << GetParam().text;
}

// A caret stands for Ctrl, and a modifier given twice counts once. A modifier without a key gives
// 0, as do F0 and F25 on either side of the range, and blanks at the ends are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseShortCut,
    testing::Values(ParseCase{"ctrl+f11", scCtrl | 0x7A},
                    ParseCase{"CTRL+SHIFT+a", scShift | scCtrl | 0x41},
                    ParseCase{"Alt+Ctrl+Shift+pgup", scShift | scCtrl | scAlt | 0x21},
                    ParseCase{"^A", scCtrl | 0x41}, ParseCase{"Ctrl+Ctrl+B", scCtrl | 0x42},
                    ParseCase{"", 0}, ParseCase{"Ctrl+", 0}, ParseCase{"Shift+Alt+", 0},
                    ParseCase{"F25", 0}, ParseCase{"F0", 0}, ParseCase{"Ctrl+Foo", 0},
                    ParseCase{" Ctrl+F11", 0}, ParseCase{"Ctrl+F11 ", 0}, ParseCase{"Ctrl-F11", 0},
                    ParseCase{"Control+F11", 0}, ParseCase{"Ctrl+AB", 0}));

// Names written out independently of the converter, one per key that has a name.
std::vector<std::pair<unsigned, std::string>> NamedKeys() {
  std::vector<std::pair<unsigned, std::string>> keys = {
      {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
      {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
      {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"}};
  // Digits and capital letters have their ASCII codes as key codes, so the character serves as
  // both code and name.
  for (char c = '0'; c <= '9'; ++c) keys.push_back({static_cast<unsigned>(c), std::string(1, c)});
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back({static_cast<unsigned>(c), std::string(1, c)});
  // F1 is 0x70, so n = 1 gives 0x6F + 1 and n = 24 gives 0x87.
  for (unsigned n = 1; n <= 24; ++n) keys.push_back({0x6F + n, "F" + std::to_string(n)});
  return keys;
}

TEST(ShortCutText, EveryNamedKeyWithEveryModifierSetRoundTrips) {
  const std::vector<std::pair<TShortCut, std::string>> mods = {
      {0, ""},
      {scShift, "Shift+"},
      {scCtrl, "Ctrl+"},
      {scAlt, "Alt+"},
      {scShift | scCtrl, "Shift+Ctrl+"},
      {scShift | scAlt, "Shift+Alt+"},
      {scCtrl | scAlt, "Ctrl+Alt+"},
      {scShift | scCtrl | scAlt, "Shift+Ctrl+Alt+"}};
  // The 75 named keys with 8 modifier sets make 600 shortcuts, each checked in both directions.
  for (const auto& [vk, name] : NamedKeys())
    for (const auto& [mod, prefix] : mods) {
      TShortCut sc = static_cast<TShortCut>(vk | mod);
      EXPECT_EQ(ShortCutToText(sc), prefix + name);
      EXPECT_EQ(TextToShortCut(prefix + name), sc) << prefix + name;
    }
}

TEST(ShortCutText, KeysWithoutANameHaveNoText) {
  auto named = NamedKeys();
  for (unsigned vk = 0; vk <= 0xFF; ++vk) {
    bool hasName = false;
    for (const auto& k : named) hasName = hasName || k.first == vk;
    bool keypadDigit = vk >= 0x60 && vk <= 0x69;
    if (!hasName && !keypadDigit) {
      // Ctrl is set to show that a nameless key gives no text at all, rather than a bare "Ctrl+".
      EXPECT_EQ(ShortCutToText(static_cast<TShortCut>(vk | scCtrl)), "") << vk;
    }
  }
}

// This trip does not return to its start: Ctrl with keypad 5 (0x65) is written "Ctrl+5" and read
// as Ctrl with 0x35. A keypad shortcut kept as text therefore comes back as the one on the digit
// row.
TEST(ShortCutText, KeypadDigitsReadBackAsTheDigitKeys) {
  for (unsigned n = 0; n <= 9; ++n) {
    TShortCut keypad = static_cast<TShortCut>(scCtrl | (0x60 + n));
    EXPECT_EQ(ShortCutToText(keypad), "Ctrl+" + std::to_string(n));
    EXPECT_EQ(TextToShortCut(ShortCutToText(keypad)), scCtrl | (0x30 + n));
  }
}

}  // namespace
}  // namespace quorv
