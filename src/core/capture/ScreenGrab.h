// TScreenGrab: copies the whole desktop or the active window into a new bitmap,
// and the rectangle rule of the picked-window capture.
#pragma once

#include <optional>

#include "core/desktop/DesktopServices.h"

namespace quorv {

class TScreenGrab {
 public:
  explicit TScreenGrab(DesktopServices& desktop) : desktop_(desktop) {}

  // True: Capture grabs the active window; False: the whole desktop.
  bool ActiveWindow() const { return FActiveWindow; }
  void SetActiveWindow(bool value) { FActiveWindow = value; }

  // The grab of the desktop or of the active window; an empty (0 x 0) bitmap when
  // no window qualifies. Where the desktop finds no windows (FindsWindows false), the
  // active window's grab is the window or area the user chooses (GrabChosen).
  TBitmap Capture();
  // The grab of the primary display's work area.
  TBitmap CaptureB();

 private:
  // w itself or the first window below it that is visible and not minimised; 0
  // when the stacking order runs out.
  WindowId FirstShownFrom(WindowId w);

  DesktopServices& desktop_;
  bool FActiveWindow = false;
};

// The screen rectangle of a window as a capture sees it: its frame bounds, or its
// window rectangle when the window has no frame information.
TRect VisibleFrame(DesktopServices& desktop, WindowId w);

// The grab behind the picked-window capture: its display's work area for a maximised window,
// else the window's visible frame. nullopt for window 0 (nothing to open).
std::optional<TBitmap> CaptureWindowBitmap(DesktopServices& desktop, WindowId wnd);

}  // namespace quorv
