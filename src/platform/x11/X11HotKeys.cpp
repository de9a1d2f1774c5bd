#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/X11Internal.h"
#include "platform/x11/X11Keys.h"

namespace quorv::x11 {
namespace {

constexpr unsigned kModifierMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned ModifiersOf(TShortCut key) {
  return ((key & scShift) ? ShiftMask : 0u) | ((key & scCtrl) ? ControlMask : 0u) |
         ((key & scAlt) ? Mod1Mask : 0u);
}

// The modifier bit that a key is mapped to (Num Lock, Scroll Lock), 0 if none.
unsigned ModifierBitOf(Display* dpy, const XModifierKeymap* map, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  if (code == 0) return 0;
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[mod * map->max_keypermod + k] == code) return 1u << mod;
  return 0;
}

}  // namespace

HotKeys::~HotKeys() {
  for (const Grabbed& g : grabbed_) Release(g);
}

// Every combination of Caps Lock, Num Lock and Scroll Lock, so that a hotkey
// works whichever lock is on.
std::vector<unsigned> HotKeys::LockVariants() const {
  std::vector<unsigned> locks{LockMask};
  if (XModifierKeymap* map = XGetModifierMapping(tree_.dpy())) {
    for (KeySym sym : {KeySym(XK_Num_Lock), KeySym(XK_Scroll_Lock)}) {
      const unsigned bit = ModifierBitOf(tree_.dpy(), map, sym);
      if (bit != 0 && (bit & kModifierMask) == 0 &&
          std::find(locks.begin(), locks.end(), bit) == locks.end())
        locks.push_back(bit);
    }
    XFreeModifiermap(map);
  }
  std::vector<unsigned> variants;
  for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
    unsigned mask = 0;
    for (size_t i = 0; i < locks.size(); ++i)
      if (subset & (1u << i)) mask |= locks[i];
    variants.push_back(mask);
  }
  return variants;
}

bool HotKeys::Grab(int id, TShortCut key) {
  Ungrab(id);
  const unsigned long sym = VkToKeySym(key & 0xFF);
  if (sym == 0) return false;
  const KeyCode code = XKeysymToKeycode(tree_.dpy(), sym);
  if (code == 0) return false;
  XFlush(tree_.dpy());

  Grabbed g{id, code, ModifiersOf(key), {}};
  std::vector<std::pair<unsigned, xcb_void_cookie_t>> requests;
  for (unsigned lock : LockVariants()) {
    const unsigned mask = g.modifiers | lock;
    requests.push_back(
        {mask, xcb_grab_key_checked(conn_, 1, xcb_window_t(tree_.root()), uint16_t(mask), code,
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
  }
  bool refused = false;
  for (const auto& [mask, cookie] : requests) {
    if (xcb_generic_error_t* error = xcb_request_check(conn_, cookie)) {
      refused = true;  // BadAccess: another client holds this combination
      std::free(error);
    } else {
      g.masks.push_back(mask);
    }
  }
  if (refused) {
    Release(g);
    return false;
  }
  grabbed_.push_back(g);
  return true;
}

// Gives the grabs back and waits until the server has done so, so that the key
// is free for other clients when this returns.
void HotKeys::Release(const Grabbed& g) {
  for (unsigned mask : g.masks)
    xcb_ungrab_key(conn_, xcb_keycode_t(g.keycode), xcb_window_t(tree_.root()), uint16_t(mask));
  XSync(tree_.dpy(), False);
}

bool HotKeys::Ungrab(int id) {
  const auto it =
      std::find_if(grabbed_.begin(), grabbed_.end(), [&](const Grabbed& g) { return g.id == id; });
  if (it == grabbed_.end()) return false;
  Release(*it);
  grabbed_.erase(it);
  return true;
}

int HotKeys::Match(unsigned keycode, unsigned state) const {
  for (const Grabbed& g : grabbed_)
    if (g.keycode == keycode && (state & kModifierMask) == g.modifiers) return g.id;
  return -1;
}

}  // namespace quorv::x11
