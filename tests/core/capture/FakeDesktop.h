// A scripted desktop for unit tests: windows in stacking order (top first) with
// states, rectangles and frame bounds, a screen bitmap that grabs copy from and
// InvertRects inverts, a pointer script consumed one entry per CursorPos call, and
// a log of every placement and drawing call.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bitmap/Canvas.h"
#include "core/desktop/DesktopGeometry.h"
#include "core/desktop/DesktopServices.h"

namespace quorv::test {

// The state setters return the window itself, so a test can chain them on the temporary it hands
// to Add. Without them a window is visible, neither minimised nor maximised, and has no frame
// bounds.
struct FakeWindow {
  FakeWindow(WindowId i, TRect r) : id(i), rect(r) {}
  FakeWindow& Frame(TRect f) {
    frame = f;
    return *this;
  }
  FakeWindow& Hidden() {
    visible = false;
    return *this;
  }
  FakeWindow& Minimized() {
    minimized = true;
    return *this;
  }
  FakeWindow& Maximized() {
    maximized = true;
    return *this;
  }

  // 0 stands for no window in the answers of FakeDesktop, so real entries need another id.
  WindowId id = 0;
  TRect rect;
  std::optional<TRect> frame;  // nullopt: FrameBounds fails
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  // Only recorded by SetTopmost; the stacking order does not follow it.
  bool topmost = false;
};

// One reading of the pointer: where it is and which buttons are held at that moment.
struct FakePointer {
  TPoint pos;
  bool left = false;
  bool right = false;
};

// Queries answer from the public fields, which a test may set or change between calls.
// BringToFront, SetTopmost and InvertRects change these fields as well as log, so later queries
// and grabs see their effect.
class FakeDesktop : public DesktopServices {
 public:
  // WindowRect checks for this id before it searches the list, so a fake window should not use 1.
  static constexpr WindowId kDesktop = 1;

  // The screen shows the primary display at (0, 0); each pixel gets a distinct
  // colour so that a wrong offset shows.
  explicit FakeDesktop(int width = 64, int height = 48)
      : desktopRect{0, 0, width, height},
        workArea{0, 0, width, height},
        screen(width, height, TPixelFormat::pfDevice) {
    // The casts wrap at 256, so colours stay distinct only up to 256 x 256 pixels. The constant
    // blue keeps each of them apart from pure black and pure white.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        screen.SetValue(x, y, MakeColor(uint8_t(x), uint8_t(y), 0x80));
  }

  std::vector<FakeWindow> windows;  // top first
  WindowId foreground = 0;
  bool findsWindows = true;
  WindowId desktop = kDesktop;
  TRect desktopRect;
  TRect workArea;
  std::map<WindowId, TRect> monitorWorkArea;
  TBitmap screen;
  FakePointer pointer;
  std::deque<FakePointer> script;
  std::vector<std::string> log;
  std::vector<TRect> grabs;

  // Appends below the windows added before. The reference holds only until the next Add, which may
  // move the vector's elements.
  FakeWindow& Add(FakeWindow w) {
    windows.push_back(w);
    return windows.back();
  }
  // Throws for an unknown id, so a mistaken id fails the test and does not pass as a default
  // answer.
  FakeWindow& Win(WindowId id) {
    for (FakeWindow& w : windows)
      if (w.id == id) return w;
    throw std::logic_error("no fake window " + std::to_string(id));
  }

  WindowId ForegroundWindow() override { return foreground; }
  WindowId NextWindowBelow(WindowId w) override {
    // Stops one short of the end, so the lowest window gives 0, as does an unknown id. Comparing i
    // + 1 also keeps an empty list from wrapping size() - 1.
    for (size_t i = 0; i + 1 < windows.size(); ++i)
      if (windows[i].id == w) return windows[i + 1].id;
    return 0;
  }
  bool FindsWindows() override { return findsWindows; }
  std::vector<WindowId> StackedWindows() override {
    std::vector<WindowId> ids;
    for (const FakeWindow& w : windows) ids.push_back(w.id);
    return ids;
  }
  bool IsVisible(WindowId w) override { return Win(w).visible; }
  bool IsMinimized(WindowId w) override { return Win(w).minimized; }
  // The desktop is not in the list and Win would throw for it, hence the check first.
  bool IsMaximized(WindowId w) override { return w != desktop && Win(w).maximized; }
  TRect WindowRect(WindowId w) override { return w == desktop ? desktopRect : Win(w).rect; }
  std::optional<TRect> FrameBounds(WindowId w) override { return Win(w).frame; }
  TRect WorkArea() override { return workArea; }
  // A window's own monitor's work area where one is set, else the primary's.
  TRect WorkAreaOf(WindowId w) override {
    const auto it = monitorWorkArea.find(w);
    return it != monitorWorkArea.end() ? it->second : workArea;
  }
  WindowId DesktopWindow() override { return desktop; }
  TRect DesktopRect() override { return desktopRect; }
  int DisplayBitsPerPixel() override { return 32; }

