// The frame's file commands: open, save, save as, and files dropped on the frame.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>

#include "documents/ChildUnit.h"
#include "files/ImageFiles.h"
#include "shell/Dialogs.h"
#include "shell/MainUnit.h"

namespace {

std::filesystem::path ToPath(const QString& fileName) {
  return std::filesystem::path(fileName.toStdString());
}

}  // namespace

void TMainForm::ConnectFileCommands() {
  // Without this Qt delivers no drag or drop events to the frame.
  setAcceptDrops(true);
  On(MenuOpen, &TMainForm::MenuOpenClick);
  On(BtnOpen, &TMainForm::MenuOpenClick);
  On(MenuSave, &TMainForm::MenuSaveActiveClick);
  On(BtnSave, &TMainForm::MenuSaveActiveClick);
  On(MenuSaveAs, &TMainForm::MenuSaveAsActiveClick);
  On(BtnSaveAs, &TMainForm::MenuSaveAsActiveClick);
}

void TMainForm::OpenImageFile(const QString& fileName) {
  const quorv::TBitmap bmp = quorv::LoadImageFile(ToPath(fileName));
  // A picture without width opens no window and gives no message.
  if (bmp.Width() <= 0) return;
  TChildForm* child = AddChildForm(bmp, QFileInfo(fileName).fileName());
  // The window keeps the full path for later saves, while its caption gets just the file's name.
  child->FileName = fileName;
  child->Modified = false;
}

void TMainForm::MenuOpenClick() {
  QString fileName;
  if (Prompter().ExecuteFileDialog(*OpenDialog1, fileName)) OpenImageFile(fileName);
}

void TMainForm::MenuSaveClick(TChildForm* target) {
  // Without a target the command works on the active window, and it does nothing when there is
  // none.
  TChildForm* w = target ? target : ActiveChild();
  if (!w) return;
  quorv::SaveImageFile(w->Image1->Bitmap(), ToPath(w->FileName));
  // Reached only once the file is written; an exception from saving leaves the flag as it was.
  w->Modified = false;
}

void TMainForm::MenuSaveAsClick(TChildForm* target) {
  TChildForm* w = target ? target : ActiveChild();
  if (!w) return;
  QString p;
  if (!Prompter().ExecuteFileDialog(*SaveDialog1, p)) {
    UpdateCommands();
    return;
  }
  const QString name = QFileInfo(p).fileName();
  // Answering No leaves before the window's title or path has changed, so a later Save still goes
  // to the old file.
  if (QFileInfo::exists(p) &&
      MessageDlg(this, "ファイル [" + name + "] は既に存在します.\r\n上書きしますか?",
                 QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Yes) != QMessageBox::Yes)
    return;
  w->setWindowTitle(name);
  // The path has to be set before MenuSaveClick, which takes its destination from the window.
  w->FileName = p;
  MenuSaveClick(w);
  UpdateCommands();
}

// These two pass no target, so the menu entries and buttons act on the active window.
void TMainForm::MenuSaveActiveClick() { MenuSaveClick(); }
void TMainForm::MenuSaveAsActiveClick() { MenuSaveAsClick(); }

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Accepts on the presence of URLs alone; dropEvent sorts out which are local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  QStringList files;
  // Web addresses and other URLs that are not local are left out, so a drop of nothing else opens
  // no file.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  event->acceptProposedAction();
  OpenDroppedFiles(files);
}

void TMainForm::OpenDroppedFiles(const QStringList& files) {
  raise();
  activateWindow();
  // The first file that fails ends the loop; its error is reported.
  Guarded([&] {
    // Files opened before a failing one keep their windows.
    for (const QString& f : files) OpenImageFile(f);
  });
}
