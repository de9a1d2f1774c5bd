// The options the frame keeps between runs: read when the frame is created, written when
// it really closes (not when it only hides in the tray).
//
//   [Windows] Form.Flags ... Form.YSize   the frame's placement
//   [HotKey]  ActiveWin, Desktop           shortcut texts of hotkeys 0 and 1
//   [Option]  HotActiveWin, HotADesktop    hotkey 0 / 1 switched on ("1" / "0")
//             PictEditor                   path of the external image editor
//             UndoLevels                   steps each image window keeps to undo
//             UndoMemory                   megabytes all image windows' steps may keep
//             CopyAfterCapture             a capture goes to the clipboard too ("1" / "0")
//             SaveAfterCapture             a capture is saved as a new file ("1" / "0")
//             AutoSaveFolder               the folder it is saved in (empty: the pictures folder)
//             AutoSavePattern              its file name (core/imagefiles/FileNamePattern.h)
//   [HotKey]  Region                       shortcut text of hotkey 2 (region capture)
//   [Option]  HotRegion                    hotkey 2 switched on ("1" / "0")
//             LastRegion.Left, .Top,       the last region confirmed on the overlay
//             .Width, .Height              (none while Width or Height is not above 0)
//             OcrLanguages                 text recognition's languages ("jpn+eng")
//             OcrDirection                 its writing direction (0 auto, 1 horizontal, 2 vertical)
//             OcrCopyText                  the text read goes to the clipboard at once ("1" / "0")
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/history/EditHistory.h"
#include "core/settings/Hkhotkey.h"
#include "core/settings/IniGT.h"

namespace quorv {

// What happens to every capture once its window is open; all off unless asked for.
struct TAfterCapture {
  bool Copy = false;                          // put on the clipboard as the copy command does
  bool Save = false;                          // saved as a new file
  std::string Folder;                         // where (empty: the user's pictures folder)
  std::string Pattern = "%Y%m%d_%H%M%S.png";  // the file's name
  friend bool operator==(const TAfterCapture&, const TAfterCapture&) = default;
};

// How text recognition reads and what it does with the text.
struct TOcrSettings {
  // Tesseract's language names joined with '+'; the first is the main one.
  std::string Languages = "jpn+eng";
  // The writing direction: automatic, horizontal or vertical, in this order.
  enum TDirection { Auto, Horizontal, Vertical };
  TDirection Direction = Auto;
  bool CopyText = false;  // copied to the clipboard as soon as it is read
  friend bool operator==(const TOcrSettings&, const TOcrSettings&) = default;
};

// A language list as TOcrSettings keeps it: one or more names of letters, digits and '_',
// joined with '+'. A stored list that is not one gives the default (names become
// file names of the engine's data).
bool OcrLanguagesAccepted(const std::string& languages);

struct TStoredOptions {
  TWindowPlacement Placement;
  std::string HotKeyActiveWin = "Ctrl+F11";
  std::string HotKeyDesktop = "Ctrl+F12";
  bool HotActiveWin = false;  // check mark of MenuHotActiveWin
  bool HotDesktop = false;    // check mark of MenuHotDesktop
  std::string PictEditor;
  int UndoLevels = kDefaultUndoDepth;
  int UndoMemory = int(kDefaultHistoryBytes >> 20);
  TAfterCapture AfterCapture;
  std::string HotKeyRegion = "Shift+Ctrl+F12";
  bool HotRegion = false;  // check mark of MenuHotRegion
  std::optional<TRect> LastRegion;
  TOcrSettings Ocr;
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

// Registers hotkey 0 (active window), 1 (desktop) and 2 (region) from the stored texts, whatever
// the check marks say; a text that is not understood gives shortcut 0, which the desktop refuses.
void RegisterStoredHotKeys(THookHotKey& HookHotKey, const TStoredOptions& Options);

}  // namespace quorv
