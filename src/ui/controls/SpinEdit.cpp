/*
 * The number is taken from the box's text rather than from QSpinBox's own value, so callers see
 * what is being typed before any correction.
 */
#include "ui/controls/SpinEdit.h"

#include <QLineEdit>
#include <limits>

TSpinEdit::TSpinEdit(int minValue, int maxValue, QWidget* parent)
    : QSpinBox(parent), bounded_(minValue != 0 || maxValue != 0), fallback_(minValue) {
  if (bounded_)
    setRange(minValue, maxValue);
  else
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::Change);
}

int TSpinEdit::Value() const {
  bool ok = false;
  const int v = lineEdit()->text().trimmed().toInt(&ok, 10);
  return ok ? v : fallback_;
}

void TSpinEdit::SetValue(int value) { setValue(value); }

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  // Writes the number back through setValue, which clamps it: with bounds 10 to 50, a typed 5 or
  // an empty box becomes 10.
  if (bounded_) SetValue(Value());
  QSpinBox::focusOutEvent(event);
}
