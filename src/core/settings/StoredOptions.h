// The options the frame keeps between runs: read when the frame is created, written when
// it really closes (not when it only hides in the tray).
//
//   [Windows] Form.Flags ... Form.YSize   the frame's placement
//   [HotKey]  ActiveWin, Desktop           shortcut texts of hotkeys 0 and 1
//   [Option]  HotActiveWin, HotADesktop    hotkey 0 / 1 switched on ("1" / "0")
//             PictEditor                   path of the external image editor
//             UndoLevels                   steps each image window keeps to undo
//             UndoMemory                   megabytes all image windows' steps may keep
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/history/EditHistory.h"
#include "core/settings/Hkhotkey.h"
#include "core/settings/IniGT.h"

namespace quorv {

struct TStoredOptions {
  TWindowPlacement Placement;
  std::string HotKeyActiveWin = "Ctrl+F11";
  std::string HotKeyDesktop = "Ctrl+F12";
  bool HotActiveWin = false;  // check mark of MenuHotActiveWin
  bool HotDesktop = false;    // check mark of MenuHotDesktop
  std::string PictEditor;
  int UndoLevels = kDefaultUndoDepth;
  int UndoMemory = int(kDefaultHistoryBytes >> 20);
  friend bool operator==(const TStoredOptions&, const TStoredOptions&) = default;
};

// Reads the options in their fixed order; missing items take the defaults above, and the
// placement's missing items keep the values of current (the frame's placement now).
// UndoLevels and UndoMemory are brought into kUndoLevelsRange and kUndoMemoryRange.
constexpr std::pair<int, int> kUndoLevelsRange{1, 9999};
constexpr std::pair<int, int> kUndoMemoryRange{1, 1 << 20};
TStoredOptions ReadStoredOptions(const TIniGT& Ini, const TWindowPlacement& current);

// Writes the options in the same order.
void WriteStoredOptions(TIniGT& Ini, const TStoredOptions& Options);

// The stored restored rectangle made fit to apply on the screens of today, whose work
// areas are given (the primary display's first). It belongs to the area it overlaps most
// (the first when it overlaps none) and is made no larger than that area. It stays where
// it is while its top edge (where the title bar hangs) lies inside the area and at least
// kMinVisible pixels of its width and height (all of a smaller window) are on it;
// otherwise it is moved, as little as needed, wholly onto the area. nullopt for an empty
// rectangle (nothing to apply).
constexpr int kMinVisible = 100;
std::optional<TRect> PlacementOnScreen(const TRect& stored, const std::vector<TRect>& workAreas);

// Registers hotkey 0 (active window) and 1 (desktop) from the stored texts, whatever the
// check marks say; a text that is not understood gives shortcut 0, which the desktop refuses.
void RegisterStoredHotKeys(THookHotKey& HookHotKey, const TStoredOptions& Options);

}  // namespace quorv
