/*
 * Tests global hotkeys as real X key grabs: desk registers combinations under an id, xdotool
 * presses them, and fc, acting as another client, grabs the same key on the root window to show
 * whether it is free or taken.
 */
#include <X11/keysym.h>

#include "X11Fixture.h"

namespace quorv::test {
namespace {

constexpr TShortCut kCtrlF12 = scCtrl | 0x7B;

TEST_F(X11Test, HotKeyPressesAreReportedWhateverTheLocks) {
  std::vector<int> presses;
  desk.onHotKey = [&](int id) { presses.push_back(id); };
  ASSERT_TRUE(desk.GrabHotKey(1, kCtrlF12));

  ASSERT_EQ(RunProgram("xdotool", {"key", "ctrl+F12"}), 0);
  ASSERT_TRUE(WaitFor([&] { return presses.size() == 1; }));
  // X matches a grab's modifiers exactly, so Ctrl+F12 with Caps Lock on needs a grab of its own;
  // the second Caps_Lock switches the lock off again.
  ASSERT_EQ(RunProgram("xdotool", {"key", "Caps_Lock", "ctrl+F12", "Caps_Lock"}), 0);
  ASSERT_TRUE(WaitFor([&] { return presses.size() == 2; }));
  EXPECT_EQ(presses, (std::vector<int>{1, 1}));

  // Released on ungrab: another client can take the combination.
  EXPECT_TRUE(desk.UngrabHotKey(1));
  EXPECT_FALSE(desk.UngrabHotKey(1));
  // XGrabKey reports no status; a combination still held elsewhere would surface only as a
  // BadAccess error.
  XGrabKey(fc.dpy(), XKeysymToKeycode(fc.dpy(), XK_F12), ControlMask, fc.root(), 1, GrabModeAsync,
           GrabModeAsync);
  EXPECT_TRUE(fc.TakeErrors().empty());
}

TEST_F(X11Test, HotKeyHeldByAnotherClientIsRefusedAndNothingKept) {
  const unsigned code = XKeysymToKeycode(fc.dpy(), XK_F12);
  XGrabKey(fc.dpy(), int(code), ControlMask, fc.root(), 1, GrabModeAsync, GrabModeAsync);
  ASSERT_TRUE(fc.TakeErrors().empty());

  EXPECT_FALSE(desk.GrabHotKey(2, kCtrlF12));
  EXPECT_FALSE(desk.UngrabHotKey(2));
  // The lock variants that were taken before the refusal were given back.
  XGrabKey(fc.dpy(), int(code), ControlMask | LockMask, fc.root(), 1, GrabModeAsync, GrabModeAsync);
  EXPECT_TRUE(fc.TakeErrors().empty());

  EXPECT_FALSE(desk.GrabHotKey(3, 0));
  // fc still holds Ctrl+F12, but the added Shift makes this a different combination, so it can be
  // granted.
  EXPECT_TRUE(desk.GrabHotKey(4, scCtrl | scShift | 0x7B));
}

}  // namespace
}  // namespace quorv::test
