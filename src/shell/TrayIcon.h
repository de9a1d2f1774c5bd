// TTrayIcon: one icon in the desktop's notification area. It turns the area's callbacks
// into mouse events and popup menus. Every live icon of the process has an id from 1 to
// 999 (the last id given out plus one); callbacks are routed to the icon by that id.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class TTrayIcon {
 public:
  // Throws std::runtime_error "タスクトレイにアイコンを登録できません。" when no id is left.
  TTrayIcon();
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  // The picture. A null icon clears it and sets Visible to False.
  const QIcon& Icon() const { return FIcon; }
  void SetIcon(const QIcon& Value);
  // The tooltip, at most 62 characters ("TipHelp" after construction); empty shows none.
  const QString& TipHelp() const { return FTipHelp; }
  void SetTipHelp(const QString& Value);
  // The icon should be in the notification area. Taken only while there is a picture;
  // True adds the icon and False removes it. Adding or updating an icon that the area
  // refuses (there is none) throws the error of the constructor.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  unsigned IconID() const { return FIconID; }
  // The icon is in the notification area now.
  bool IconRegisted() const { return FIconRegisted; }

  // Open the button's menu (when set) as the button goes down on the icon.
  bool AutoPopup = true;
  QPointer<QMenu> LBPopupMenu;  // not owned
  QPointer<QMenu> RBPopupMenu;  // not owned
  std::function<void(TTrayIcon& Sender)> OnDblClick;
  // A button went down on the icon; X, Y: the cursor in screen coordinates.
  std::function<void(TTrayIcon& Sender, Qt::MouseButton Button, int X, int Y)> OnMouseDown;

  // A callback of the notification area for the icon with ID; unknown ids are ignored.
  // Trigger is a left press, Context a right press, MiddleClick a middle press. Through a
  // StatusNotifierItem host, Trigger (the item's activation) counts as a double click, and
  // the host shows RBPopupMenu itself.
  static void TrayNotify(unsigned ID, QSystemTrayIcon::ActivationReason Reason);

 private:
  enum class TNotifyAction { Add, Modify, Delete };
  void ShellNotify(TNotifyAction Action);
  void IconChange();
  void ButtonDown(Qt::MouseButton Button, QMenu* Menu);

  QIcon FIcon;
  QString FTipHelp = "TipHelp";
  bool FVisible = false;
  unsigned FIconID = 0;
  bool FIconRegisted = false;
  bool FStatusNotifier = false;                 // added through a StatusNotifierItem host
  std::unique_ptr<QSystemTrayIcon> FShellIcon;  // the icon as added to the area
};
