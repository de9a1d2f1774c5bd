// Global hotkeys through the desktop portal's GlobalShortcuts interface, for Wayland
// sessions, where an X key grab only sees keys while one of the program's windows has
// the focus. The hotkeys live in one portal session: every change closes it and binds
// the whole set in a new one, so the desktop always holds the one current set.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "core/desktop/DesktopServices.h"

class QDBusObjectPath;

namespace quorv::portal {

inline constexpr char kGlobalShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";

// How the portal shows a shortcut it is asked to prefer: modifiers, then the key's
// keysym name, joined by "+" ("CTRL+SHIFT+F12"). Empty for 0 and keys without a name.
std::string PortalTrigger(TShortCut key);

// A hotkey as the desktop lists it: the program's index, a fixed id and what it does.
struct TShortcutName {
  int index;
  QString id;
  QString description;
};

class PortalShortcuts : public QObject, public HotKeyServices {
  Q_OBJECT
 public:
  // The bus offers GlobalShortcuts: the portal's version property of the interface can
  // be read and is at least 1.
  static bool Offered(const QDBusConnection& bus);

  // Names: the hotkeys that may be grabbed; other indexes are refused.
  PortalShortcuts(const QDBusConnection& bus, std::vector<TShortcutName> names);
  ~PortalShortcuts() override;

  // Asks the portal to bind the key (together with the other grabbed keys) once the
  // current event has been handled. The desktop answers later, and may let the user
  // choose another trigger; false only for an unknown index or a key with no name.
  bool GrabHotKey(int id, TShortCut key) override;
  bool UngrabHotKey(int id) override;

  // The portal has bound the grabbed keys (its answer to the latest change came).
  bool Bound() const { return !bound_.isEmpty(); }

 private slots:
  void Activated(const QDBusObjectPath& session, const QString& shortcutId, qulonglong timestamp,
                 const QVariantMap& options);

 private:
  const TShortcutName* NameOf(int index) const;
  void ScheduleBind();
  void Rebind();
  void BindShortcuts(unsigned generation, const QString& session);
  void CloseSession(const QString& session) const;

  QDBusConnection bus_;
  std::vector<TShortcutName> names_;
  std::map<int, TShortCut> keys_;  // the grabbed keys by index
  bool scheduled_ = false;
  unsigned generation_ = 0;  // the latest Rebind; answers to older ones are dropped
  QString session_;          // the latest session, while open
  QString bound_;            // the session whose shortcuts are bound
};

}  // namespace quorv::portal
