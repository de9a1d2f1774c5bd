// Virtual-key codes of shortcut values (F11 = 0x7A, 'A' = 0x41, ...) mapped to
// X keysyms for grabbing hotkeys.
#pragma once

namespace quorv::x11 {

// The keysym of a virtual-key code; 0 (NoSymbol) for codes without one.
unsigned long VkToKeySym(int vk);
// The keysym's name ("F12", "a", "Print"), as key names are written in shortcut texts
// of the desktop; null for a keysym without one.
const char* KeySymName(unsigned long keysym);

}  // namespace quorv::x11
