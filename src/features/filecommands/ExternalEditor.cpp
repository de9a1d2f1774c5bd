/*
 * Sends the active picture through an exchange file to another program and puts the result back
 * into the same window. The wait keeps processing events, so menus work and windows can close
 * meanwhile; the running flag and the guarded window pointer exist for that.
 */
#include "features/filecommands/ExternalEditor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/imagefiles/ImageFiles.h"
#include "core/settings/IniGT.h"
#include "features/filecommands/FileCommands.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Frame.h"

uint32_t RunAndWait(const QString& Program, const QStringList& Arguments) {
  QProcess process;
  process.setProgram(Program);
  process.setArguments(Arguments);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  // -1 sets no time limit, so false means that the start failed.
  if (!process.waitForStarted(-1)) return kRunFailed;
  while (!process.waitForFinished(100)) {
    // waitForFinished also returns false for a process that has already ended, which processEvents
    // may have noticed. Without this check the loop would not end.
    if (process.state() == QProcess::NotRunning) break;
    QCoreApplication::processEvents();
  }
  return uint32_t(process.exitCode());
}

std::filesystem::path EditorWorkFile(const std::filesystem::path& iniFileName) {
  return iniFileName.parent_path() / "work.bmp";
}

TExternalEditor::TExternalEditor(TFrame& frame) : frame_(frame) {}

void TExternalEditor::MenuPaintClick() {
  TChildForm* w = frame_.ActiveChild();
  if (!w || editorRunning_) return;
  const QString PictEditor = frame_.EditorProgram();
  quorv::TBitmap work = w->Picture();
  const std::filesystem::path file = EditorWorkFile(frame_.Settings().Path());
  SaveImageFileForUser(work, file);
  QThread::msleep(200);

  // One edit at a time, for every window: they all share the exchange file.
  QPointer<TChildForm> window(w);
  // Set before the wait, because its event processing can deliver another click on this command.
  editorRunning_ = true;
  frame_.UpdateCommands();
  const uint32_t result = RunAndWait(PictEditor, {QString::fromStdString(file.string())});
  // Cleared before the failure check, so that the throw below does not leave the command blocked.
  editorRunning_ = false;
  frame_.UpdateCommands();
  std::error_code ignored;
  if (result == kRunFailed) {
    std::filesystem::remove(file, ignored);
    throw std::runtime_error("外部画像エディタ \"" + PictEditor.toStdString() +
                             "\" を起動できませんでした.設定を確認してください.");
  }
  // The pointer turns null when the window is destroyed; the hidden test covers one that is closed
  // but not yet deleted.
  if (!window || window->isHidden()) {  // closed while the editor ran: the result is dropped
    std::filesystem::remove(file, ignored);
    return;
  }
  work = quorv::LoadImageFile(file);
  std::filesystem::remove(file);
  // One step of the window's history, from the picture it shows now.
  window->ReplaceImage(std::move(work));
}
