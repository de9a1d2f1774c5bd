#pragma once
// Pictures of interface text as the screen shows it: real widgets (a menu, a dialog)
// rendered by the style, and plain painted text, horizontal or in vertical columns.
#include <QFont>
#include <QImage>
#include <QString>

#include "SetTexts.h"

struct Look {
  QFont font;
  int scale = 1;  // device pixels per logical pixel
  bool dark = false;
};

// Each returns the picture and sets *reference to its text, one line per line of the
// picture (columns for vertical text, in reading order).
QImage renderMenu(const std::vector<MenuEntry>& entries, const Look& look, QString* reference);
QImage renderDialog(const DialogText& text, const Look& look, QString* reference);
QImage renderParagraph(const QStringList& lines, const Look& look, QString* reference);
QImage renderColumns(const QStringList& columns, const Look& look, QString* reference);
