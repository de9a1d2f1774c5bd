/*
 * Turns a capture target into a screen rectangle and has the desktop services grab the pixels
 * there. Capture takes the desktop or the foreground window according to FActiveWindow, while
 * CaptureWindowBitmap takes a window named by its caller. Both use the work area for a maximized
 * window and VisibleFrame for another.
 */
#include "capture/ScreenGrab.h"

namespace quorv {

TRect VisibleFrame(DesktopServices& desktop, WindowId w) {
  if (const std::optional<TRect> bounds = desktop.FrameBounds(w)) return *bounds;
  return desktop.WindowRect(w);
}

WindowId TScreenGrab::FirstShownFrom(WindowId w) {
  // A zero id ends the walk, so when nothing below is shown Capture returns an empty bitmap.
  while (w != 0 && (!desktop_.IsVisible(w) || desktop_.IsMinimized(w)))
    w = desktop_.NextWindowBelow(w);
  return w;
}

TBitmap TScreenGrab::Capture() {
  if (!FActiveWindow) {
    if (desktop_.DesktopWindow() == 0) return TBitmap();
    return desktop_.GrabScreen(desktop_.DesktopRect());
  }
  const WindowId foreground = desktop_.ForegroundWindow();
  if (foreground != 0 && desktop_.IsMaximized(foreground)) return CaptureB();
  const WindowId w = FirstShownFrom(foreground);
  if (w == 0) return TBitmap();
  return desktop_.GrabScreen(VisibleFrame(desktop_, w));
}

TBitmap TScreenGrab::CaptureB() {
  if (desktop_.DesktopWindow() == 0) return TBitmap();
  return desktop_.GrabScreen(desktop_.WorkArea());
}

std::optional<TBitmap> CaptureWindowBitmap(DesktopServices& desktop, WindowId wnd) {
  if (wnd == 0) return std::nullopt;
  const TRect r = desktop.IsMaximized(wnd) ? desktop.WorkArea() : VisibleFrame(desktop, wnd);
  return desktop.GrabScreen(r);
}

}  // namespace quorv
