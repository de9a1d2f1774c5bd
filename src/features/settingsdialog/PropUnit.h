// TProperties: the settings dialog "設定". It edits copies of the frame's three global
// hotkeys (active window, desktop, region), their on/off switches, the external image
// editor's path, the number of steps an image window keeps to undo, what happens after
// a capture (copy, automatic save with its folder and file-name pattern) and how text is
// recognised (languages, direction, copy at once); the frame takes the values back only
// when the dialog ends with "&OK".
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/settings/StoredOptions.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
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
  // The text recognition's settings into the fields, the languages offered being the
  // chosen ones (in their order, also one whose data is not installed) and then the
  // other installed ones; and back out of them (no language checked: the default).
  void SetOcr(const quorv::TOcrSettings& options, const std::vector<std::string>& installed);
  quorv::TOcrSettings Ocr() const;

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
  QLabel *Label9, *Label10, *Label11;
  QListWidget* OcrLanguages;  // checkable items, a language name as each item's data
  QComboBox* OcrDirection;    // 自動, 横書き, 縦書き
  QCheckBox* OcrCopyText;
  QFileDialog* FolderDialog1;
  QPushButton* Button2;  // "&OK"
  QPushButton* Button1;  // "中止(&C)", the default button
  QFileDialog* OpenDialog1;
};
