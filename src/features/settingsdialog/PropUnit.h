// TProperties: the settings dialog "設定". It edits copies of the frame's two global
// hotkeys, their on/off switches, the external image editor's path and the number of
// steps an image window keeps to undo; the frame takes the values back only when the
// dialog ends with "&OK".
#pragma once

#include <QDialog>

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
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

  QFrame* Panel1;
  QLabel *Label1, *Label2, *Label3, *Label4;
  THotKeyEdit *HotActive, *HotDesktop;
  QCheckBox *HotActiveOn, *HotDesktopOn;
  QLabel* HotKeyNote;  // hidden unless ShowHotKeyNote
  TEllipsesEdit* PictEditor;
  QLabel* Label5;
  TSpinEdit* UndoLevels;
  QPushButton* Button2;  // "&OK"
  QPushButton* Button1;  // "中止(&C)", the default button
  QFileDialog* OpenDialog1;
};
