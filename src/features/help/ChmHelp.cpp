/*
 * Works out from an executable's path where its help file lies, and shows help to the user. The
 * path functions only build names and look at what exists on disk, while two others ask the
 * desktop which programs it has. ShowChmHelp joins both: it gets a target from HelpTarget and
 * turns an empty target or a failed opening into a message.
 */
#include "features/help/ChmHelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "ui/seams/Dialogs.h"

QString HelpFileOf(const QString& executable) {
  const QFileInfo info(executable);
  const QString name = info.fileName();
  // Only the last extension goes, and a leading dot does not start one: "a.b.exe" gives "a.b.chm",
  // ".tool" gives ".tool.chm".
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
  // When neither file exists the path beside the executable comes back, so callers must expect a
  // name without a file.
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

namespace {

// Whether the desktop names a program for files of the MIME type (asked through xdg-mime).
bool DesktopHasProgramFor(const QString& mimeType) {
  QProcess p;
  p.start("xdg-mime", {"query", "default", mimeType});
  // Blocks the caller for at most five seconds; a program that cannot be started also makes
  // waitForFinished return false.
  if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return false;
  return !p.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool ChmViewerInstalled() { return DesktopHasProgramFor("application/vnd.ms-htmlhelp"); }

bool BrowserInstalled() {
  return DesktopHasProgramFor("text/html") || !qEnvironmentVariableIsEmpty("BROWSER") ||
         !QStandardPaths::findExecutable("x-www-browser").isEmpty();
}

void ShowChmHelp(QWidget* owner, const QString& FileName) {
  const QUrl target = HelpTarget(FileName, ChmViewerInstalled());
  if (target.isEmpty())
    MessageDlg(owner, "ヘルプファイル " + FileName + " が見つかりません。", QMessageBox::Warning,
               QMessageBox::Ok);
  // The desktop's opener starts without telling whether anything can show the page.
  else if ((target.toLocalFile() != FileName && !BrowserInstalled()) ||
           !QDesktopServices::openUrl(target))
    MessageDlg(owner, "ヘルプ " + target.toLocalFile() + " を開くプログラムがありません。",
               QMessageBox::Warning, QMessageBox::Ok);
}
