#include "shell/MainUnit.h"

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <stdexcept>

#include "core/bitmap/SparePixelMemory.h"
#include "core/desktop/Session.h"
#include "features/capture/CaptureCommands.h"
#include "features/documents/DocumentCommands.h"
#include "features/filecommands/Clipboard.h"
#include "features/filecommands/ClipboardCommands.h"
#include "features/filecommands/ExternalEditor.h"
#include "features/filecommands/FileCommands.h"
#include "features/imagecommands/ImageCommands.h"
#include "features/markup/MarkupCommands.h"
#include "features/ocr/OcrCommands.h"
#include "shell/CommandTable.h"
#include "shell/TrayIcon.h"
#include "shell/WindowArrange.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/CommandPictures.h"
#include "ui/seams/Dialogs.h"

TMainForm::TMainForm(quorv::DesktopServices& desktop, quorv::HotKeyServices* globalShortcuts,
                     QWidget* parent)
    : QMainWindow(parent),
      Ini(QCoreApplication::applicationFilePath().toStdString()),
      desktop_(desktop),
      hotKeys_(globalShortcuts ? *globalShortcuts : desktop),
      hotKeysNeedFocus_(!globalShortcuts &&
                        quorv::CurrentSessionKind() == quorv::TSessionKind::Wayland),
      hotKeysFollowSwitches_(globalShortcuts != nullptr) {
  setObjectName("MainForm");
  setWindowTitle("Quorvane Lite");
  setWindowIcon(ProgramIcon());
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);

  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName("MdiArea");
  setCentralWidget(MdiArea);
  BuildMenus();
  BuildToolbar();
  BuildTrayMenu();
  BuildTrayIcon();
  Ini.Loaded();
  StatusPanel0 = new QLabel(this);
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setFixedWidth(200);
  statusBar()->addWidget(StatusPanel0);
  statusBar()->setSizeGripEnabled(true);

  files_ = std::make_unique<TFileCommands>(*this);
  clipboard_ = std::make_unique<TClipboardCommands>(*this);
  capture_ = std::make_unique<TCaptureCommands>(*this);
  documents_ = std::make_unique<TDocumentCommands>(*this);
  image_ = std::make_unique<TImageCommands>(*this);
  editor_ = std::make_unique<TExternalEditor>(*this);
  markup_ = std::make_unique<TMarkupCommands>(*this);
  ocr_ = std::make_unique<TOcrCommands>(*this);
  commands_ = std::make_unique<TCommands>(TCommands{
      *this, *files_, *clipboard_, *capture_, *documents_, *image_, *editor_, *markup_, *ocr_});
  BuildMarkupToolbar();
  setAcceptDrops(true);

  auto onShow = [this](const char* menu, void (TMainForm::*handler)()) {
    connect(MenuOf(menu), &QMenu::aboutToShow, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
  };
  onShow("E1", &TMainForm::E1Click);
  onShow("PopupColDepth", &TMainForm::PopupColDepthPopup);
  onShow("Window1", &TMainForm::BuildWindowMenuList);
  onShow("O1", &TMainForm::O1Click);
  ConnectCommands();

  resize(628, 400 + menuBar()->sizeHint().height() + TBToolbar1->sizeHint().height() +
                  (TBMarkup->isVisibleTo(this) ? TBMarkup->sizeHint().height() : 0) +
                  statusBar()->sizeHint().height());
  // A first start opens at the top left of the primary monitor's work area, which need
  // not be where the screen's coordinates begin.
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    move(primary->availableGeometry().topLeft());
  FormCreate();
}

TMainForm::~TMainForm() {
  // The image windows and the MDI area go with the QMainWindow part, after the
  // commands: nothing they signal may reach the frame any more.
  updateCommandsInstalled_ = false;
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(MdiArea, nullptr, this, nullptr);
  // Every image window, also one closed and waiting for its deletion (no longer listed
  // among the MDI area's windows): their histories give their memory back to the budget
  // while it exists.
  const QList<TChildForm*> windows = findChildren<TChildForm*>();
  for (TChildForm* c : windows) disconnect(c, nullptr, this, nullptr);
  qDeleteAll(windows);
}

void TMainForm::FormCreate() {
  ReadOptions();
  // Commands follow the active image window.
  connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (!updateCommandsInstalled_) return;
    if (auto* child = qobject_cast<TChildForm*>(w)) child->FormActivate();
    Guarded([this] { UpdateCommands(); });
  });
  // Any change of the active window (also the frame itself or a dialog) refreshes them.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
    if (updateCommandsInstalled_) Guarded([this] { UpdateCommands(); });
  });
  updateCommandsInstalled_ = true;
  CldCount = 1;
  TrayIcon = false;
  ColDepth = desktop_.DisplayBitsPerPixel();
}

QAction* TMainForm::Act(const char* name) const {
  QAction* a = actions_.value(name);
  if (!a) throw std::logic_error(std::string("no item ") + name);
  return a;
}

