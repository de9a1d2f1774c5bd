#include "core/settings/Hkhotkey.h"

#include <stdexcept>

namespace quorv {

THookHotKey::THookHotKey(HotKeyServices& desktop, std::function<void()> activateOwner,
                         std::function<void(const std::exception&)> reportError)
    : FDesktop(desktop),
      FActivateOwner(std::move(activateOwner)),
      FReportError(std::move(reportError)) {
  FDesktop.onHotKey = [this](int id) { Pressed(id); };
}

// Registrations are left to the desktop, which drops them when the program ends.
THookHotKey::~THookHotKey() { FDesktop.onHotKey = nullptr; }

bool THookHotKey::Add(int Index, TShortCut HotKey) { return FDesktop.GrabHotKey(Index, HotKey); }

bool THookHotKey::Delete(int Index) { return FDesktop.UngrabHotKey(Index); }

bool THookHotKey::Change(int Index, TShortCut HotKey) {
  bool deleted = Delete(Index);
  bool added = Add(Index, HotKey);
  return deleted && added;
}

bool THookHotKey::Apply(int Index, TShortCut HotKey, bool DoHook) {
  return DoHook ? Change(Index, HotKey) : Delete(Index);
}

void THookHotKey::DoHotKey(int Index) {
  if (!OnHotKey) return;
  if (OnQueryHotKey && !OnQueryHotKey(Index)) return;
  if (Activate && FActivateOwner) FActivateOwner();
  OnHotKey(*this, Index);
}

// An error in the handler goes to the error report and never back into the desktop's
// event delivery.
void THookHotKey::Pressed(int Index) {
  try {
    DoHotKey(Index);
  } catch (const std::exception& e) {
    if (FReportError) FReportError(e);
  } catch (...) {
    if (FReportError) FReportError(std::runtime_error("unknown error in the hotkey handler"));
  }
}

}  // namespace quorv
