// The file commands: open, save, save as, and files dropped on the frame.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class TChildForm;
class TFrame;

class TFileCommands {
 public:
  // The two file dialogs are made as children of the frame's window.
  explicit TFileCommands(TFrame& frame);

  void OpenImageFile(const QString& fileName);
  void MenuOpenClick();
  // Saves the given image window (the active one when none is given) to its file.
  void MenuSaveClick(TChildForm* target = nullptr);
  // Saves the given image window (the active one when none is given) under a new name.
  void MenuSaveAsClick(TChildForm* target = nullptr);
  // Opens dropped files in order; the first error ends the loop and is reported.
  void OpenDroppedFiles(const QStringList& files);

  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;

 private:
  TFrame& frame_;
};
