// A desktop that only knows hotkeys: it records grabs and refuses what a test says.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/desktop/DesktopServices.h"

namespace quorv::test {

class MiniDesktop : public DesktopServices {
 public:
  std::map<int, TShortCut> grabbed;   // id -> shortcut currently held
  std::set<TShortCut> heldElsewhere;  // combinations another program holds
  std::vector<std::string> calls;     // "grab 0 16506", "ungrab 1"

  bool GrabHotKey(int id, TShortCut key) override {
    calls.push_back("grab " + std::to_string(id) + " " + std::to_string(key));
    if (key == 0 || heldElsewhere.count(key) || grabbed.count(id)) return false;
    grabbed[id] = key;
    return true;
  }
  bool UngrabHotKey(int id) override {
    calls.push_back("ungrab " + std::to_string(id));
    return grabbed.erase(id) == 1;
  }
  // A press of a grabbed key, as the desktop reports it.
  void Press(int id) {
    if (onHotKey) onHotKey(id);
  }

  // The rest of the desktop is not part of these tests.
  WindowId ForegroundWindow() override { Unused(); }
  WindowId NextWindowBelow(WindowId) override { Unused(); }
  bool IsVisible(WindowId) override { Unused(); }
  bool IsMinimized(WindowId) override { Unused(); }
  bool IsMaximized(WindowId) override { Unused(); }
  TRect WindowRect(WindowId) override { Unused(); }
  std::optional<TRect> FrameBounds(WindowId) override { Unused(); }
  TRect WorkArea() override { Unused(); }
  TRect WorkAreaOf(WindowId) override { Unused(); }
  WindowId DesktopWindow() override { Unused(); }
  TRect DesktopRect() override { Unused(); }
  int DisplayBitsPerPixel() override { Unused(); }
  TBitmap GrabScreen(const TRect&) override { Unused(); }
  WindowId WindowFromPoint(TPoint) override { Unused(); }
  TPoint CursorPos() override { Unused(); }
  Buttons ButtonState() override { Unused(); }
  void BringToFront(WindowId) override { Unused(); }
  void SetTopmost(WindowId, bool) override { Unused(); }
  void InvertRects(std::span<const TRect>) override { Unused(); }

 private:
  [[noreturn]] static void Unused() { throw std::logic_error("desktop service not expected here"); }
};

}  // namespace quorv::test