QMenu* TMainForm::MenuOf(const char* name) const {
  QMenu* m = menus_.value(name);
  if (!m) throw std::logic_error(std::string("no menu ") + name);
  return m;
}

void TMainForm::ConnectCommands() {
  for (const TCommandRow& row : CommandTable())
    for (const char* name : {row.menuItem, row.button, row.dropDownItem, row.trayItem}) {
      if (!name) continue;
      QAction* a = Act(name);
      connect(a, &QAction::triggered, this,
              [this, run = row.run, a] { Guarded([this, run, a] { run(*commands_, a); }); });
    }
}

void TMainForm::EnableRule(TRule rule, bool on) {
  for (const TCommandRow& row : CommandTable()) {
    if (row.rule != rule) continue;
    for (const char* name : {row.menuItem, row.button, row.dropDownItem, row.trayItem})
      if (name) Act(name)->setEnabled(on);
  }
  for (const TSubmenuRow& row : SubmenuTable()) {
    if (row.rule != rule) continue;
    MenuOf(row.menu)->menuAction()->setEnabled(on);
    if (row.button) Act(row.button)->setEnabled(on);
  }
}

void TMainForm::Guarded(const std::function<void()>& command) { ::Guarded(this, command); }

void TMainForm::ShowError(const QString& message) { ::ShowError(this, message); }

TChildForm* TMainForm::ActiveChild() const {
  return qobject_cast<TChildForm*>(MdiArea->activeSubWindow());
}

QList<TChildForm*> TMainForm::Children() const {
  QList<TChildForm*> list;
  for (QMdiSubWindow* w : MdiArea->subWindowList())
    if (auto* c = qobject_cast<TChildForm*>(w)) list.append(c);
  return list;
}

namespace {

// One step of the cascade after `previous`, back to the corner where the area ends.
QPoint CascadedAfter(const QMdiSubWindow& previous) {
  QStyleOptionTitleBar bar;
  bar.initFrom(&previous);
  const int step = previous.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &previous);
  const QPoint at = previous.pos() + QPoint(step, step);
  const QSize area = previous.parentWidget() ? previous.parentWidget()->size() : QSize();
  return at.x() + step > area.width() || at.y() + step > area.height() ? QPoint(0, 0) : at;
}

}  // namespace

TChildForm* TMainForm::AddChildForm(const quorv::TBitmap& bmp, const QString& caption) {
  auto* child = new TChildForm(historyBudget_, undoLevels_);
  // The window reports to the frame; the frame's state answers its close query.
  connect(child, &TChildForm::historyChanged, this, &TMainForm::SetHistoryEnabled);
  connect(child, &TChildForm::statusText, this, &TMainForm::SetStatusText);
  connect(child, &TChildForm::openAsNew, this, &TMainForm::NewChildForm);
  connect(child, &TChildForm::saveAsNeeded, this,
          [this](TChildForm* w) { ::Guarded(w, [this, w] { files_->MenuSaveAsClick(w); }); });
  child->InTrayResidence = [this] { return TrayIcon; };
  // A closed window's picture and undo copy go back to the system, not into memory kept
  // for a next picture that may never come: the program may now rest in the tray.
  connect(child, &QObject::destroyed, this, [] {
    QTimer::singleShot(0, [] {
      quorv::ReleaseSparePixelMemory();
      malloc_trim(0);
    });
  });
  child->MarkupChoice = &markup_->Choice();
  child->setWindowTitle(caption);
  child->Image1->SetBitmap(bmp);
  child->FitImageToBitmap();
  const QList<QMdiSubWindow*> earlier = MdiArea->subWindowList(QMdiArea::CreationOrder);
  MdiArea->addSubWindow(child);
  // The area places a window added while the frame is hidden (tray residence) only when
  // the frame shows again, each at the same place: it goes below and right of the one
  // before, as cascading puts it.
  if (!MdiArea->isVisible() && !earlier.isEmpty()) child->move(CascadedAfter(*earlier.last()));
  child->show();
  MdiArea->setActiveSubWindow(child);
  return child;
}

TChildForm* TMainForm::NewChildForm(const quorv::TBitmap& bmp) {
  TChildForm* child = AddChildForm(bmp, kUntitledPrefix + QString::number(CldCount));
  ++CldCount;
  return child;
}

void TMainForm::SetHistoryEnabled(bool canUndo, bool canRedo) {
  EnableRule(TRule::UndoCopy, canUndo);
  EnableRule(TRule::RedoStep, canRedo);
}

void TMainForm::SetUndoLevels(int levels) {
  undoLevels_ = std::max(levels, 1);
  for (TChildForm* c : Children()) c->History().SetDepth(undoLevels_);
  if (TChildForm* active = ActiveChild()) active->FormActivate();
}
TChildForm* TMainForm::OpenCapture(const quorv::TBitmap& bmp) {
  TChildForm* child = NewChildForm(bmp);
  if (bmp.Empty()) return child;  // nothing was captured: nothing to copy or save
  // As the copy command copies it (the frame may be minimised: no window is active).
  if (AfterCapture.Copy) clipboard_->MenuCopyClick(child);
  if (AfterCapture.Save)
    files_->SaveByPattern(*child, QString::fromStdString(AfterCapture.Folder),
                          QString::fromStdString(AfterCapture.Pattern));
  return child;
}

