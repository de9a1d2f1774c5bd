#include "core/capture/ScreenGrab.h"

namespace quorv {

TRect VisibleFrame(DesktopServices& desktop, WindowId w) {
  if (const std::optional<TRect> bounds = desktop.FrameBounds(w)) return *bounds;
  return desktop.WindowRect(w);
}

WindowId TScreenGrab::FirstShownFrom(WindowId w) {
  while (w != 0 && (!desktop_.IsVisible(w) || desktop_.IsMinimized(w)))
    w = desktop_.NextWindowBelow(w);
  return w;
}

TBitmap TScreenGrab::Capture() {
  if (!FActiveWindow) {
    if (desktop_.DesktopWindow() == 0) return TBitmap();
    return desktop_.GrabScreen(desktop_.DesktopRect());
  }
  // Where windows cannot be found, the user chooses the window in the desktop's chooser.
  if (!desktop_.FindsWindows()) return desktop_.GrabChosen();
  const WindowId foreground = desktop_.ForegroundWindow();
  // A maximised window reaches past its display's edges: its display's work area
  // is what it shows (the primary display's, on a single display, as CaptureB).
  if (foreground != 0 && desktop_.IsMaximized(foreground))
    return desktop_.GrabScreen(desktop_.WorkAreaOf(foreground));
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
  const TRect r = desktop.IsMaximized(wnd) ? desktop.WorkAreaOf(wnd) : VisibleFrame(desktop, wnd);
  return desktop.GrabScreen(r);
}

}  // namespace quorv
