// Showing the compiled HTML help file. There is no HTML Help library on this
// platform, so the file is opened with the program the desktop associates with it.
#pragma once

#include <QString>

// Opens FileName with its associated program when the file exists; nothing otherwise.
// Nothing is reported either way.
void ShowChmHelp(const QString& FileName);

// The help file of an executable: its path with the extension replaced by (or, without
// one, extended by) ".chm".
QString HelpFileOf(const QString& executable);