void TMainForm::SetStatusText(const QString& text) { StatusPanel0->setText(text); }
QString TMainForm::StatusText() const { return StatusPanel0->text(); }

bool TMainForm::CanOverwrite() const {
  const TChildForm* child = ActiveChild();
  return child && !child->IsUntitled();
}

void TMainForm::UpdateCommands() {
  const auto n = Children().size();
  EnableRule(TRule::OneWindow, n >= 1);
  EnableRule(TRule::TwoWindows, n >= 2);
  EnableRule(TRule::Titled, CanOverwrite());
  EnableRule(TRule::ClipboardImage, quorv::ClipboardHasBitmap());
  EnableRule(TRule::EditorIdle, n >= 1 && !PictEditor.isEmpty() && !editor_->Running());
  EnableRule(TRule::RegionStored, capture_->LastRegion.has_value());
}

void TMainForm::E1Click() {
  EnableRule(TRule::ClipboardImage, quorv::ClipboardHasBitmap());
  PopupColDepthPopup();
}

void TMainForm::PopupColDepthPopup() {
  const TChildForm* child = ActiveChild();
  if (!child) return;
  auto mark = [this](const char* menuItem, const char* popItem) {
    Act(menuItem)->setChecked(true);
    Act(popItem)->setChecked(true);
  };
  switch (child->Image1->Bitmap().PixelFormat()) {
    case quorv::TPixelFormat::pf4bit:
      mark("MenuC4bit", "PopC4bit");
      break;
    case quorv::TPixelFormat::pf8bit:
      mark("MenuC8bit", "PopC8bit");
      break;
    case quorv::TPixelFormat::pf24bit:
      mark("MenuC24bit", "PopC24bit");
      break;
    case quorv::TPixelFormat::pfDevice:
      if (ColDepth == 32) mark("MenuC24bit", "PopC24bit");
      break;
    default:
      break;
  }
}

void TMainForm::AppHint(const QString& hint) { SetStatusText(hint); }

bool TMainForm::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    AppHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  if (e->type() == QEvent::Paint && fitPending_) {
    fitPending_ = false;
    QTimer::singleShot(0, this, [this] { FitFrameToWorkArea(); });
  }
  return QMainWindow::event(e);
}

void TMainForm::BuildWindowMenuList() {
  QMenu* Window1 = MenuOf("Window1");
  for (QAction* a : windowListActions_) {
    Window1->removeAction(a);
    delete a;
  }
  windowListActions_.clear();
  const QList<TChildForm*> children = Children();
  if (children.isEmpty()) return;
  windowListActions_.append(Window1->addSeparator());
  int number = 1;
  for (TChildForm* child : children) {
    QAction* a = Window1->addAction(QString("&%1 %2").arg(number++).arg(child->windowTitle()));
    a->setCheckable(true);
    a->setChecked(child == ActiveChild());
    connect(a, &QAction::triggered, this, [this, child] {
      if (child->isMinimized()) child->showNormal();
      MdiArea->setActiveSubWindow(child);
    });
    windowListActions_.append(a);
  }
}

void TMainForm::MenuTileClick() { TileHorizontally(*MdiArea); }
void TMainForm::MenuCascadeClick() { MdiArea->cascadeSubWindows(); }
void TMainForm::MenuArrangeClick() { ArrangeIcons(*MdiArea); }

void TMainForm::MenuCloseCClick() {
  if (TChildForm* child = ActiveChild()) child->close();
}

void TMainForm::MenuExitClick() { close(); }

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  event->acceptProposedAction();
  Guarded([&] { files_->OpenDroppedFiles(files); });
}

// However the close comes (menu, title bar, window manager, session end), a failure
// such as unwritable settings is shown and the frame stays open.
void TMainForm::closeEvent(QCloseEvent* e) {
  bool canClose = false;
  Guarded([&] { canClose = CanClose(); });
  e->setAccepted(canClose);
}

bool TMainForm::CanClose() {
  // Every image window is asked first; one refusal keeps the frame open.
  const QList<QMdiSubWindow*> order = MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = order.crbegin(); it != order.crend(); ++it) {
    auto* child = qobject_cast<TChildForm*>(*it);
    if (child && !child->FormCloseQuery()) return false;
  }
  return FormCloseQuery();
}

bool TMainForm::FormCloseQuery() {
  if (TrayIcon) {
    // In tray residence the frame only hides; nothing is asked or written.
    hide();
    return false;
  }
  WriteOptions();
  updateCommandsInstalled_ = false;
  return true;
}
