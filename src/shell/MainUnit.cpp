#include "shell/MainUnit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QWindow>
#include <exception>

#include "documents/ChildUnit.h"
#include "files/Clipboard.h"
#include "shell/CommandPictures.h"
#include "shell/Dialogs.h"
#include "shell/TrayIcon.h"
#include "shell/WindowArrange.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(quorv::DesktopServices& desktop, QWidget* parent)
    : QMainWindow(parent),
      Ini(QCoreApplication::applicationFilePath().toStdString()),
      desktop_(desktop),
      ScreenGrab1(desktop) {
  MainForm = this;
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
  BuildTrayIcon();
  Ini.Loaded();
  StatusPanel0 = new QLabel(this);
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setFixedWidth(200);
  statusBar()->addWidget(StatusPanel0);
  statusBar()->setSizeGripEnabled(true);

  OpenDialog1 = new QFileDialog(this, "画像ファイルを開く");
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setNameFilter("画像ファイル(*.bmp,*.jpg,*.png,*.gif) (*.bmp *.jpg *.png *.gif)");
  OpenDialog1->setDefaultSuffix("bmp");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  SaveDialog1 = new QFileDialog(this, "画像に名前を付けて保存");
  SaveDialog1->setObjectName("SaveDialog1");
  SaveDialog1->setNameFilters({"Bitmap画像(*.bmp) (*.bmp)", "Jpeg画像(*.jpg) (*.jpg)",
                               "GIF画像(*.gif) (*.gif)", "PNG画像(*.png) (*.png)"});
  SaveDialog1->setDefaultSuffix("bmp");
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  // The program asks about overwriting itself.
  SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

  connect(E1, &QMenu::aboutToShow, this, [this] { Guarded([this] { E1Click(); }); });
  connect(PopupColDepth, &QMenu::aboutToShow, this,
          [this] { Guarded([this] { PopupColDepthPopup(); }); });
  connect(Window1, &QMenu::aboutToShow, this, &TMainForm::BuildWindowMenuList);
  On(MenuTile, &TMainForm::MenuTileClick);
  On(BtnTile, &TMainForm::MenuTileClick);
  On(MenuCascade, &TMainForm::MenuCascadeClick);
  On(BtnCascade, &TMainForm::MenuCascadeClick);
  On(MenuArrange, &TMainForm::MenuArrangeClick);
  On(BtnArrange, &TMainForm::MenuArrangeClick);
  On(MenuCloseC, &TMainForm::MenuCloseCClick);
  On(BtnCloseC, &TMainForm::MenuCloseCClick);
  On(MenuExit, &TMainForm::MenuExitClick);
  On(BtnExit, &TMainForm::MenuExitClick);
  ConnectFileCommands();
  ConnectClipboardCommands();
  ConnectCaptureCommands();
  ConnectShellCommands();
  ConnectSettingsCommands();
  ConnectDocumentCommands();
  ConnectImageCommands();

  resize(628, 400 + menuBar()->sizeHint().height() + TBToolbar1->sizeHint().height() +
                  statusBar()->sizeHint().height());
  move(0, 0);
  FormCreate();
}

TMainForm::~TMainForm() {
  // The base classes destroy the area and the windows after this body; their signals must
  // no longer reach the frame's handlers by then.
  disconnect(MdiArea, nullptr, this, nullptr);
  disconnect(qApp, nullptr, this, nullptr);
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate() {
  ReadOptions();
  // Commands follow the active image window.
  connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (!updateCommandsInstalled_) return;
    if (auto* child = qobject_cast<TChildForm*>(w)) child->FormActivate();
    UpdateCommands();
  });
  // Any change of the active window (also the frame itself or a dialog) refreshes them.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
    if (updateCommandsInstalled_) UpdateCommands();
  });
  updateCommandsInstalled_ = true;
  RegisterClipboardFormats();
  CldCount = 1;
  CutSizeX = 32;
  CutSizeY = 32;
  TrayIcon = false;
  ColDepth = desktop_.DisplayBitsPerPixel();
}

