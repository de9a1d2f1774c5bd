/*
 * Loads the program's options from the INI file, saves them, and turns the stored values into a
 * usable window rectangle and hot keys. Reading starts from the defaults in TStoredOptions and
 * replaces a field only with what the file holds, after limiting or checking numbers and the
 * language list. Writing uses the same sections and keys, so the two functions have to change
 * together. Placement and hot key texts are loaded as they stand; PlacementOnScreen and
 * RegisterStoredHotKeys interpret them later.
 */
#include "core/settings/StoredOptions.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

#include "core/settings/ShortCutText.h"

namespace quorv {

namespace {

// Edges in 64 bits: stored numbers are any 32-bit integers, and their differences are not.
struct TEdges {
  int64_t left, top, right, bottom;
  explicit TEdges(const TRect& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}
  int64_t Width() const { return right - left; }
  int64_t Height() const { return bottom - top; }
};

// Both extents are tested before multiplying: for rectangles apart in both directions, say w = -10
// and h = -20, the bare product would be a positive 200.
int64_t Overlap(const TEdges& a, const TEdges& b) {
  const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// Accepts names of letters, digits and underscores joined by single plus signs: "jpn+eng" passes,
// while "+eng", "jpn++eng", "jpn+" and empty text fail.
bool OcrLanguagesAccepted(const std::string& languages) {
  bool nameStarted = false;
  for (const char c : languages) {
    if (c == '+') {
      if (!nameStarted) return false;
      // The next name has yet to begin, so a second plus sign or the end of the text here is
      // refused.
      nameStarted = false;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      nameStarted = true;
    } else {
      return false;
    }
  }
  return nameStarted;
}

// Each field serves as the default of its own read, so a missing key leaves it unchanged; for the
// placement that default is current.
TStoredOptions ReadStoredOptions(const TIniGT& Ini, const TWindowPlacement& current) {
  TStoredOptions o;
  o.Placement = current;
  Ini.ReadWin("Windows", "Form", o.Placement);
  o.HotKeyActiveWin = Ini.ReadStr("HotKey", "ActiveWin", o.HotKeyActiveWin);
  o.HotKeyDesktop = Ini.ReadStr("HotKey", "Desktop", o.HotKeyDesktop);
  o.HotActiveWin = Ini.ReadBool("Option", "HotActiveWin", o.HotActiveWin);
  // The key is spelled differently from the field; WriteStoredOptions uses the same spelling, and
  // changing it would orphan values already stored.
  o.HotDesktop = Ini.ReadBool("Option", "HotADesktop", o.HotDesktop);
  o.PictEditor = Ini.ReadStr("Option", "PictEditor", o.PictEditor);
  o.UndoLevels = std::clamp(Ini.ReadInt("Option", "UndoLevels", o.UndoLevels),
                            kUndoLevelsRange.first, kUndoLevelsRange.second);
  o.UndoMemory = std::clamp(Ini.ReadInt("Option", "UndoMemory", o.UndoMemory),
                            kUndoMemoryRange.first, kUndoMemoryRange.second);
  TAfterCapture& after = o.AfterCapture;
  after.Copy = Ini.ReadBool("Option", "CopyAfterCapture", after.Copy);
  after.Save = Ini.ReadBool("Option", "SaveAfterCapture", after.Save);
  after.Folder = Ini.ReadStr("Option", "AutoSaveFolder", after.Folder);
  after.Pattern = Ini.ReadStr("Option", "AutoSavePattern", after.Pattern);
  o.HotKeyRegion = Ini.ReadStr("HotKey", "Region", o.HotKeyRegion);
  o.HotRegion = Ini.ReadBool("Option", "HotRegion", o.HotRegion);
  const TRect region{Ini.ReadInt("Option", "LastRegion.Left", 0),
                     Ini.ReadInt("Option", "LastRegion.Top", 0), 0, 0};
  // A missing size reads as 0 and so yields no region. The test below subtracts to avoid overflow:
  // left 2147483600 with width 100 exceeds INT_MAX - 100 and is dropped.
  const int width = Ini.ReadInt("Option", "LastRegion.Width", 0),
            height = Ini.ReadInt("Option", "LastRegion.Height", 0);
  // Stored numbers are any integers: a region whose far edges would not fit is none.
  if (width > 0 && height > 0 && region.left <= INT_MAX - width && region.top <= INT_MAX - height)
    o.LastRegion = TRect{region.left, region.top, region.left + width, region.top + height};
  TOcrSettings& ocr = o.Ocr;
  const std::string languages = Ini.ReadStr("Option", "OcrLanguages", ocr.Languages);
  if (OcrLanguagesAccepted(languages)) ocr.Languages = languages;
  // Checked as a plain integer before the cast, so an out-of-range number keeps the default
  // direction.
  const int direction = Ini.ReadInt("Option", "OcrDirection", ocr.Direction);
  if (direction >= TOcrSettings::Auto && direction <= TOcrSettings::Vertical)
    ocr.Direction = TOcrSettings::TDirection(direction);
  ocr.CopyText = Ini.ReadBool("Option", "OcrCopyText", ocr.CopyText);
  return o;
}

// Values are written one key at a time, so an exception partway leaves the earlier keys already
// updated.
void WriteStoredOptions(TIniGT& Ini, const TStoredOptions& Options) {
  Ini.WriteWin("Windows", "Form", Options.Placement);
  Ini.WriteStr("HotKey", "ActiveWin", Options.HotKeyActiveWin);
  Ini.WriteStr("HotKey", "Desktop", Options.HotKeyDesktop);
  Ini.WriteBool("Option", "HotActiveWin", Options.HotActiveWin);
  Ini.WriteBool("Option", "HotADesktop", Options.HotDesktop);
  Ini.WriteStr("Option", "PictEditor", Options.PictEditor);
  Ini.WriteInt("Option", "UndoLevels", Options.UndoLevels);
  Ini.WriteInt("Option", "UndoMemory", Options.UndoMemory);
  const TAfterCapture& after = Options.AfterCapture;
  Ini.WriteBool("Option", "CopyAfterCapture", after.Copy);
  Ini.WriteBool("Option", "SaveAfterCapture", after.Save);
  Ini.WriteStr("Option", "AutoSaveFolder", after.Folder);
  Ini.WriteStr("Option", "AutoSavePattern", after.Pattern);
  Ini.WriteStr("HotKey", "Region", Options.HotKeyRegion);
  Ini.WriteBool("Option", "HotRegion", Options.HotRegion);
  // Without a region, the four keys stay as the file has them.
  if (const std::optional<TRect>& r = Options.LastRegion) {
    Ini.WriteInt("Option", "LastRegion.Left", r->left);
    Ini.WriteInt("Option", "LastRegion.Top", r->top);
    Ini.WriteInt("Option", "LastRegion.Width", r->Width());
    Ini.WriteInt("Option", "LastRegion.Height", r->Height());
  }
  Ini.WriteStr("Option", "OcrLanguages", Options.Ocr.Languages);
  Ini.WriteInt("Option", "OcrDirection", Options.Ocr.Direction);
  Ini.WriteBool("Option", "OcrCopyText", Options.Ocr.CopyText);
}

// Gives nullopt for an empty or inverted rectangle. Otherwise the work area with the largest
// overlap is chosen, the first one winning ties, even when nothing overlaps.
std::optional<TRect> PlacementOnScreen(const TRect& stored, const std::vector<TRect>& workAreas) {
  const TEdges r(stored);
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  const TRect* best = nullptr;
  for (const TRect& a : workAreas)
    if (a.Width() > 0 && a.Height() > 0 &&
        (!best || Overlap(r, TEdges(a)) > Overlap(r, TEdges(*best))))
      best = &a;
  if (!best) return stored;  // no screen to measure by
  const TEdges area(*best);
  // The size never exceeds the area's, which also keeps the lower bound of each clamp below from
  // passing its upper bound.
  const int64_t w = std::min(r.Width(), area.Width()), h = std::min(r.Height(), area.Height());
  int64_t left = r.left, top = r.top;
  const int64_t seenW = std::min<int64_t>(w, kMinVisible),
                seenH = std::min<int64_t>(h, kMinVisible);
  // A window may hang over the left, right or bottom edge if enough of it stays visible, but its
  // top may not lie above the area.
  const bool usable = top >= area.top && top <= area.bottom - seenH && left <= area.right - seenW &&
                      left + w >= area.left + seenW;
  if (!usable) {  // then the whole window comes onto the area
    // With an area from 0 to 1920, a window 800 wide stored at left 2000 moves to 1120.
    left = std::clamp(left, area.left, area.right - w);
    top = std::clamp(top, area.top, area.bottom - h);
  }
  return TRect{int(left), int(top), int(left + w), int(top + h)};
}

// Text that TextToShortCut does not understand is passed on as shortcut 0. The HotActiveWin,
// HotDesktop and HotRegion switches are not consulted here.
void RegisterStoredHotKeys(THookHotKey& HookHotKey, const TStoredOptions& Options) {
  HookHotKey.Add(0, TextToShortCut(Options.HotKeyActiveWin));
  HookHotKey.Add(1, TextToShortCut(Options.HotKeyDesktop));
  HookHotKey.Add(2, TextToShortCut(Options.HotKeyRegion));
}

}  // namespace quorv
