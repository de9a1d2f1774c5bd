// TEllipsesEdit: a single-line edit with a built-in "..." button inside its right
// end (as wide as the style's scroll-bar extent; the text never runs under it).
// EditStyle decides when the button shows; the edit takes Color while focused and
// DeactiveColor otherwise.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <functional>

enum TEditStyle { esNormal, esEllipses, esAlwaysEllipses };

// The button face: three small black dots, sunken while held.
class TEllipsesButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TEllipsesButton(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TEllipsesEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEllipsesEdit(QWidget* parent = nullptr);

  TEditStyle EditStyle() const { return editStyle_; }
  void SetEditStyle(TEditStyle value);
  // The colour while focused (the one the edit had when its form was built).
  QColor Color() const { return color_; }
  void SetColor(const QColor& value);
  // The colour while not focused; white after construction.
  QColor DeactiveColor() const { return deactiveColor_; }
  void SetDeactiveColor(const QColor& value);
  // Upper-cases a lower-case ASCII letter typed first, and the first character when
  // the edit loses the focus.
  bool FirstCharUpper = false;
  // Raised with the edit after a click of the button.
  std::function<void(TEllipsesEdit& Sender)> OnButtonClick;

  TEllipsesButton* Button() const { return button_; }
  bool ButtonShown() const { return showButton_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateButton();
  void ApplyColor(const QColor& c);

  TEllipsesButton* button_;
  TEditStyle editStyle_ = esEllipses;
  QColor color_;
  QColor deactiveColor_ = Qt::white;
  bool showButton_ = false;
};