void TMainForm::On(QAction* action, void (TMainForm::*handler)()) {
  connect(action, &QAction::triggered, this,
          [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

void TMainForm::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(this, QString::fromUtf8(e.what()));
  }
}

TChildForm* TMainForm::ActiveChild() const {
  return qobject_cast<TChildForm*>(MdiArea->activeSubWindow());
}

QList<TChildForm*> TMainForm::Children() const {
  QList<TChildForm*> list;
  for (QMdiSubWindow* w : MdiArea->subWindowList())
    if (auto* c = qobject_cast<TChildForm*>(w)) list.append(c);
  return list;
}

TChildForm* TMainForm::AddChildForm(const quorv::TBitmap& bmp, const QString& caption) {
  auto* child = new TChildForm;
  child->setWindowTitle(caption);
  child->Image1->SetBitmap(bmp);
  child->FitImageToBitmap();
  MdiArea->addSubWindow(child);
  child->show();
  MdiArea->setActiveSubWindow(child);
  return child;
}

TChildForm* TMainForm::NewChildForm(const quorv::TBitmap& bmp) {
  TChildForm* child = AddChildForm(bmp, kUntitledPrefix + QString::number(CldCount));
  ++CldCount;
  return child;
}

void TMainForm::SetUndoEnabled(bool on) {
  MenuUndo->setEnabled(on);
  BtnUndo->setEnabled(on);
}

void TMainForm::SetStatusText(const QString& text) { StatusPanel0->setText(text); }
QString TMainForm::StatusText() const { return StatusPanel0->text(); }

bool TMainForm::CanOverwrite() const {
  const TChildForm* child = ActiveChild();
  return child && !child->IsUntitled();
}

void TMainForm::UpdateCommands() {
  const int n = int(Children().size());
  MenuSave->setEnabled(CanOverwrite());
  BtnSave->setEnabled(MenuSave->isEnabled());
  for (QAction* a : {MenuSaveAs,
                     MenuCopy,
                     MenuCopyAs->menuAction(),
                     MenuCut,
                     MenuCUtSize->menuAction(),
                     MenuResize,
                     MenuRotate->menuAction(),
                     MenuReverse->menuAction(),
                     MenuColDepth->menuAction(),
                     MenuMono->menuAction(),
                     MenuNP,
                     MenuMozaik->menuAction(),
                     BtnSaveAs,
                     BtnCopy,
                     BtnCut,
                     BtnCutSize,
                     BtnResize,
                     BtnRotate,
                     BtnReverse,
                     BtnColDepth,
                     BtnMono,
                     BtnMozik})
    a->setEnabled(n >= 1);
  MenuPaint->setEnabled(n >= 1 && !PictEditor.isEmpty() && !editorRunning_);
  BtnPaint->setEnabled(MenuPaint->isEnabled());
  for (QAction* a : {MenuTile, MenuCascade, MenuArrange, BtnTile, BtnCascade, BtnArrange})
    a->setEnabled(n >= 2);
  MenuCloseC->setEnabled(n >= 1);
  BtnCloseC->setEnabled(n >= 1);
  MenuPaste->setEnabled(quorv::ClipboardHasBitmap());
  BtnPaste->setEnabled(MenuPaste->isEnabled());
}

void TMainForm::E1Click() {
  MenuPaste->setEnabled(quorv::ClipboardHasBitmap());
  BtnPaste->setEnabled(MenuPaste->isEnabled());
  PopupColDepthPopup();
}

void TMainForm::PopupColDepthPopup() {
  const TChildForm* child = ActiveChild();
  if (!child) return;
  auto mark = [](QAction* menuItem, QAction* popItem) {
    menuItem->setChecked(true);
    popItem->setChecked(true);
  };
  switch (child->Image1->Bitmap().PixelFormat()) {
    case quorv::TPixelFormat::pf4bit:
      mark(MenuC4bit, PopC4bit);
      break;
    case quorv::TPixelFormat::pf8bit:
      mark(MenuC8bit, PopC8bit);
      break;
    case quorv::TPixelFormat::pf24bit:
      mark(MenuC24bit, PopC24bit);
      break;
    case quorv::TPixelFormat::pfDevice:
      if (ColDepth == 32) mark(MenuC24bit, PopC24bit);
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
  return QMainWindow::event(e);
}

void TMainForm::BuildWindowMenuList() {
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

void TMainForm::closeEvent(QCloseEvent* e) {
  // Every image window is asked first; one refusal keeps the frame open.
  const QList<QMdiSubWindow*> order = MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = order.crbegin(); it != order.crend(); ++it) {
    auto* child = qobject_cast<TChildForm*>(*it);
    if (child && !child->FormCloseQuery()) {
      e->ignore();
      return;
    }
  }
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  e->accept();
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
