#include "features/help/ChmHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "ui/seams/Dialogs.h"

QString HelpFileOf(const QString& executable) {
  const QFileInfo info(executable);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf('.');
  return info.path() + "/" + (dot > 0 ? name.left(dot) : name) + ".chm";
}

QString FindHelpFile(const QString& executable) {
  const QString beside = HelpFileOf(executable);
  if (QFileInfo::exists(beside)) return beside;
  const QFileInfo chm(beside);
  const QString base = chm.completeBaseName();
  const QString installed =
      QDir::cleanPath(chm.path() + "/../share/" + base + "/" + chm.fileName());
  return QFileInfo::exists(installed) ? installed : beside;
}

QString HtmlStartPageOf(const QString& helpFile) {
  const QFileInfo chm(helpFile);
  return chm.path() + "/" + chm.completeBaseName() + "-help/index.html";
}

QUrl HelpTarget(const QString& helpFile, bool chmViewerInstalled) {
  if (chmViewerInstalled && QFileInfo(helpFile).isFile()) return QUrl::fromLocalFile(helpFile);
  const QString page = HtmlStartPageOf(helpFile);
  if (QFileInfo(page).isFile()) return QUrl::fromLocalFile(page);
  return {};
}

bool ChmViewerInstalled() {
  QProcess p;
  p.start("xdg-mime", {"query", "default", "application/vnd.ms-htmlhelp"});
  if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return false;
  return !p.readAllStandardOutput().trimmed().isEmpty();
}

void ShowChmHelp(QWidget* owner, const QString& FileName) {
  const QUrl target = HelpTarget(FileName, ChmViewerInstalled());
  if (target.isEmpty())
    MessageDlg(owner, "ヘルプファイル " + FileName + " が見つかりません。", QMessageBox::Warning,
               QMessageBox::Ok);
  else if (!QDesktopServices::openUrl(target))
    MessageDlg(owner, "ヘルプ " + target.toLocalFile() + " を開くプログラムがありません。",
               QMessageBox::Warning, QMessageBox::Ok);
}
