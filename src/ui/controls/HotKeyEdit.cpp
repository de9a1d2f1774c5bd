#include "ui/controls/HotKeyEdit.h"

#include <QKeyEvent>

#include "core/settings/ShortCutText.h"
#include "ui/seams/ShortCutKeys.h"

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);  // typed keys are recorded, never inserted
  setContextMenuPolicy(Qt::NoContextMenu);
  SetHotKey(0);
}

void THotKeyEdit::SetHotKey(quorv::TShortCut value) {
  hotKey_ = value;
  const std::string text = quorv::ShortCutToText(value);
  setText(text.empty() ? QStringLiteral("なし") : QString::fromStdString(text));
}

bool THotKeyEdit::event(QEvent* e) {
  // Combinations that are menu or dialog shortcuts elsewhere are recorded here first.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
      e->accept();
      return true;
    }
  }
  return QLineEdit::event(e);
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = event->key();
  const bool plain = !(mods & ~Qt::ShiftModifier);
  if (plain && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                key == Qt::Key_Enter || key == Qt::Key_Escape)) {
    event->ignore();  // focus moves, or the dialog's default or cancel button acts
    return;
  }
  if (!mods && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
    SetHotKey(0);
    return;
  }
  // A lone modifier key gives no shortcut and leaves the value alone.
  if (const quorv::TShortCut sc = KeyToShortCut(key, mods)) SetHotKey(sc);
}
