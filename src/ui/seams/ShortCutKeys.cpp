/*
 * Translates shortcuts between a packed value, with the virtual-key code in its low byte, and Qt's
 * key codes. Both directions handle digits, letters and function keys by arithmetic and look the
 * rest up in one shared table, with 0 for a key that has no counterpart.
 */
#include "ui/seams/ShortCutKeys.h"

#include <array>
#include <utility>

namespace {

// Virtual-key codes that have no regular run in Qt's key numbering.
constexpr std::array<std::pair<int, int>, 15> kNamedKeys{{
    {0x08, Qt::Key_Backspace},
    {0x09, Qt::Key_Tab},
    {0x0D, Qt::Key_Return},
    {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},
    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},
    {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},
}};

int QtKeyOf(int vk) {
  if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return vk;  // same codes
  // Keypad digits become plain ones: 0x65 gives Key_5, and the way back gives 0x35.
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  for (const auto& [code, key] : kNamedKeys)
    if (code == vk) return key;
  return 0;
}

int VirtualKeyOf(int key) {
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  // Both Enter keys share 0x0D, but the table lists only Key_Return.
  if (key == Qt::Key_Enter) return 0x0D;
  for (const auto& [code, qtKey] : kNamedKeys)
    if (qtKey == key) return code;
  return 0;
}

}  // namespace

QKeySequence ShortCutToKeySequence(quorv::TShortCut shortCut) {
  const int key = QtKeyOf(shortCut & 0xFF);
  // Leaving here drops the modifiers too, so a sequence never consists of modifiers alone.
  if (key == 0) return {};
  int mods = 0;
  if (shortCut & quorv::scShift) mods |= Qt::SHIFT;
  if (shortCut & quorv::scCtrl) mods |= Qt::CTRL;
  if (shortCut & quorv::scAlt) mods |= Qt::ALT;
  return QKeySequence(key | mods);
}

quorv::TShortCut KeyToShortCut(int qtKey, Qt::KeyboardModifiers modifiers) {
  const int vk = VirtualKeyOf(qtKey);
  if (vk == 0) return 0;
  quorv::TShortCut s = quorv::TShortCut(vk);
  if (modifiers & Qt::ShiftModifier) s |= quorv::scShift;
  if (modifiers & Qt::ControlModifier) s |= quorv::scCtrl;
  if (modifiers & Qt::AltModifier) s |= quorv::scAlt;
  return s;
}