  TBitmap GrabScreen(const TRect& r) override {
    grabs.push_back(r);
    TBitmap b = BlackGrabBitmap(r);
    // Only the part on the screen is copied, to its own place in the result: with r.left at -10 it
    // starts at column 10.
    const TRect on = IntersectRect(r, desktopRect);
    if (!IsRectEmpty(on))
      BitBlt(b, on.left - r.left, on.top - r.top, on.Width(), on.Height(), screen, on.left, on.top);
    return b;
  }

  WindowId WindowFromPoint(TPoint p) override {
    // The list runs from the top, so the first hit is the uppermost window. Right and bottom edges
    // lie outside, and rect decides, not frame.
    for (const FakeWindow& w : windows)
      if (w.visible && !w.minimized && p.x >= w.rect.left && p.x < w.rect.right &&
          p.y >= w.rect.top && p.y < w.rect.bottom)
        return w.id;
    return 0;
  }
  TPoint CursorPos() override {
    // Each call takes one entry, buttons included, so ButtonState reports those of the latest
    // CursorPos. Once the script is used up, the last reading stays.
    if (!script.empty()) {
      pointer = script.front();
      script.pop_front();
    }
    return pointer.pos;
  }
  // Presses between two readings, as the desktop reports them.
  bool leftClicked = false, rightClicked = false;
  Buttons ButtonState() override {
    // A click between two readings counts as pressed once, even if the button is up again, and is
    // then forgotten; a held button is reported each time.
    const Buttons b{pointer.left || leftClicked, pointer.right || rightClicked};
    ForgetButtonPresses();
    return b;
  }
  void ForgetButtonPresses() override { leftClicked = rightClicked = false; }

  void BringToFront(WindowId w) override {
    log.push_back("front " + std::to_string(w));
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const FakeWindow& x) { return x.id == w; });
    // The call is logged even for an unknown window, but order and foreground then stay as they
    // are.
    if (it == windows.end()) return;
    // Moves the window to the top and the ones above it down by one: A, B, C with C raised becomes
    // C, A, B.
    std::rotate(windows.begin(), it, it + 1);
    foreground = w;
  }
  void SetTopmost(WindowId w, bool on) override {
    log.push_back(std::string(on ? "topmost " : "normal ") + std::to_string(w));
    // 0 is only logged, as Win would throw for it.
    if (w != 0) Win(w).topmost = on;
  }
  void InvertRects(std::span<const TRect> rects) override {
    for (const TRect& r : rects) {
      // Logs the rectangle as it was passed, before it is clipped to the screen.
      log.push_back("invert " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                    std::to_string(r.right) + "," + std::to_string(r.bottom));
      const TRect on = IntersectRect(r, desktopRect);
      // Flips the 24 colour bits, 0x000080 becoming 0xFFFF7F, so inverting the same rectangle
      // again brings the colours back.
      for (int y = on.top; y < on.bottom; ++y)
        for (int x = on.left; x < on.right; ++x)
          screen.SetValue(x, y, ~screen.GetValue(x, y) & 0xFFFFFF);
    }
  }

  // Hotkey calls are recorded ("grab <id> <shortcut>", "ungrab <id>") and refused.
  std::vector<std::string> hotKeyCalls;
  bool GrabHotKey(int id, TShortCut key) override {
    hotKeyCalls.push_back("grab " + std::to_string(id) + " " + std::to_string(key));
    return false;
  }
  bool UngrabHotKey(int id) override {
    hotKeyCalls.push_back("ungrab " + std::to_string(id));
    return false;
  }
};

}  // namespace quorv::test
