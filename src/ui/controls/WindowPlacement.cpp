#include "ui/controls/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMargins>
#include <QWidget>

namespace {

QMargins FrameMargins(const QWidget& w) {
  const QRect f = w.frameGeometry(), g = w.geometry();
  return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                  f.bottom() - g.bottom());
}

QMargins ExpectedFrameMargins(const QWidget& window, const QWidget& owner) {
  const QMargins own = FrameMargins(window);
  return own.isNull() ? FrameMargins(owner) : own;
}

}  // namespace

void PlaceFrameAt(QWidget& window, QPoint frameTopLeft, const QWidget& owner) {
  const QMargins m = ExpectedFrameMargins(window, owner);
  // The client area is placed: that is what every platform honours alike.
  window.setGeometry(QRect(frameTopLeft + QPoint(m.left(), m.top()), window.size()));
}

int FrameWidth(const QWidget& window, const QWidget& owner) {
  const QMargins m = ExpectedFrameMargins(window, owner);
  return window.width() + m.left() + m.right();
}

int TitleFitWidth(const QWidget& window) {
  // Title bars use a bold face of about the desktop's font size, and keep about
  // 100 pixels for the window icon, three buttons and their margins.
  QFont f = QApplication::font();
  f.setBold(true);
  return QFontMetrics(f).horizontalAdvance(window.windowTitle()) + 100;
}
