/*
 * Keeps a push button inside a line edit and ties its visibility, the text margin and the
 * background colour to the focus. Focus, size and style changes all end in UpdateButton, which
 * recomputes the state from scratch, so it may be called at any time. A mouse click and Ctrl+Enter
 * both pass through the button's clicked signal to OnButtonClick.
 */
#include "ui/controls/EllipsEd.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

TEllipsesButton::TEllipsesButton(QWidget* parent) : QAbstractButton(parent) {
  // Pressing the button must leave the focus in the edit; with esEllipses, losing it would hide
  // the button in mid-click.
  setFocusPolicy(Qt::NoFocus);
  // Without its own cursor the button would inherit the text cursor of the edit around it.
  setCursor(Qt::ArrowCursor);
}

void TEllipsesButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
  // Three dots of 2 x 2 pixels with 2 pixels between them, moved by one while held.
  const int shift = isDown() ? 1 : 0;
  // The dots span 3 * 2 + 2 * 2 = 10 pixels: a button 20 wide and 20 high draws them from 5, 10,
  // or from 6, 11 while held.
  const int x = (width() - 10) / 2 + shift, y = height() / 2 + shift;
  for (int i = 0; i < 3; ++i) p.fillRect(x + i * 4, y, 2, 2, Qt::black);
}

TEllipsesEdit::TEllipsesEdit(QWidget* parent)
    : QLineEdit(parent), button_(new TEllipsesButton(this)) {
  color_ = palette().color(QPalette::Base);
  connect(button_, &QAbstractButton::clicked, this, [this] {
    if (OnButtonClick) OnButtonClick(*this);
  });
  UpdateButton();
}

void TEllipsesEdit::SetEditStyle(TEditStyle value) {
  editStyle_ = value;
  UpdateButton();
}

void TEllipsesEdit::SetColor(const QColor& value) {
  color_ = value;
  // The new colour shows at once only in the state it belongs to; otherwise the next focus change
  // applies it.
  if (hasFocus()) ApplyColor(value);
}

void TEllipsesEdit::SetDeactiveColor(const QColor& value) {
  deactiveColor_ = value;
  if (!hasFocus()) ApplyColor(value);
}

void TEllipsesEdit::ApplyColor(const QColor& c) {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, c);
  setPalette(pal);
}

void TEllipsesEdit::UpdateButton() {
  showButton_ = editStyle_ == esAlwaysEllipses || (editStyle_ == esEllipses && hasFocus());
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Inside the frame, as high as the text area.
  const int frame = std::max(style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this), 0);
  // With width 200, frame 2 and extent 16 the button starts at 182. The height is kept at 1 or
  // more for an edit lower than its two frame edges.
  button_->setGeometry(width() - frame - w, frame, w, std::max(height() - 2 * frame, 1));
  button_->setVisible(showButton_);
  setTextMargins(0, 0, showButton_ ? w : 0, 0);
}

void TEllipsesEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  UpdateButton();
}

void TEllipsesEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  ApplyColor(color_);
  UpdateButton();
}

void TEllipsesEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Catches what the key handler lets through, such as pasted text or a letter typed over a
  // selection.
  if (FirstCharUpper && !text().isEmpty() && text()[0].isLower())
    setText(text()[0].toUpper() + text().mid(1));
  ApplyColor(deactiveColor_);
  UpdateButton();
}

void TEllipsesEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (event->modifiers() & Qt::ControlModifier) {
      if (showButton_) button_->click();
      return;
    }
    // The text stays and is selected again; a dialog's default button takes the key.
    selectAll();
    // An ignored key event travels on to the parent, which is how the dialog gets to see Enter.
    event->ignore();
    return;
  }
  // Only an empty edit gets here, so a letter typed in front of existing text is left to the
  // focus-out step.
  if (FirstCharUpper && text().isEmpty() && event->text().size() == 1) {
    const QChar c = event->text()[0];
    if (c >= 'a' && c <= 'z') {
      insert(c.toUpper());
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}
