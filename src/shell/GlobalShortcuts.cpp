/*
 * Hands out the portal's hotkeys only on a Wayland session whose bus offers them, null otherwise.
 * The session is tested first, so elsewhere the portal is not asked at all.
 */
#include "shell/GlobalShortcuts.h"

#include "core/desktop/Session.h"

std::unique_ptr<quorv::portal::PortalShortcuts> OpenGlobalShortcuts(const QDBusConnection& bus) {
  using quorv::portal::PortalShortcuts;
  if (quorv::CurrentSessionKind() != quorv::TSessionKind::Wayland) return nullptr;
  if (!PortalShortcuts::Offered(bus)) return nullptr;
  return std::make_unique<PortalShortcuts>(
      bus, std::vector<quorv::portal::TShortcutName>{
               {0, "capture-active-window", "アクティブウィンドウのキャプチャ"},
               {1, "capture-desktop", "デスクトップ全体のキャプチャ"},
               {2, "capture-region", "範囲を指定してキャプチャ"}});
}
