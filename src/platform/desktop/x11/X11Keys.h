// Virtual-key codes of shortcut values (F11 = 0x7A, 'A' = 0x41, ...) mapped to
// X keysyms for grabbing hotkeys.
#pragma once

namespace quorv::x11 {

// The keysym of a virtual-key code; 0 (NoSymbol) for codes without one.
unsigned long VkToKeySym(int vk);

}  // namespace quorv::x11
