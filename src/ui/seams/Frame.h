// TFrame: what the commands of the feature folders may ask of the frame window.
// They reach the frame only through this interface; the frame implements it.
#pragma once

#include <QString>

class QWidget;
class TChildForm;

namespace quorv {
class DesktopServices;
class TBitmap;
class TIniGT;
}  // namespace quorv

class TFrame {
 public:
  // The frame's window: the owner of dialogs and message boxes.
  virtual QWidget* Window() = 0;
  // The active image window, or nullptr.
  virtual TChildForm* ActiveChild() const = 0;
  // Opens a copy of bmp in a new untitled image window "新規" + CldCount.
  virtual TChildForm* NewChildForm(const quorv::TBitmap& bmp) = 0;
  // Opens a capture as NewChildForm does, then does what the after-capture options ask
  // (copy, automatic save). A failed automatic save throws its message; the window stays.
  virtual TChildForm* OpenCapture(const quorv::TBitmap& bmp) = 0;
  // A new image window with the caption, showing a copy of bmp at 1:1, made the
  // active window.
  virtual TChildForm* AddChildForm(const quorv::TBitmap& bmp, const QString& caption) = 0;
  // Writes text into panel 0 of the status bar.
  virtual void SetStatusText(const QString& text) = 0;
  // The application's error box.
  virtual void ShowError(const QString& message) = 0;
  virtual quorv::DesktopServices& Desktop() = 0;
  // The settings file.
  virtual quorv::TIniGT& Settings() = 0;
  // The external image editor's program (empty: none set).
  virtual QString EditorProgram() const = 0;
  // Brings the command states up to date.
  virtual void UpdateCommands() = 0;
  // Refreshes what opening the edit menu refreshes (paste state, depth marks).
  virtual void RefreshEditMenu() = 0;
  // Minimises the application (with tray residence on, the frame hides instead).
  virtual void MinimizeApplication() = 0;
  // Brings the frame back from minimised or hidden and to the foreground.
  virtual void RestoreApplication() = 0;

 protected:
  ~TFrame() = default;
};
