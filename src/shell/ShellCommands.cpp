// The frame's stored options, global hotkeys and tray residence.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "settings/ShortCutText.h"
#include "shell/CommandPictures.h"
#include "shell/Dialogs.h"
#include "shell/MainUnit.h"
#include "shell/ShortCutKeys.h"
#include "shell/StoredOptions.h"
#include "shell/TrayIcon.h"

namespace {

quorv::TShortCut ShortCutOf(const QString& text) {
  return quorv::TextToShortCut(text.toStdString());
}

// The work areas of the screens, the primary one first.
std::vector<quorv::TRect> WorkAreas() {
  QList<QScreen*> screens = QGuiApplication::screens();
  screens.removeOne(QGuiApplication::primaryScreen());
  screens.prepend(QGuiApplication::primaryScreen());
  std::vector<quorv::TRect> areas;
  for (const QScreen* s : screens) {
    if (!s) continue;
    const QRect a = s->availableGeometry();
    areas.push_back({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
  }
  return areas;
}

}  // namespace

void TMainForm::BuildTrayIcon() {
  HookHotKey1 = std::make_unique<quorv::THookHotKey>(
      desktop_,
      [this] {
        if (!isVisible()) return;
        raise();
        activateWindow();
      },
      [this](const std::exception& e) { ShowError(this, QString::fromUtf8(e.what())); });
  HookHotKey1->OnHotKey = [this](quorv::THookHotKey&, int index) { HookHotKey1HotKey(index); };
  HookHotKey1->OnQueryHotKey = [this](int index) { return HotKeySwitchedOn(index); };

  TrayPopup = new QMenu(this);
  TrayPopup->setObjectName("TrayPopup");
  auto item = [this](const char* name, const QString& caption) {
    QAction* a = TrayPopup->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  PopupOpenMain = item("PopupOpenMain", "開く(&O)...");
  TrayPopup->addSeparator();
  PopCaptActive = item("PopCaptActive", "アクティブウィンドウ(&A)");
  PopCaptSelect = item("PopCaptSelect", "ウィンドウを選択(&S)");
  PopCaptDesktop = item("PopCaptDesktop", "デスクトップ(&D)");
  TrayPopup->addSeparator();
  PopupResetTaskTray = item("PopupResetTaskTray", "常駐を解除する(&R)");

  TrayIcon1 = std::make_unique<TTrayIcon>();
  TrayIcon1->SetIcon(ProgramIcon());
  TrayIcon1->RBPopupMenu = TrayPopup;
  TrayIcon1->SetTipHelp("Quorvmini");
  TrayIcon1->OnDblClick = [this](TTrayIcon&) { Guarded([this] { PopupOpenMainClick(); }); };
  TrayIcon1->AutoPopup = true;
}

void TMainForm::ConnectShellCommands() {
  On(MenuHotActiveWin, &TMainForm::MenuHotActiveWinClick);
  On(MenuHotDesktop, &TMainForm::MenuHotDesktopClick);
  // The residence item is checked by its handler, not by the click itself.
  MenuTasktray->setCheckable(true);
  connect(MenuTasktray, &QAction::triggered, this, [this] {
    MenuTasktray->setChecked(!MenuTasktray->isChecked());
    Guarded([this] { MenuTasktrayClick(); });
  });
  On(PopupResetTaskTray, &TMainForm::MenuTasktrayClick);
  On(PopupOpenMain, &TMainForm::PopupOpenMainClick);
  On(PopCaptActive, &TMainForm::MenuCaptActiveClick);
  On(PopCaptSelect, &TMainForm::MenuCaptSelectClick);
  On(PopCaptDesktop, &TMainForm::MenuCaptDesktopClick);
  connect(O1, &QMenu::aboutToShow, this, [this] { O1Click(); });
}

void TMainForm::ShowCaptureShortCut(QAction* item, const QString& hotKey) {
  item->setShortcut(ShortCutToKeySequence(ShortCutOf(hotKey)));
}

quorv::TWindowPlacement TMainForm::Placement() const {
  quorv::TWindowPlacement p;
  p.ShowCmd = isMaximized()   ? quorv::TWindowPlacement::ShowMaximized
              : isMinimized() ? quorv::TWindowPlacement::ShowMinimized
                              : quorv::TWindowPlacement::ShowNormal;
  p.MaxPosition = {-1, -1};
  // The restored rectangle of the frame's client area, as right and bottom edges.
  const QRect r = (isMaximized() || isMinimized()) && normalGeometry().isValid() ? normalGeometry()
                                                                                 : geometry();
  p.NormalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return p;
}

void TMainForm::SetPlacement(const quorv::TWindowPlacement& p) {
  // The stored rectangle is the client area's; an unchanged one (nothing stored yet)
  // leaves the frame where it was placed, title bar included. Any other comes onto the
  // screens of today first.
  const std::optional<quorv::TRect> r = quorv::PlacementOnScreen(p.NormalPosition, WorkAreas());
  if (r && !(p.NormalPosition == Placement().NormalPosition))
    setGeometry(r->left, r->top, r->Width(), r->Height());
  if (p.ShowCmd == quorv::TWindowPlacement::ShowMaximized)
    setWindowState(Qt::WindowMaximized);
  else if (p.ShowCmd == quorv::TWindowPlacement::ShowMinimized)
    setWindowState(Qt::WindowMinimized);
}

void TMainForm::ReadOptions() {
  const quorv::TStoredOptions o = quorv::ReadStoredOptions(Ini, Placement());
  SetPlacement(o.Placement);
  HotKeyActiveWin = QString::fromStdString(o.HotKeyActiveWin);
  HotKeyDesktop = QString::fromStdString(o.HotKeyDesktop);
  MenuHotActiveWin->setChecked(o.HotActiveWin);
  MenuHotDesktop->setChecked(o.HotDesktop);
  PictEditor = QString::fromStdString(o.PictEditor);
  quorv::RegisterStoredHotKeys(*HookHotKey1, o);
  if (MenuHotActiveWin->isChecked()) ShowCaptureShortCut(MenuCaptActive, HotKeyActiveWin);
  if (MenuHotDesktop->isChecked()) ShowCaptureShortCut(MenuCaptDesktop, HotKeyDesktop);
}

void TMainForm::WriteOptions() {
  quorv::TStoredOptions o;
  o.Placement = Placement();
  o.HotKeyActiveWin = HotKeyActiveWin.toStdString();
  o.HotKeyDesktop = HotKeyDesktop.toStdString();
  o.HotActiveWin = MenuHotActiveWin->isChecked();
  o.HotDesktop = MenuHotDesktop->isChecked();
  o.PictEditor = PictEditor.toStdString();
  quorv::WriteStoredOptions(Ini, o);
}

bool TMainForm::HotKeySwitchedOn(int Index) const {
  return (Index == 0 && MenuHotActiveWin->isChecked()) ||
         (Index == 1 && MenuHotDesktop->isChecked());
}

void TMainForm::HookHotKey1HotKey(int Index) {
  if (!HotKeySwitchedOn(Index)) return;
  if (Index == 0)
    MenuCaptActiveClick();
  else
    MenuCaptDesktopClick();
}

void TMainForm::MenuHotActiveWinClick() {
  ShowCaptureShortCut(MenuCaptActive, MenuHotActiveWin->isChecked() ? HotKeyActiveWin : QString());
}

void TMainForm::MenuHotDesktopClick() {
  ShowCaptureShortCut(MenuCaptDesktop, MenuHotDesktop->isChecked() ? HotKeyDesktop : QString());
}

void TMainForm::MenuTasktrayClick() {
  TrayIcon = !MenuTasktray->isChecked();
  MenuTasktray->setChecked(TrayIcon);
  if (TrayIcon) {
    TrayIcon1->SetVisible(true);
  } else {
    TrayIcon1->SetVisible(false);
    show();
  }
}

void TMainForm::O1Click() { MenuTasktray->setChecked(TrayIcon); }

void TMainForm::AppMinimize() {
  if (!TrayIcon) return;
  // Hidden instead of minimised, so no taskbar entry remains.
  QTimer::singleShot(0, this, [this] {
    if (isMinimized()) hide();
  });
}

void TMainForm::PopupOpenMainClick() { RestoreApplication(); }

void TMainForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) {
    if (isMinimized())
      AppMinimize();
    else
      stateBeforeMinimize_ = windowState();  // what restoring brings back
  }
  QMainWindow::changeEvent(e);
}
