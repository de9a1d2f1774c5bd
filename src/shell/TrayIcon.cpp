#include "shell/TrayIcon.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

constexpr unsigned kMaxIconID = 999;
constexpr qsizetype kMaxTipLength = 62;

const char* TrayError() { return "タスクトレイにアイコンを登録できません。"; }

// The live icons in the order they were created.
std::vector<TTrayIcon*>& TrayIconList() {
  static std::vector<TTrayIcon*> list;
  return list;
}

// The first 62 characters, not splitting a surrogate pair.
QString CutTip(const QString& text) {
  if (text.size() <= kMaxTipLength) return text;
  qsizetype n = text.at(kMaxTipLength - 1).isHighSurrogate() ? kMaxTipLength - 1 : kMaxTipLength;
  return text.left(n);
}

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// A StatusNotifierItem host (the panel of KDE, of GNOME with its AppIndicator extension,
// waybar, ...) is registered with the watcher on the session bus. Qt then shows the icon
// through it instead of an XEmbed notification area, which Wayland desktops lack.
bool StatusNotifierHostPresent() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcher)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, "/StatusNotifierWatcher",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QString(kWatcher) << QString("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

}  // namespace

TTrayIcon::TTrayIcon() {
  auto& list = TrayIconList();
  unsigned id = list.empty() ? 1 : list.back()->FIconID + 1;
  if (id > kMaxIconID) throw std::runtime_error(TrayError());
  FIconID = id;
  list.push_back(this);
}

TTrayIcon::~TTrayIcon() {
  if (FIconRegisted) ShellNotify(TNotifyAction::Delete);
  auto& list = TrayIconList();
  list.erase(std::find(list.begin(), list.end(), this));
}

void TTrayIcon::SetIcon(const QIcon& Value) {
  if (Value.cacheKey() == FIcon.cacheKey()) return;
  FIcon = Value.isNull() ? QIcon() : Value;
  IconChange();
  if (FIcon.isNull()) SetVisible(false);
}

void TTrayIcon::SetTipHelp(const QString& Value) {
  QString tip = CutTip(Value);
  if (tip == FTipHelp) return;
  FTipHelp = tip;
  if (FIconRegisted) ShellNotify(TNotifyAction::Modify);
}

void TTrayIcon::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value && !FIcon.isNull();
  if (FVisible)
    ShellNotify(TNotifyAction::Add);
  else if (FIconRegisted)
    ShellNotify(TNotifyAction::Delete);
}

void TTrayIcon::IconChange() {
  if (FIconRegisted) ShellNotify(TNotifyAction::Modify);
}

// The notification area: QSystemTrayIcon, which cannot add an icon while the desktop has
// no notification area.
void TTrayIcon::ShellNotify(TNotifyAction Action) {
  switch (Action) {
    case TNotifyAction::Add: {
      if (!FVisible) return;
      if (!QSystemTrayIcon::isSystemTrayAvailable()) throw std::runtime_error(TrayError());
      FShellIcon = std::make_unique<QSystemTrayIcon>(FIcon);
      FShellIcon->setToolTip(FTipHelp);
      // A host draws the item's menu itself, where the pointer is on its own display.
      FStatusNotifier = StatusNotifierHostPresent();
      if (FStatusNotifier && RBPopupMenu) FShellIcon->setContextMenu(RBPopupMenu);
      unsigned id = FIconID;
      QObject::connect(FShellIcon.get(), &QSystemTrayIcon::activated,
                       [id](QSystemTrayIcon::ActivationReason reason) { TrayNotify(id, reason); });
      FShellIcon->show();
      FIconRegisted = true;
      return;
    }
    case TNotifyAction::Modify:
      if (!FShellIcon || !QSystemTrayIcon::isSystemTrayAvailable())
        throw std::runtime_error(TrayError());
      FShellIcon->setIcon(FIcon);
      FShellIcon->setToolTip(FTipHelp);
      return;
    case TNotifyAction::Delete:
      FShellIcon.reset();
      FIconRegisted = false;
      return;
  }
}

void TTrayIcon::ButtonDown(Qt::MouseButton Button, QMenu* Menu) {
  QPoint pos = QCursor::pos();
  if (Menu && AutoPopup)
    Menu->popup(pos);
  else if (OnMouseDown)
    OnMouseDown(*this, Button, pos.x(), pos.y());
}

void TTrayIcon::TrayNotify(unsigned ID, QSystemTrayIcon::ActivationReason Reason) {
  auto& list = TrayIconList();
  auto it = std::find_if(list.begin(), list.end(), [ID](TTrayIcon* t) { return t->FIconID == ID; });
  if (it == list.end()) return;
  TTrayIcon& t = **it;
  if (t.FStatusNotifier) {
    // A host knows no double click: its activation is the icon's main action. The
    // right-button menu is the host's to show.
    if (Reason == QSystemTrayIcon::Trigger) Reason = QSystemTrayIcon::DoubleClick;
    if (Reason == QSystemTrayIcon::Context && t.FShellIcon->contextMenu()) return;
  }
  switch (Reason) {
    case QSystemTrayIcon::Trigger:
      t.ButtonDown(Qt::LeftButton, t.LBPopupMenu);
      break;
    case QSystemTrayIcon::Context:
      t.ButtonDown(Qt::RightButton, t.RBPopupMenu);
      break;
    case QSystemTrayIcon::MiddleClick:
      t.ButtonDown(Qt::MiddleButton, nullptr);
      break;
    case QSystemTrayIcon::DoubleClick:
      if (t.OnDblClick) t.OnDblClick(t);
      break;
    default:
      break;
  }
}
