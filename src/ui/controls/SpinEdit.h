// TSpinEdit: a number box with arrows whose value is the number in its box.
//
// The value is the box's text read as a decimal integer, or the lower bound when
// the text is not a number (0 when the box has no bounds). A box with bounds
// brings its number into them when the value is set by code or the arrows, and
// when it loses the focus; while the user types, the raw number is read. Every
// change of the text, by the user or by code, raises Change.
#pragma once

#include <QSpinBox>

class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  // minValue == maxValue == 0: no bounds.
  TSpinEdit(int minValue, int maxValue, QWidget* parent = nullptr);

  int Value() const;
  void SetValue(int value);
  bool Bounded() const { return bounded_; }

 signals:
  void Change();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool bounded_;
  int fallback_;
};
