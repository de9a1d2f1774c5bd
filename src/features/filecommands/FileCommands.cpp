/*
 * Loads image files into new windows and writes windows to files, keeping each window's FileName
 * and Modified in step with what is on disk. The dialog and dropped files both open through
 * OpenImageFile, and Save and Save As both write through SaveTo. SaveByPattern writes by itself,
 * since the final name is known only after the save. Errors travel as exceptions, and a window's
 * state changes only after a successful write.
 */
#include "features/filecommands/FileCommands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <ctime>
#include <stdexcept>

#include "core/imagefiles/FileNamePattern.h"
#include "core/imagefiles/ImageFiles.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Dialogs.h"
#include "ui/seams/Frame.h"

namespace {

// toStdString yields UTF-8, so non-ASCII names reach the file system as UTF-8 bytes.
std::filesystem::path ToPath(const QString& fileName) {
  return std::filesystem::path(fileName.toStdString());
}

}  // namespace

void SaveImageFileForUser(const quorv::TBitmap& bmp, const std::filesystem::path& fileName) {
  try {
    quorv::SaveImageFile(bmp, fileName);
  } catch (const quorv::TSaveError& e) {
    // Only TSaveError is translated; other exceptions pass through unchanged.
    throw std::runtime_error(e.Japanese());
  }
}

TFileCommands::TFileCommands(TFrame& frame) : frame_(frame) {
  OpenDialog1 = new QFileDialog(frame.Window(), "画像ファイルを開く");
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setNameFilter("画像ファイル(*.bmp,*.jpg,*.png,*.gif) (*.bmp *.jpg *.png *.gif)");
  OpenDialog1->setDefaultSuffix("bmp");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  SaveDialog1 = new QFileDialog(frame.Window(), "画像に名前を付けて保存");
  SaveDialog1->setObjectName("SaveDialog1");
  SaveDialog1->setNameFilters({"Bitmap画像(*.bmp) (*.bmp)", "Jpeg画像(*.jpg) (*.jpg)",
                               "GIF画像(*.gif) (*.gif)", "PNG画像(*.png) (*.png)"});
  SaveDialog1->setDefaultSuffix("bmp");
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  // The program asks about overwriting itself.
  SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
}

void TFileCommands::OpenImageFile(const QString& fileName) {
  const quorv::TBitmap bmp = quorv::LoadImageFile(ToPath(fileName));
  // A picture without width opens no window.
  if (bmp.Width() <= 0) return;
  TChildForm* child = frame_.AddChildForm(bmp, QFileInfo(fileName).fileName());
  // AddChildForm gets the bare name, such as "a.png", while FileName keeps the full path that a
  // later Save writes to.
  child->FileName = fileName;
  child->Modified = false;
}

void TFileCommands::MenuOpenClick() {
  QString fileName;
  if (Prompter().ExecuteFileDialog(*OpenDialog1, fileName)) OpenImageFile(fileName);
}

void TFileCommands::SaveTo(TChildForm& w, const QString& fileName) {
  // Throws on failure, so Modified is cleared only for a picture that was really written.
  SaveImageFileForUser(w.Picture(), ToPath(fileName));
  w.Modified = false;
}

void TFileCommands::MenuSaveClick(TChildForm* target) {
  TChildForm* w = target ? target : frame_.ActiveChild();
  if (w) SaveTo(*w, w->FileName);
}

void TFileCommands::MenuSaveAsClick(TChildForm* target) {
  TChildForm* w = target ? target : frame_.ActiveChild();
  if (!w) return;
  QString p;
  if (!Prompter().ExecuteFileDialog(*SaveDialog1, p)) {
    frame_.UpdateCommands();
    return;
  }
  const QString name = QFileInfo(p).fileName();
  // The question comes up only for an existing file, and an answer other than Yes leaves file and
  // window as they were.
  if (QFileInfo::exists(p) &&
      MessageDlg(frame_.Window(), "ファイル [" + name + "] は既に存在します.\r\n上書きしますか?",
                 QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Yes) != QMessageBox::Yes)
    return;
  // The window takes the name only once the file is there: a failed save leaves it as it
  // was, so that a later Save does not aim at a file that was never written.
  SaveTo(*w, p);
  w->setWindowTitle(name);
  w->FileName = p;
  frame_.UpdateCommands();
}

void TFileCommands::SaveByPattern(TChildForm& w, const QString& folder, const QString& pattern) {
  QString into = folder;
  if (into.isEmpty()) into = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  // Breaks the time down as local time into the caller's own struct, not into the shared buffer
  // that localtime uses.
  localtime_r(&now, &when);
  std::filesystem::path saved;
  try {
    // Returns the path actually written, which the window takes below. A throw here skips those
    // updates.
    saved = quorv::SaveImageFileByPattern(w.Picture(), ToPath(into), pattern.toStdString(), when);
  } catch (const quorv::TSaveError& e) {
    throw std::runtime_error(e.Japanese());
  }
  const QString p = QString::fromStdString(saved.string());
  w.Modified = false;
  w.setWindowTitle(QFileInfo(p).fileName());
  w.FileName = p;
  frame_.UpdateCommands();
}

void TFileCommands::OpenDroppedFiles(const QStringList& files) {
  QWidget* window = frame_.Window();
  window->raise();
  window->activateWindow();
  // The first file that fails ends the loop; its error is reported.
  Guarded(window, [&] {
    // With three files of which the second fails, the first stays open and the third is not tried.
    for (const QString& f : files) OpenImageFile(f);
  });
}
