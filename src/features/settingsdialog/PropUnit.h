// TProperties: the settings dialog "設定". It edits copies of the frame's three global
// hotkeys (active window, desktop, region), their on/off switches, the external image
// editor's path, the number of steps an image window keeps to undo and what happens after
// a capture (copy, automatic save with its folder and file-name pattern); the frame takes
// the values back only when the dialog ends with "&OK".
#pragma once

#include <QDialog>

#include "core/settings/StoredOptions.h"

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class THotKeyEdit;
class TSpinEdit;
class TEllipsesEdit;

// Where the editor chooser starts when no editor is set or its folder is gone.
inline constexpr const char* kProgramsFolder = "/usr/bin";

// The folder the editor chooser starts in: the current editor's folder when it
// exists, else kProgramsFolder.
QString EditorChooserFolder(const QString& editor);

class TProperties : public QDialog {
  Q_OBJECT
 public:
  explicit TProperties(QWidget* parent = nullptr);

  // Lets the user pick the editor's executable, starting on the current one.
  void PictEditorButtonClick();
  // Shows HotKeyNote under the hotkey fields, the dialog growing to make room for it:
  // for a desktop where the hotkeys are only seen while the program has the focus.
  void ShowHotKeyNote();
  // The after-capture options into the fields, and back out of them.
  void SetAfterCapture(const quorv::TAfterCapture& options);
  quorv::TAfterCapture AfterCapture() const;
  // Lets the user pick the folder of the automatic saves, starting on the current one.
  void AutoSaveFolderButtonClick();

  QFrame* Panel1;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label8;
  THotKeyEdit *HotActive, *HotDesktop, *HotRegion;
  QCheckBox *HotActiveOn, *HotDesktopOn, *HotRegionOn;
  QLabel* HotKeyNote;  // hidden unless ShowHotKeyNote
  TEllipsesEdit* PictEditor;
  QLabel* Label5;
  TSpinEdit* UndoLevels;
  QCheckBox *CopyAfterCapture, *SaveAfterCapture;
  QLabel *Label6, *Label7;
  TEllipsesEdit* AutoSaveFolder;
  QLineEdit* AutoSavePattern;
  QFileDialog* FolderDialog1;
  QPushButton* Button2;  // "&OK"
  QPushButton* Button1;  // "中止(&C)", the default button
  QFileDialog* OpenDialog1;
};
