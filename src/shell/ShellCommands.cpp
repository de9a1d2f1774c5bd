// The frame's stored options, global hotkeys, tray residence, the settings dialog,
// help and About.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "core/ocr/TextRecognition.h"
#include "core/settings/ShortCutText.h"
#include "core/settings/StoredOptions.h"
#include "features/capture/CaptureCommands.h"
#include "features/help/AboutUnit.h"
#include "features/help/ChmHelp.h"
#include "features/ocr/OcrCommands.h"
#include "features/settingsdialog/PropUnit.h"
#include "shell/MainUnit.h"
#include "shell/TrayIcon.h"
#include "ui/controls/EllipsEd.h"
#include "ui/controls/HotKeyEdit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/seams/CommandPictures.h"
#include "ui/seams/Dialogs.h"
#include "ui/seams/ShortCutKeys.h"

namespace {

quorv::TShortCut ShortCutOf(const QString& text) {
  return quorv::TextToShortCut(text.toStdString());
}

QString TextOf(quorv::TShortCut shortCut) {
  return QString::fromStdString(quorv::ShortCutToText(shortCut));
}

// The work areas of the screens, the primary one first, less the margins a window
// manager's frame takes around a window's client area.
std::vector<quorv::TRect> WorkAreas(const QMargins& frame = {}) {
  QList<QScreen*> screens = QGuiApplication::screens();
  screens.removeOne(QGuiApplication::primaryScreen());
  screens.prepend(QGuiApplication::primaryScreen());
  std::vector<quorv::TRect> areas;
  for (const QScreen* s : screens) {
    if (!s) continue;
    const QRect a = s->availableGeometry().marginsRemoved(frame);
    areas.push_back({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
  }
  return areas;
}

}  // namespace

void TMainForm::BuildTrayIcon() {
  HookHotKey1 = std::make_unique<quorv::THookHotKey>(
      hotKeys_,
      [this] {
        if (!isVisible()) return;
        raise();
        activateWindow();
      },
      [this](const std::exception& e) { ShowError(QString::fromUtf8(e.what())); });
  HookHotKey1->OnHotKey = [this](quorv::THookHotKey&, int index) { HookHotKey1HotKey(index); };
  HookHotKey1->OnQueryHotKey = [this](int index) { return HotKeySwitchedOn(index); };

  TrayIcon1 = std::make_unique<TTrayIcon>();
  TrayIcon1->SetIcon(ProgramIcon());
  TrayIcon1->RBPopupMenu = TrayPopup;
  TrayIcon1->SetTipHelp("Quorvmini");
  TrayIcon1->OnDblClick = [this](TTrayIcon&) { Guarded([this] { PopupOpenMainClick(); }); };
  TrayIcon1->AutoPopup = true;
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

void TMainForm::FitFrameToWorkArea() {
  if (windowState() != Qt::WindowNoState) return;
  const QRect client = geometry(), frame = frameGeometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
  const quorv::TRect now{client.left(), client.top(), client.left() + client.width(),
                         client.top() + client.height()};
  const std::optional<quorv::TRect> r = quorv::PlacementOnScreen(now, WorkAreas(margins));
  if (r && !(*r == now)) setGeometry(r->left, r->top, r->Width(), r->Height());
}

void TMainForm::ReadOptions() {
  const quorv::TStoredOptions o = quorv::ReadStoredOptions(Ini, Placement());
  SetPlacement(o.Placement);
  HotKeyActiveWin = QString::fromStdString(o.HotKeyActiveWin);
  HotKeyDesktop = QString::fromStdString(o.HotKeyDesktop);
  Act("MenuHotActiveWin")->setChecked(o.HotActiveWin);
  Act("MenuHotDesktop")->setChecked(o.HotDesktop);
  PictEditor = QString::fromStdString(o.PictEditor);
  SetUndoLevels(o.UndoLevels);
  undoMemory_ = o.UndoMemory;
  historyBudget_.SetLimit(size_t(undoMemory_) << 20);
  AfterCapture = o.AfterCapture;
  HotKeyRegion = QString::fromStdString(o.HotKeyRegion);
  Act("MenuHotRegion")->setChecked(o.HotRegion);
  capture_->LastRegion = o.LastRegion;
  Act("MenuCaptLastRegion")->setEnabled(o.LastRegion.has_value());
  ocr_->Options = o.Ocr;
  quorv::RegisterStoredHotKeys(*HookHotKey1, o);
  FollowHotKeySwitch(0);
  FollowHotKeySwitch(1);
  FollowHotKeySwitch(2);
  if (o.HotActiveWin) ShowCaptureShortCut(Act("MenuCaptActive"), HotKeyActiveWin);
  if (o.HotDesktop) ShowCaptureShortCut(Act("MenuCaptDesktop"), HotKeyDesktop);
  if (o.HotRegion) ShowCaptureShortCut(Act("MenuCaptRegion"), HotKeyRegion);
}

void TMainForm::WriteOptions() {
  quorv::TStoredOptions o;
  o.Placement = Placement();
  o.HotKeyActiveWin = HotKeyActiveWin.toStdString();
  o.HotKeyDesktop = HotKeyDesktop.toStdString();
  o.HotActiveWin = Act("MenuHotActiveWin")->isChecked();
  o.HotDesktop = Act("MenuHotDesktop")->isChecked();
  o.PictEditor = PictEditor.toStdString();
  o.UndoLevels = undoLevels_;
  o.UndoMemory = undoMemory_;
  o.AfterCapture = AfterCapture;
  o.HotKeyRegion = HotKeyRegion.toStdString();
  o.HotRegion = Act("MenuHotRegion")->isChecked();
  o.LastRegion = capture_->LastRegion;
  o.Ocr = ocr_->Options;
  quorv::WriteStoredOptions(Ini, o);
}

bool TMainForm::HotKeySwitchedOn(int Index) const {
  return (Index == 0 && Act("MenuHotActiveWin")->isChecked()) ||
         (Index == 1 && Act("MenuHotDesktop")->isChecked()) ||
         (Index == 2 && Act("MenuHotRegion")->isChecked());
}

void TMainForm::HookHotKey1HotKey(int Index) {
  if (!HotKeySwitchedOn(Index)) return;
  if (Index == 0)
    capture_->MenuCaptActiveClick();
  else if (Index == 1)
    capture_->MenuCaptDesktopClick();
  else  // after the key's event: the overlay waits in an event loop of its own
    QTimer::singleShot(0, this, [this] { Guarded([this] { capture_->MenuCaptRegionClick(); }); });
}

void TMainForm::FollowHotKeySwitch(int Index) {
  if (!hotKeysFollowSwitches_) return;
  const QString& text = Index == 0 ? HotKeyActiveWin : Index == 1 ? HotKeyDesktop : HotKeyRegion;
  HookHotKey1->Apply(Index, ShortCutOf(text), HotKeySwitchedOn(Index));
}

void TMainForm::MenuHotActiveWinClick() {
  FollowHotKeySwitch(0);
  ShowCaptureShortCut(Act("MenuCaptActive"),
                      Act("MenuHotActiveWin")->isChecked() ? HotKeyActiveWin : QString());
}

void TMainForm::MenuHotDesktopClick() {
  FollowHotKeySwitch(1);
  ShowCaptureShortCut(Act("MenuCaptDesktop"),
                      Act("MenuHotDesktop")->isChecked() ? HotKeyDesktop : QString());
}

void TMainForm::MenuHotRegionClick() {
  FollowHotKeySwitch(2);
  ShowCaptureShortCut(Act("MenuCaptRegion"),
                      Act("MenuHotRegion")->isChecked() ? HotKeyRegion : QString());
}

void TMainForm::MenuTasktrayClick() {
  QAction* MenuTasktray = Act("MenuTasktray");
  TrayIcon = !MenuTasktray->isChecked();
  MenuTasktray->setChecked(TrayIcon);
  if (TrayIcon) {
    TrayIcon1->SetVisible(true);
  } else {
    TrayIcon1->SetVisible(false);
    show();
  }
}

void TMainForm::O1Click() { Act("MenuTasktray")->setChecked(TrayIcon); }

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

void TMainForm::MinimizeApplication() {
  // In tray residence minimising ends hidden: the frame is hidden at once. Minimised
  // first, it would ask the window manager to take it on minimised when it is shown
  // again, and come back hidden (its minimising hides it anew).
  if (TrayIcon) return hide();
  setWindowState(windowState() | Qt::WindowMinimized);
}

void TMainForm::RestoreApplication() {
  if (isMinimized() || !isVisible()) {
    setWindowState(stateBeforeMinimize_);
    show();
  }
  raise();
  activateWindow();
  // A desktop that keeps programs from taking the focus (GNOME) turns that request away
  // once the user has worked in another window (its chooser), and leaves a minimised frame
  // minimised; asked as a user's action with the time of now, it brings the frame back.
  desktop_.BringToFront(quorv::WindowId(winId()));
}

void TMainForm::MenuPropertyClick() {
  TProperties dlg(this);
  QAction* MenuHotActiveWin = Act("MenuHotActiveWin");
  QAction* MenuHotDesktop = Act("MenuHotDesktop");
  dlg.HotActive->SetHotKey(ShortCutOf(HotKeyActiveWin));
  dlg.HotDesktop->SetHotKey(ShortCutOf(HotKeyDesktop));
  dlg.HotActiveOn->setChecked(MenuHotActiveWin->isChecked());
  dlg.HotDesktopOn->setChecked(MenuHotDesktop->isChecked());
  QAction* MenuHotRegion = Act("MenuHotRegion");
  dlg.HotRegion->SetHotKey(ShortCutOf(HotKeyRegion));
  dlg.HotRegionOn->setChecked(MenuHotRegion->isChecked());
  dlg.PictEditor->setText(PictEditor);
  dlg.UndoLevels->SetValue(undoLevels_);
  dlg.SetAfterCapture(AfterCapture);
  dlg.SetOcr(ocr_->Options, quorv::InstalledOcrLanguages());
  if (hotKeysNeedFocus_) dlg.ShowHotKeyNote();
  if (Prompter().ShowModal(dlg) != QDialog::Accepted) return;
  HotKeyActiveWin = TextOf(dlg.HotActive->HotKey());
  HotKeyDesktop = TextOf(dlg.HotDesktop->HotKey());
  HotKeyRegion = TextOf(dlg.HotRegion->HotKey());
  PictEditor = dlg.PictEditor->text();
  SetUndoLevels(std::clamp(dlg.UndoLevels->Value(), quorv::kUndoLevelsRange.first,
                           quorv::kUndoLevelsRange.second));
  AfterCapture = dlg.AfterCapture();
  ocr_->Options = dlg.Ocr();
  // Both are registered anew, also when they are switched off or unchanged.
  HookHotKey1->Apply(0, dlg.HotActive->HotKey(), true);
  HookHotKey1->Apply(1, dlg.HotDesktop->HotKey(), true);
  HookHotKey1->Apply(2, dlg.HotRegion->HotKey(), true);
  MenuHotActiveWin->setChecked(dlg.HotActiveOn->isChecked());
  MenuHotDesktop->setChecked(dlg.HotDesktopOn->isChecked());
  MenuHotRegion->setChecked(dlg.HotRegionOn->isChecked());
  FollowHotKeySwitch(0);
  FollowHotKeySwitch(1);
  FollowHotKeySwitch(2);
  // A hotkey switched off here leaves its capture item's shortcut as it was.
  if (MenuHotActiveWin->isChecked()) ShowCaptureShortCut(Act("MenuCaptActive"), HotKeyActiveWin);
  if (MenuHotDesktop->isChecked()) ShowCaptureShortCut(Act("MenuCaptDesktop"), HotKeyDesktop);
  if (MenuHotRegion->isChecked()) ShowCaptureShortCut(Act("MenuCaptRegion"), HotKeyRegion);
}

void TMainForm::MenuHContentsClick() {
  ShowChmHelp(this, FindHelpFile(QCoreApplication::applicationFilePath()));
}

void TMainForm::MenuHAboutClick() {
  TAbout dlg(this);
  Prompter().ShowModal(dlg);
}
