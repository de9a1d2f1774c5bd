// DesktopServices on X11 with EWMH window-manager hints, on the display connection
// of the running QGuiApplication (xcb platform). Hotkey presses arrive through a
// native event filter and are reported through onHotKey, queued on the UI thread.
#pragma once

#include <memory>

#include "core/desktop/DesktopServices.h"

struct _XDisplay;

namespace quorv {

class X11Desktop : public DesktopServices {
 public:
  // Throws std::runtime_error when the application does not run on X11.
  X11Desktop();
  // On a display connection of the caller's, which outlives it, without Qt: for a program
  // that only reads the screen and its windows (no hotkey presses are reported).
  explicit X11Desktop(_XDisplay* display);
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  void Sync() override;
  WindowId ForegroundWindow() override;
  WindowId NextWindowBelow(WindowId w) override;
  std::vector<WindowId> StackedWindows() override;
  bool IsVisible(WindowId w) override;
  bool IsMinimized(WindowId w) override;
  bool IsMaximized(WindowId w) override;
  TRect WindowRect(WindowId w) override;
  std::optional<TRect> FrameBounds(WindowId w) override;
  TRect WorkArea() override;
  TRect WorkAreaOf(WindowId w) override;
  WindowId DesktopWindow() override;
  TRect DesktopRect() override;
  int DisplayBitsPerPixel() override;
  TBitmap GrabScreen(const TRect& r) override;
  WindowId WindowFromPoint(TPoint p) override;
  TPoint CursorPos() override;
  Buttons ButtonState() override;
  void ForgetButtonPresses() override;
  void BringToFront(WindowId w) override;
  void SetTopmost(WindowId w, bool on) override;
  void InvertRects(std::span<const TRect> rects) override;
  bool GrabHotKey(int id, TShortCut key) override;
  bool UngrabHotKey(int id) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace quorv
