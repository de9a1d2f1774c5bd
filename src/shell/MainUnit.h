// TMainForm: the frame window. Every image lives in its own TChildForm inside the
// frame's MDI area; the frame's commands act on the active image window. The menus,
// toolbar and tray menu are built, connected and enabled from the command table
// (shell/CommandTable.h); the feature folders' commands reach the frame through
// TFrame (ui/seams/Frame.h).
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "core/desktop/DesktopServices.h"
#include "core/history/EditHistory.h"
#include "core/settings/Hkhotkey.h"
#include "core/settings/IniGT.h"
#include "core/settings/StoredOptions.h"
#include "ui/seams/Frame.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TCaptureCommands;
class TChildForm;
class TClipboardCommands;
class TDocumentCommands;
class TExternalEditor;
class TFileCommands;
class TImageCommands;
class TMarkupCommands;
class TOcrCommands;
class TTrayIcon;
enum class TRule;
struct TCommands;

class TMainForm : public QMainWindow, public TFrame {
  Q_OBJECT
 public:
  // GlobalShortcuts: where the desktop offers hotkeys of its own (a Wayland portal),
  // they are taken there; without, the desktop's key grabs serve.
  explicit TMainForm(quorv::DesktopServices& desktop,
                     quorv::HotKeyServices* globalShortcuts = nullptr, QWidget* parent = nullptr);
  ~TMainForm() override;

  // TFrame.
  QWidget* Window() override { return this; }
  TChildForm* ActiveChild() const override;
  TChildForm* NewChildForm(const quorv::TBitmap& bmp) override;
  TChildForm* AddChildForm(const quorv::TBitmap& bmp, const QString& caption) override;
  TChildForm* OpenCapture(const quorv::TBitmap& bmp) override;
  void SetStatusText(const QString& text) override;
  void ShowError(const QString& message) override;
  quorv::DesktopServices& Desktop() override { return desktop_; }
  quorv::TIniGT& Settings() override { return Ini; }
  QString EditorProgram() const override { return PictEditor; }
  void UpdateCommands() override;
  void RefreshEditMenu() override { E1Click(); }
  void MinimizeApplication() override;
  void RestoreApplication() override;

  QList<TChildForm*> Children() const;
  QString StatusText() const;
  // Enables the undo and redo commands and their buttons (the image windows drive them).
  void SetHistoryEnabled(bool canUndo, bool canRedo);
  // Steps each image window keeps to undo (the setting "UndoLevels").
  int UndoLevels() const { return undoLevels_; }
  void SetUndoLevels(int levels);
  // The memory all image windows' histories share.
  quorv::THistoryBudget& HistoryBudget() { return historyBudget_; }
  // Runs a command; an error is shown in the error box and the program goes on.
  void Guarded(const std::function<void()>& command);

  // The commands of the feature folders, as the frame runs them.
  TFileCommands& FileCommands() { return *files_; }
  TCaptureCommands& CaptureCommands() { return *capture_; }

  // Public fields used across the program.
  int CldCount = 1;
  bool TrayIcon = false;
  // Settings file, global hotkeys and the tray icon.
  quorv::TIniGT Ini;
  std::unique_ptr<quorv::THookHotKey> HookHotKey1;
  std::unique_ptr<TTrayIcon> TrayIcon1;
  QMdiArea* MdiArea = nullptr;

  // The frame's own commands (the command table names them).
  void E1Click();
  void PopupColDepthPopup();
  void MenuTileClick();
  void MenuCascadeClick();
  void MenuArrangeClick();
  void MenuCloseCClick();
  void MenuExitClick();
  void HookHotKey1HotKey(int Index);
  // The hotkey of Index acts: its check mark under the hotkey menu is on.
  bool HotKeySwitchedOn(int Index) const;
  // With portal hotkeys: binds the hotkey of Index when it is switched on, and
  // unbinds it when not.
  void FollowHotKeySwitch(int Index);
  void MenuHotActiveWinClick();
  void MenuHotDesktopClick();
  void MenuHotRegionClick();
  void MenuTasktrayClick();
  void O1Click();
  void AppMinimize();
  void PopupOpenMainClick();
  void MenuPropertyClick();
  void MenuHContentsClick();
  void MenuHAboutClick();

