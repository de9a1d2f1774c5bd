// THotKeyEdit: a field that records one key combination and shows it in the
// shortcut text form ("Ctrl+F11"). Backspace or Delete without modifiers clears it;
// Tab, Enter and Escape without modifiers keep their usual dialog meaning.
#pragma once

#include <QLineEdit>

#include "core/desktop/DesktopServices.h"

class THotKeyEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit THotKeyEdit(QWidget* parent = nullptr);

  quorv::TShortCut HotKey() const { return hotKey_; }
  void SetHotKey(quorv::TShortCut value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  quorv::TShortCut hotKey_ = 0;
};
