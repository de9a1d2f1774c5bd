#include "Render.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// A grey palette: the pictures are stored in 8-bit grey and keep their look.
QPalette themePalette(bool dark) {
  const QColor window = dark ? QColor(0x2d, 0x2d, 0x2d) : QColor(0xef, 0xef, 0xef);
  const QColor button = dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xe4, 0xe4, 0xe4);
  const QColor text = dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x1b, 0x1b, 0x1b);
  const QColor disabled = dark ? QColor(0x80, 0x80, 0x80) : QColor(0x90, 0x90, 0x90);
  QPalette palette(button, window);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  palette.setColor(QPalette::Base, dark ? QColor(0x23, 0x23, 0x23) : Qt::white);
  palette.setColor(QPalette::Highlight, dark ? QColor(0x60, 0x60, 0x60) : QColor(0xb8, 0xb8, 0xb8));
  palette.setColor(QPalette::HighlightedText, text);
  return palette;
}

// The pixmap in grey, its transparency kept: a dialog's coloured icon would keep the
// picture out of 8-bit grey.
QPixmap greyed(const QPixmap& pixmap) {
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(row[x]);
      row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
    }
  }
  return QPixmap::fromImage(image);
}

QColor paperColour(bool dark) { return dark ? QColor(0x1e, 0x1e, 0x1e) : Qt::white; }
QColor inkColour(bool dark) { return dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(0x1e, 0x1e, 0x1e); }

QString withoutMnemonic(QString label) { return label.remove(u'&'); }

void dress(QWidget& widget, const Look& look) {
  widget.setPalette(themePalette(look.dark));
  widget.setFont(look.font);
}

