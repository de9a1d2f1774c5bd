/*
 * Opens a help file through the desktop and derives its path from an executable's.
 */
#include "help/ChmHelp.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void ShowChmHelp(const QString& FileName) {
  if (QFileInfo::exists(FileName)) QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

QString HelpFileOf(const QString& executable) {
  const QFileInfo info(executable);
  const QString name = info.fileName();
  // A leading dot starts no extension: ".tool" gives ".tool.chm", "tool.exe" gives "tool.chm".
  const qsizetype dot = name.lastIndexOf('.');
  return info.path() + "/" + (dot > 0 ? name.left(dot) : name) + ".chm";
}
