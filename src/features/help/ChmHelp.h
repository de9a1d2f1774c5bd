// Showing the compiled HTML help file. There is no HTML Help library on this
// platform: the file opens with the program the desktop associates with CHM files,
// and where there is none, the same pages open as plain HTML in the browser.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// The help file of an executable: its path with the extension replaced by (or, without
// one, extended by) ".chm".
QString HelpFileOf(const QString& executable);

// Where the help file of an installed executable lives: the file beside it when that
// exists (a build folder), else <prefix>/share/<name>/<name>.chm for <prefix>/bin/<name>.
QString FindHelpFile(const QString& executable);

// The plain HTML start page that accompanies a help file: <name>-help/index.html in
// the help file's folder.
QString HtmlStartPageOf(const QString& helpFile);

// What to open for the help file: the file itself when it exists and a program for
// CHM files is installed, else the HTML start page when it exists; empty when neither.
QUrl HelpTarget(const QString& helpFile, bool chmViewerInstalled);

// Whether the desktop names a program for CHM files (asked through xdg-mime).
bool ChmViewerInstalled();

// Whether the desktop can show an HTML page: it names a program for text/html, or the
// opener's fallbacks are there ($BROWSER, x-www-browser).
bool BrowserInstalled();

// Opens the help file as HelpTarget chooses; says so in a message box when there is
// nothing to open or nothing on the desktop to open it with.
void ShowChmHelp(QWidget* owner, const QString& FileName);
