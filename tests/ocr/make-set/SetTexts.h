#pragma once
// The known texts the picture set shows: ordinary interface Japanese, written for the set.
#include <QString>
#include <QStringList>
#include <vector>

// A menu entry: its label with an & before the mnemonic, its shortcut ("" for none).
// A label "-" is a separator.
struct MenuEntry {
  QString label;
  QString shortcut;
  bool enabled = true;
  bool submenu = false;
};

struct DialogText {
  QString title;
  QStringList message;  // one line each
  QStringList buttons;  // labels with & before the mnemonic
  int icon;             // a QStyle::StandardPixmap
};

const std::vector<std::vector<MenuEntry>>& setMenus();
const std::vector<DialogText>& setDialogs();
// Lines of horizontal paragraphs mixing Japanese, English words and numbers.
const std::vector<QStringList>& setParagraphs();
// Columns of vertical text, in reading order (the first is drawn rightmost).
const std::vector<QStringList>& setColumns();
