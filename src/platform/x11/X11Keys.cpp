/*
 * Maps virtual-key codes to X keysyms by offset arithmetic for the contiguous ranges and by a
 * linear table search for the rest, and asks Xlib for a keysym's name.
 */
#include "platform/x11/X11Keys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quorv::x11 {
namespace {

struct KeyPair {
  int vk;
  unsigned long keysym;
};

// Keys outside the letter, digit, keypad-digit and function-key ranges.
constexpr KeyPair kKeys[] = {
    {0x08, XK_BackSpace},   {0x09, XK_Tab},         {0x0C, XK_Clear},
    {0x0D, XK_Return},      {0x13, XK_Pause},       {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},      {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},        {0x23, XK_End},         {0x24, XK_Home},
    {0x25, XK_Left},        {0x26, XK_Up},          {0x27, XK_Right},
    {0x28, XK_Down},        {0x29, XK_Select},      {0x2A, XK_Print},
    {0x2B, XK_Execute},     {0x2C, XK_Print},       {0x2D, XK_Insert},
    {0x2E, XK_Delete},      {0x2F, XK_Help},        {0x5D, XK_Menu},
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},      {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},    {0x91, XK_Scroll_Lock}, {0xBA, XK_semicolon},
    {0xBB, XK_equal},       {0xBC, XK_comma},       {0xBD, XK_minus},
    {0xBE, XK_period},      {0xBF, XK_slash},       {0xC0, XK_grave},
    {0xDB, XK_bracketleft}, {0xDC, XK_backslash},   {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
};

}  // namespace

unsigned long VkToKeySym(int vk) {
  // The X digit keysyms are contiguous too: 0x35 gives XK_0 + 5, which is XK_5.
  if (vk >= 0x30 && vk <= 0x39) return XK_0 + unsigned(vk - 0x30);
  // Letters give the lower-case keysym, the one the key carries without Shift.
  if (vk >= 0x41 && vk <= 0x5A) return XK_a + unsigned(vk - 0x41);
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + unsigned(vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + unsigned(vk - 0x70);
  // Two codes may share a keysym (0x2A and 0x2C both give XK_Print), so the table cannot be
  // inverted without a choice.
  for (const KeyPair& k : kKeys)
    if (k.vk == vk) return k.keysym;
  return 0;
}

// The string belongs to Xlib: callers must neither change nor free it.
const char* KeySymName(unsigned long keysym) { return XKeysymToString(keysym); }

}  // namespace quorv::x11
