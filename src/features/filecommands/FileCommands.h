// The file commands: open, save, save as, and files dropped on the frame.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>

#include "core/bitmap/Bitmap.h"

class QFileDialog;
class TChildForm;
class TFrame;

// Saves the picture (quorv::SaveImageFile); a failure throws the message in the
// program's language.
void SaveImageFileForUser(const quorv::TBitmap& bmp, const std::filesystem::path& fileName);

class TFileCommands {
 public:
  // The two file dialogs are made as children of the frame's window.
  explicit TFileCommands(TFrame& frame);

  void OpenImageFile(const QString& fileName);
  void MenuOpenClick();
  // Saves the given image window (the active one when none is given) to its file.
  void MenuSaveClick(TChildForm* target = nullptr);
  // Saves the given image window (the active one when none is given) under a new name,
  // which the window takes once the file is written.
  void MenuSaveAsClick(TChildForm* target = nullptr);
  // Saves the window as a new file in the folder (empty: the user's pictures folder) under
  // the pattern's first free name (quorv::SaveImageFileByPattern), which the window then
  // takes as Save As gives it. A failure throws the message in the program's language and
  // leaves the window as it was.
  void SaveByPattern(TChildForm& w, const QString& folder, const QString& pattern);
  // Opens dropped files in order; the first error ends the loop and is reported.
  void OpenDroppedFiles(const QStringList& files);

  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;

 private:
  // Writes the window to the file; clears Modified once it is written.
  static void SaveTo(TChildForm& w, const QString& fileName);

  TFrame& frame_;
};