 protected:
  bool event(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // Construction from the layouts and the command table (MainMenus.cpp).
  void BuildMenus();
  size_t BuildMenu(QMenu* menu, size_t at, bool mirror);
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption);
  QMenu* AddSubmenu(QMenu* parent, const char* name, const QString& caption);
  void BuildToolbar();
  void BuildTrayMenu();
  void BuildMarkupToolbar();
  // Connects every trigger of every row of the command table to its handler.
  void ConnectCommands();
  // The items of the rows and submenus with the rule, enabled or not.
  void EnableRule(TRule rule, bool on);
  QAction* Act(const char* name) const;
  QMenu* MenuOf(const char* name) const;

  void BuildTrayIcon();
  // The stored options: read as the first step of the frame's creation, written as
  // the last step of a real close.
  void ReadOptions();
  void WriteOptions();
  quorv::TWindowPlacement Placement() const;
  void SetPlacement(const quorv::TWindowPlacement& p);
  // Once the window manager has framed the frame: brings it, title bar and borders
  // included, onto the work area its placement is on.
  void FitFrameToWorkArea();
  // Shows the hotkey's shortcut on a capture item (none for an empty text).
  void ShowCaptureShortCut(QAction* item, const QString& hotKey);
  void BuildWindowMenuList();
  void FormCreate();
  // Asks every image window, then the frame itself; false keeps the frame open.
  bool CanClose();
  bool FormCloseQuery();
  bool CanOverwrite() const;
  void AppHint(const QString& hint);

  quorv::DesktopServices& desktop_;
  quorv::HotKeyServices& hotKeys_;
  // A Wayland session without the portal's hotkeys: the X grab only sees keys while
  // one of the program's windows has the focus, which the settings dialog says.
  const bool hotKeysNeedFocus_;
  // Hotkeys bound through the desktop's portal: the desktop lists what is bound and
  // takes those keys from every other program, so only the switched-on ones are bound.
  const bool hotKeysFollowSwitches_;
  QLabel* StatusPanel0 = nullptr;
  QToolBar* TBToolbar1 = nullptr;
  QToolBar* TBMarkup = nullptr;
  QMenu* TrayPopup = nullptr;
  QHash<QString, QAction*> actions_;
  QHash<QString, QMenu*> menus_;
  QHash<QString, size_t> submenuAt_;  // where each submenu's items begin in the layout
  Qt::WindowStates stateBeforeMinimize_ = Qt::WindowNoState;
  int ColDepth = 0;
  QString HotKeyActiveWin, HotKeyDesktop, PictEditor;
  quorv::TAfterCapture AfterCapture;
  QString HotKeyRegion;
  QList<QAction*> windowListActions_;
  // Declared before any image window is made and deleted after every one is gone.
  quorv::THistoryBudget historyBudget_;
  int undoLevels_ = quorv::kDefaultUndoDepth;
  int undoMemory_ = int(quorv::kDefaultHistoryBytes >> 20);  // megabytes
  bool updateCommandsInstalled_ = false;
  // The first paint comes once the frame is mapped, and so framed.
  bool fitPending_ = true;

  std::unique_ptr<TFileCommands> files_;
  std::unique_ptr<TClipboardCommands> clipboard_;
  std::unique_ptr<TCaptureCommands> capture_;
  std::unique_ptr<TDocumentCommands> documents_;
  std::unique_ptr<TImageCommands> image_;
  std::unique_ptr<TExternalEditor> editor_;
  std::unique_ptr<TMarkupCommands> markup_;
  std::unique_ptr<TOcrCommands> ocr_;
  std::unique_ptr<TCommands> commands_;
};
