// DesktopServices: every window-system service that the capture, picker, hotkey and
// frame code use. The X11 implementation lives in x11/, the one for Wayland sessions
// (screen through the desktop's screenshot portal) in portal/; tests use a scripted fake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/desktop/GrabError.h"

namespace quorv {

// A top-level or child window of the desktop; 0 is "no window".
using WindowId = uint64_t;

struct TPoint {
  int x = 0, y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Screen rectangle; right and bottom are exclusive.
struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A shortcut value: a virtual-key code in the low byte plus modifier flags.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// Global hotkeys: Grab returns false when the key is refused (held by another client,
// or shortcut 0). Presses are reported through the handler with the id. The desktop
// grabs keys itself; a Wayland session may offer them through its portal instead.
class HotKeyServices {
 public:
  virtual ~HotKeyServices() = default;
  virtual bool GrabHotKey(int id, TShortCut key) = 0;
  virtual bool UngrabHotKey(int id) = 0;
  std::function<void(int id)> onHotKey;
};

class DesktopServices : public HotKeyServices {
 public:
  virtual ~DesktopServices() = default;

  // Waits until the window system has taken every request sent so far (for
  // example the frame's minimise), so that a wait afterwards sees its effect.
  virtual void Sync() {}

  // Window queries.
  virtual WindowId ForegroundWindow() = 0;
  // The next window below in stacking order, 0 at the bottom.
  virtual WindowId NextWindowBelow(WindowId w) = 0;
  // The managed top-level windows, topmost first (none where they cannot be found).
  virtual std::vector<WindowId> StackedWindows() { return {}; }
  virtual bool IsVisible(WindowId w) = 0;
  virtual bool IsMinimized(WindowId w) = 0;
  virtual bool IsMaximized(WindowId w) = 0;
  // Outer rectangle including the window manager's frame.
  virtual TRect WindowRect(WindowId w) = 0;
  // The visible frame without invisible borders or client-side shadows; nullopt
  // when the window has no frame information ("the call fails").
  virtual std::optional<TRect> FrameBounds(WindowId w) = 0;
  // Work area of the primary display (the display less panels and docks).
  virtual TRect WorkArea() = 0;
  // Work area of the display that holds the largest part of the window (the
  // primary display's when the window lies on none).
  virtual TRect WorkAreaOf(WindowId w) = 0;
  virtual WindowId DesktopWindow() = 0;
  // The primary display's rectangle (one monitor of a screen that may span several).
  virtual TRect DesktopRect() = 0;
  virtual int DisplayBitsPerPixel() = 0;

  // Copies the screen rectangle into a pfDevice bitmap of its size; parts off the
  // screen come back black. Throws TGrabError when the screen cannot be read.
  virtual TBitmap GrabScreen(const TRect& r) = 0;

  // False where other programs' windows cannot be found or read (a Wayland session):
  // the active or a picked window is then captured by GrabChosen, and the window
  // picker is not used.
  virtual bool FindsWindows() { return true; }
  // The window or area that the user chooses in the desktop's own chooser. Throws
  // TGrabError when there is no such chooser, the desktop refuses, or the user cancels.
  virtual TBitmap GrabChosen() {
    throw TGrabError("このデスクトップには、キャプチャする範囲を選ぶ画面がありません。");
  }

  // Pointer.
  virtual WindowId WindowFromPoint(TPoint p) = 0;
  virtual TPoint CursorPos() = 0;
  struct Buttons {
    bool left = false, right = false;
  };
  // The buttons held down now, or pressed since the previous call: a click however
  // short between two calls is not lost.
  virtual Buttons ButtonState() = 0;
  // Forgets the presses made so far, so that the next ButtonState reports only later ones.
  virtual void ForgetButtonPresses() {}

  // Placement and drawing.
  virtual void BringToFront(WindowId w) = 0;
  virtual void SetTopmost(WindowId w, bool on) = 0;
  // Inverts the pixels of rectangles drawn directly on the screen over all
  // windows, all in one change of the screen (where rectangles overlap, each
  // inverts the pixels once); inverting the same rectangles again restores the
  // screen.
  virtual void InvertRects(std::span<const TRect> rects) = 0;
};

}  // namespace quorv
