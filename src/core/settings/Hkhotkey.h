// THookHotKey: system-wide hotkeys, registered by index with the desktop, each press
// reported as OnHotKey with the hotkey's index.
#pragma once

#include <exception>
#include <functional>

#include "core/desktop/DesktopServices.h"

namespace quorv {

class THookHotKey;
using THotKeyEvent = std::function<void(THookHotKey& Sender, int Index)>;

class THookHotKey {
 public:
  // Takes over desktop.onHotKey (the X grab, or the desktop's portal) for as long as the
  // component lives. activateOwner brings the owner's window to the foreground; reportError is the
  // application's error report, which receives anything a press handler throws.
  THookHotKey(HotKeyServices& desktop, std::function<void()> activateOwner,
              std::function<void(const std::exception&)> reportError);
  ~THookHotKey();
  THookHotKey(const THookHotKey&) = delete;
  THookHotKey& operator=(const THookHotKey&) = delete;

  // Registers HotKey under Index; false when the desktop refuses it (held by another
  // program, or the shortcut 0).
  bool Add(int Index, TShortCut HotKey);
  // Removes the registration of Index; false when there was none to remove.
  bool Delete(int Index);
  // Delete, then Add (also when the delete failed); true only when both succeeded.
  bool Change(int Index, TShortCut HotKey);
  // Change when DoHook, otherwise Delete.
  bool Apply(int Index, TShortCut HotKey, bool DoHook);

  // Bring the owner's window to the foreground before OnHotKey runs.
  bool Activate = true;
  THotKeyEvent OnHotKey;
  // Whether the handler acts on a press of Index; a press it would ignore neither
  // activates the owner nor reaches OnHotKey. Unset: every press is taken.
  std::function<bool(int Index)> OnQueryHotKey;

 protected:
  // A press of hotkey Index.
  void DoHotKey(int Index);

 private:
  void Pressed(int Index);

  HotKeyServices& FDesktop;
  std::function<void()> FActivateOwner;
  std::function<void(const std::exception&)> FReportError;
};

}  // namespace quorv
