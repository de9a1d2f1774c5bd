/*
 * Moves the options between the settings file and TStoredOptions under matching section and key
 * names, and registers the two hotkeys from them.
 */
#include "shell/StoredOptions.h"

#include "settings/ShortCutText.h"

namespace quorv {

TStoredOptions ReadStoredOptions(const TIniGT& Ini, const TWindowPlacement& current) {
  TStoredOptions o;
  o.Placement = current;
  Ini.ReadWin("Windows", "Form", o.Placement);
  o.HotKeyActiveWin = Ini.ReadStr("HotKey", "ActiveWin", o.HotKeyActiveWin);
  o.HotKeyDesktop = Ini.ReadStr("HotKey", "Desktop", o.HotKeyDesktop);
  o.HotActiveWin = Ini.ReadBool("Option", "HotActiveWin", o.HotActiveWin);
  // The key is spelled HotADesktop, unlike the field; WriteStoredOptions uses the same spelling,
  // and changing only one would lose the saved switch.
  o.HotDesktop = Ini.ReadBool("Option", "HotADesktop", o.HotDesktop);
  o.PictEditor = Ini.ReadStr("Option", "PictEditor", o.PictEditor);
  return o;
}

void WriteStoredOptions(TIniGT& Ini, const TStoredOptions& Options) {
  Ini.WriteWin("Windows", "Form", Options.Placement);
  Ini.WriteStr("HotKey", "ActiveWin", Options.HotKeyActiveWin);
  Ini.WriteStr("HotKey", "Desktop", Options.HotKeyDesktop);
  Ini.WriteBool("Option", "HotActiveWin", Options.HotActiveWin);
  Ini.WriteBool("Option", "HotADesktop", Options.HotDesktop);
  Ini.WriteStr("Option", "PictEditor", Options.PictEditor);
}

void RegisterStoredHotKeys(THookHotKey& HookHotKey, const TStoredOptions& Options) {
  // The ids are the indexes HotKeySwitchedOn tests. Both are added even when HotActiveWin or
  // HotDesktop is off.
  HookHotKey.Add(0, TextToShortCut(Options.HotKeyActiveWin));
  HookHotKey.Add(1, TextToShortCut(Options.HotKeyDesktop));
}

}  // namespace quorv