// Shows the widget on the display, waits until it is on the screen and renders it at
// the look's scale, as the screen would draw it.
QImage shoot(QWidget& widget, const Look& look) {
  QDeadlineTimer deadline(5000);
  while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  QImage image(widget.size() * look.scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(look.scale);
  image.fill(widget.palette().window().color());
  widget.render(&image);
  widget.hide();
  image.setDevicePixelRatio(1);
  return image;
}

// The part of image that differs from background, with pad pixels of background around.
QImage cropToInk(const QImage& image, QColor background, int pad) {
  const QRgb paper = background.rgb();
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((row[x] & 0xffffff) != (paper & 0xffffff)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return image;
  const QRect ink(QPoint(left, top), QPoint(right, bottom));
  return image.copy(ink.adjusted(-pad, -pad, pad, pad).intersected(image.rect()));
}

// A blank page for painted text of the given logical size, and the painter on it.
QImage page(QSizeF size, const Look& look) {
  QImage image((size * look.scale).toSize(), QImage::Format_RGB32);
  image.setDevicePixelRatio(look.scale);
  image.fill(paperColour(look.dark));
  return image;
}

QImage finish(QImage image, const Look& look) {
  image.setDevicePixelRatio(1);
  return cropToInk(image, paperColour(look.dark), 8 * look.scale);
}

// Characters drawn turned a quarter clockwise in vertical writing, and the ones moved to
// the upper right of their square.
const QString kTurned = QStringLiteral("ー―…‥〜～（）「」『』【】〔〕［］｛｝〈〉《》＜＞：；＝−");
const QString kCommas = QStringLiteral("、。，．");
const QString kSmallKana = QStringLiteral("ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ");

}  // namespace

QImage renderMenu(const std::vector<MenuEntry>& entries, const Look& look, QString* reference) {
  QMenu menu;
  dress(menu, look);
  QStringList lines;
  for (const MenuEntry& entry : entries) {
    if (entry.label == u"-") {
      menu.addSeparator();
      continue;
    }
    QAction* action;
    if (entry.submenu) {
      QMenu* sub = menu.addMenu(entry.label);
      sub->addAction(QStringLiteral("項目"));
      action = sub->menuAction();
    } else {
      action = menu.addAction(entry.label);
    }
    action->setEnabled(entry.enabled);
    QString line = withoutMnemonic(entry.label);
    if (!entry.shortcut.isEmpty()) {
      action->setShortcut(QKeySequence(entry.shortcut));
      line += u' ' + action->shortcut().toString(QKeySequence::NativeText);
    }
    lines << line;
  }
  menu.popup(QPoint(40, 40));
  *reference = lines.join(u'\n');
  return shoot(menu, look);
}

QImage renderDialog(const DialogText& text, const Look& look, QString* reference) {
  QWidget dialog(nullptr, Qt::Dialog);
  dress(dialog, look);
  auto* outer = new QVBoxLayout(&dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The title bar, drawn in the dialog as a client-side decoration.
  auto* title = new QLabel(text.title);
  QFont bold = look.font;
  bold.setBold(true);
  title->setFont(bold);
  title->setAutoFillBackground(true);
  QPalette bar = title->palette();
  bar.setColor(QPalette::Window, look.dark ? QColor(0x24, 0x24, 0x24) : QColor(0xd8, 0xd8, 0xd8));
  title->setPalette(bar);
  title->setContentsMargins(12, 6, 12, 6);
  outer->addWidget(title);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(16, 16, 24, 16);
  body->setSpacing(16);
  auto* icon = new QLabel;
  const auto standard = static_cast<QStyle::StandardPixmap>(text.icon);
  icon->setPixmap(greyed(dialog.style()->standardIcon(standard).pixmap(QSize(32, 32), look.scale)));
  body->addWidget(icon, 0, Qt::AlignTop);
  body->addWidget(new QLabel(text.message.join(u'\n')), 1);
  outer->addLayout(body);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 0, 16, 12);
  buttons->addStretch(1);
  QStringList labels;
  for (const QString& label : text.buttons) {
    buttons->addWidget(new QPushButton(label));
    labels << withoutMnemonic(label);
  }
  outer->addLayout(buttons);

  dialog.show();
  *reference = QStringList{text.title, text.message.join(u'\n'), labels.join(u' ')}.join(u'\n');
  return shoot(dialog, look);
}

QImage renderParagraph(const QStringList& lines, const Look& look, QString* reference) {
  const QFontMetricsF metrics(look.font);
  const double pitch = metrics.lineSpacing() * 1.3, margin = 16;
  double width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  QImage image = page(QSizeF(width + 2 * margin, lines.size() * pitch + 2 * margin), look);
  QPainter painter(&image);
  painter.setFont(look.font);
  painter.setPen(inkColour(look.dark));
  for (int i = 0; i < lines.size(); ++i)
    painter.drawText(QPointF(margin, margin + i * pitch + metrics.ascent()), lines[i]);
  painter.end();
  *reference = lines.join(u'\n');
  return finish(image, look);
}

// Columns top to bottom, right to left, one square per character; the characters that
// change in vertical writing are turned or moved as a vertical font would draw them.
QImage renderColumns(const QStringList& columns, const Look& look, QString* reference) {
  const QFontMetricsF metrics(look.font);
  const double em = metrics.horizontalAdvance(u'国'), pitch = em * 1.7, margin = 16;
  qsizetype longest = 0;
  for (const QString& column : columns) longest = std::max(longest, column.size());
  const double width = columns.size() * pitch + 2 * margin;
  QImage image = page(QSizeF(width, longest * em + 2 * margin), look);
  QPainter painter(&image);
  painter.setFont(look.font);
  painter.setPen(inkColour(look.dark));
  for (int c = 0; c < columns.size(); ++c) {
    const double centreX = width - margin - (c + 0.5) * pitch;
    for (int i = 0; i < columns[c].size(); ++i) {
      const QChar ch = columns[c][i];
      painter.save();
      // The square's centre; the ideographic em box lies 0.88 em above the baseline.
      painter.translate(centreX, margin + (i + 0.5) * em);
      if (kTurned.contains(ch)) painter.rotate(90);
      if (kCommas.contains(ch)) painter.translate(0.55 * em, -0.55 * em);
      if (kSmallKana.contains(ch)) painter.translate(0.1 * em, -0.12 * em);
      painter.drawText(QPointF(-metrics.horizontalAdvance(ch) / 2, 0.38 * em), QString(ch));
      painter.restore();
    }
  }
  painter.end();
  *reference = columns.join(u'\n');
  return finish(image, look);
}
