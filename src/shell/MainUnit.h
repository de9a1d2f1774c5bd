// TMainForm: the frame window. Every image lives in its own TChildForm inside the
// frame's MDI area; the frame's commands act on the active image window.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "capture/ScreenGrab.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/NkDIB.h"
#include "settings/IniGT.h"
#include "shell/Hkhotkey.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QActionGroup;
class QFileDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TChildForm;
class TTrayIcon;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(quorv::DesktopServices& desktop, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Opens a copy of bmp in a new untitled image window "新規" + CldCount.
  TChildForm* NewChildForm(const quorv::TBitmap& bmp);
  // The active image window, or nullptr.
  TChildForm* ActiveChild() const;
  QList<TChildForm*> Children() const;
  // Enables the undo command and its button (the image windows drive it).
  void SetUndoEnabled(bool on);
  // Writes text into panel 0 of the status bar.
  void SetStatusText(const QString& text);
  QString StatusText() const;
  void UpdateCommands();

  quorv::DesktopServices& Desktop() { return desktop_; }
  // Runs a command; an error is shown in the error box and the program goes on.
  void Guarded(const std::function<void()>& command);

  // Public fields used across the program.
  int CldCount = 1;
  bool TrayIcon = false;

  // Settings file, global hotkeys and the tray icon.
  quorv::TIniGT Ini;
  std::unique_ptr<quorv::THookHotKey> HookHotKey1;
  std::unique_ptr<TTrayIcon> TrayIcon1;
  QMenu* TrayPopup = nullptr;
  QAction *PopupOpenMain = nullptr, *PopCaptActive = nullptr, *PopCaptSelect = nullptr,
          *PopCaptDesktop = nullptr, *PopupResetTaskTray = nullptr;

  // Frame components other parts reach by name.
  QMdiArea* MdiArea = nullptr;
  QLabel* StatusPanel0 = nullptr;
  QToolBar* TBToolbar1 = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;

  // Menus.
  QMenu *F1 = nullptr, *C1 = nullptr, *E1 = nullptr, *O1 = nullptr, *Window1 = nullptr,
        *H1 = nullptr;
  QMenu *MenuCopyAs = nullptr, *MenuCUtSize = nullptr, *MenuRotate = nullptr,
        *MenuReverse = nullptr, *MenuColDepth = nullptr, *MenuMono = nullptr, *MenuOCR = nullptr,
        *MenuMozaik = nullptr, *H2 = nullptr;
  QAction *MenuOpen = nullptr, *MenuSave = nullptr, *MenuSaveAs = nullptr, *MenuExit = nullptr;
  QAction *MenuCaptActive = nullptr, *MenuCaptSelect = nullptr, *MenuCaptDesktop = nullptr;
  QAction *MenuUndo = nullptr, *MenuCopy = nullptr, *MenuJPG = nullptr, *MenuPNG = nullptr,
          *MenuGIF = nullptr, *MenuPaste = nullptr, *MenuCut = nullptr;
  QAction *MenuCut16 = nullptr, *MenuCut24 = nullptr, *MenuCut32 = nullptr, *MenuCutAs = nullptr;
  QAction *MenuResize = nullptr, *MenuRotateL = nullptr, *MenuRotateR = nullptr,
          *MenuReverseV = nullptr, *MenuReverseH = nullptr;
  QAction *MenuC4bit = nullptr, *MenuC8bit = nullptr, *MenuC24bit = nullptr;
  QAction *MenuGrayScale = nullptr, *MenuDither = nullptr, *N2B1 = nullptr, *MenuOCRDark = nullptr,
          *MenuOCRNormal = nullptr, *MenuOCRLite = nullptr;
  QAction *menuMozRough = nullptr, *menuMozFine = nullptr, *MenuBlue = nullptr,
          *MenuBlueS = nullptr;
  QAction *MenuNP = nullptr, *MenuPaint = nullptr;
  QAction *MenuHotActiveWin = nullptr, *MenuHotDesktop = nullptr, *MenuTasktray = nullptr,
          *MenuProperty = nullptr;
  QAction *MenuTile = nullptr, *MenuCascade = nullptr, *MenuArrange = nullptr,
          *MenuCloseC = nullptr;
  QAction *MenuHContents = nullptr, *MenuHAbout = nullptr;

  // Drop-down menus of the toolbar.
  QMenu *PopupSize = nullptr, *PopupRorate = nullptr, *PopupReverse = nullptr,
        *PopupColDepth = nullptr, *PopupMono = nullptr, *PopupMozik = nullptr, *OCR1 = nullptr;
  QAction *SMenuCut16 = nullptr, *SMenuCut24 = nullptr, *SMenuCut32 = nullptr,
          *SMenuCutAs = nullptr;
  QAction *SMenuRotateL = nullptr, *SMenuRotateR = nullptr, *SMenuReverseV = nullptr,
          *SMenuReverseH = nullptr;
  QAction *PopC4bit = nullptr, *PopC8bit = nullptr, *PopC24bit = nullptr;
  QAction *SMenuGrayScale = nullptr, *SMenuDither = nullptr, *SMenuMono = nullptr,
          *SMenuOCRDark = nullptr, *SMEnuOCRNormal = nullptr, *SMenuOCRLite = nullptr;
  QAction *SMenuMozRough = nullptr, *SMenuMozFine = nullptr, *SMenuBlue = nullptr, *S1 = nullptr;

  // Toolbar buttons.
  QAction *BtnOpen = nullptr, *BtnSave = nullptr, *BtnSaveAs = nullptr;
  QAction *BtnCaptActive = nullptr, *BtnCaptSelect = nullptr, *BtnCaptDesktop = nullptr;
  QAction *BtnCopy = nullptr, *BtnPaste = nullptr;
  QAction *BtnUndo = nullptr, *BtnCut = nullptr, *BtnCutSize = nullptr, *BtnResize = nullptr,
          *BtnRotate = nullptr, *BtnReverse = nullptr, *BtnColDepth = nullptr, *BtnMono = nullptr,
          *BtnMozik = nullptr;
  QAction* BtnPaint = nullptr;
  QAction *BtnTile = nullptr, *BtnCascade = nullptr, *BtnArrange = nullptr, *BtnCloseC = nullptr;
  QAction* BtnExit = nullptr;

  // Commands.
  void E1Click();
  void PopupColDepthPopup();
  void MenuTileClick();
  void MenuCascadeClick();
  void MenuArrangeClick();
  void MenuCloseCClick();
  void MenuExitClick();
  void MenuCaptActiveClick();
  void MenuCaptDesktopClick();
  void MenuCaptSelectClick();
  // Grabs the screen area of the picked window into a new image window (0: nothing).
  void CaptureWindow(quorv::WindowId wnd);
  // Minimises the application (with tray residence on, the frame hides instead).
  void MinimizeApplication();
  // Brings the frame back from minimised or hidden and to the foreground.
  void RestoreApplication();

  // Hotkeys and tray residence.
  void HookHotKey1HotKey(int Index);
  // The hotkey of Index acts: its check mark under the hotkey menu is on.
  bool HotKeySwitchedOn(int Index) const;
  void MenuHotActiveWinClick();
  void MenuHotDesktopClick();
  void MenuTasktrayClick();
  void O1Click();
  void AppMinimize();
  void PopupOpenMainClick();

  // Image documents: undo, cuts and region mosaic.
  void MenuUndoClick();
  void MenuCutClick();
  void MenuCut16Click();
  void MenuCut24Click();
  void MenuCut32Click();
  void MenuCutAsClick();
  void menuMozRoughClick();
  void menuMozFineClick();
  void MenuBlueClick();
  void MenuBlueSClick();

  // Image operations on the active image window.
  void MenuResizeClick();
  void MenuRotateLClick();
  void MenuRotateRClick();
  void MenuReverseVClick();
  void MenuReverseHClick();
  void MenuC4bitClick();
  void MenuC8bitClick();
  void MenuC24bitClick();
  // The six monochrome commands, told apart by the caption of the clicked item.
  void MenuGrayScaleClick(QAction* Sender);
  void MenuNegaPosiClick();

  // Settings dialog, external image editor, help and About.
  void MenuPropertyClick();
  void MenuPaintClick();
  void MenuHContentsClick();
  void MenuHAboutClick();

  // Files: opening, saving, dropped files.
  void OpenImageFile(const QString& fileName);
  void MenuOpenClick();
  // Saves the given image window (the active one when none is given) to its file.
  void MenuSaveClick(TChildForm* target = nullptr);
  // Saves the given image window (the active one when none is given) under a new name.
  void MenuSaveAsClick(TChildForm* target = nullptr);
  // Opens dropped files in order; the first error ends the loop and is reported.
  void OpenDroppedFiles(const QStringList& files);

  // Clipboard: copy as a bitmap, copy as file bytes, paste into a new window.
  void MenuCopyClick();
  void MenuJPGClick();
  void MenuPNGClick();
  void MenuGIFClick();
  void MenuPasteClick();

 protected:
  bool event(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // A new image window with the caption, showing a copy of bmp at 1:1, made the
  // active window.
  TChildForm* AddChildForm(const quorv::TBitmap& bmp, const QString& caption);
  void ConnectFileCommands();
  void ConnectCaptureCommands();
  void ConnectShellCommands();
  void ConnectSettingsCommands();
  void BuildTrayIcon();
  // The stored options: read as the first step of the frame's creation, written as
  // the last step of a real close.
  void ReadOptions();
  void WriteOptions();
  quorv::TWindowPlacement Placement() const;
  void SetPlacement(const quorv::TWindowPlacement& p);
  // Shows the hotkey's shortcut on a capture item (none for an empty text).
  void ShowCaptureShortCut(QAction* item, const QString& hotKey);
  void ConnectClipboardCommands();
  void RegisterClipboardFormats();
  void CopyAsFile(int formatId, const char* extension);
  void MenuSaveActiveClick();
  void MenuSaveAsActiveClick();
  void BuildMenus();
  void BuildToolbar();
  void BuildWindowMenuList();
  void FormCreate();
  bool FormCloseQuery();
  bool CanOverwrite() const;
  void AppHint(const QString& hint);
  // Connects an action to a command, guarded.
  void On(QAction* action, void (TMainForm::*handler)());
  // The shared sequence of the active-window and desktop captures.
  void CaptureWithGrabber(bool activeWindow);
  // Connects the commands of the image documents and of the image operations.
  void ConnectDocumentCommands();
  void ConnectImageCommands();
  // Arms the fixed-size cut of the active image window at size x size.
  void CutFixedSize(int size);
  // Argument 1: left (counter-clockwise), 0: right.
  void RotateImage(int Direction);
  // Argument 1: upside down, 0: mirrored left to right.
  void FlipImage(int Direction);
  void ChangeDepth(quorv::TNkPixelFormat depth);

  quorv::DesktopServices& desktop_;
  quorv::TScreenGrab ScreenGrab1;
  Qt::WindowStates stateBeforeMinimize_ = Qt::WindowNoState;
  // Ids of the registered clipboard formats "GIF", "JFIF" and "PNG" (0: not registered).
  int CID_GIF = 0, CID_JPG = 0, CID_PNG = 0;
  int ColDepth = 0;
  int CutSizeX = 32, CutSizeY = 32;
  QString HotKeyActiveWin, HotKeyDesktop, PictEditor;
  bool editorRunning_ = false;  // an external edit is waiting for its editor
  QActionGroup *cutSizeGroup_ = nullptr, *popupSizeGroup_ = nullptr;
  QActionGroup *depthGroup_ = nullptr, *popDepthGroup_ = nullptr;
  QList<QAction*> windowListActions_;
  bool updateCommandsInstalled_ = false;
};

// The frame, reached by the image windows and dialogs.
extern TMainForm* MainForm;
