/*
 * Follows the pointer through a label: entering swaps the text colour, the first move shows the
 * hint window, and leaving undoes both. A left press opens the target and hides the hint. The
 * showHintForm_ flag ties these handlers together, so the hint is set up once per showing and
 * hidden only when it is up. Colours are changed through the palette's WindowText role, which
 * QLabel draws its text with.
 */
#include "ui/controls/URLLink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

TURLHintForm::TURLHintForm()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Showing the hint must not take activation away from the window that holds the link.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
}

void TURLHintForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.drawText(QRect(2, 2, width() - 2, height() - 2), Qt::AlignLeft | Qt::AlignTop, Text);
}

TURLLink::TURLLink(QWidget* parent) : QLabel(parent), hintForm_(new TURLHintForm) {
  FHintFormColor = palette().color(QPalette::ToolTipBase);
  FHintFormFont = font();
  SetFontColor(Qt::blue);
  setCursor(Qt::PointingHandCursor);
  // Without tracking, move events arrive only while a button is held, and hovering would never
  // show the hint.
  setMouseTracking(true);
}

// The hint is a top-level window without a parent, so Qt does not delete it along with the label.
TURLLink::~TURLLink() { delete hintForm_; }

void TURLLink::SetURLType(TURLtype value) {
  FURLtype = value;
  update();
}
void TURLLink::SetLink(const QString& value) {
  FLink = value;
  update();
}
void TURLLink::SetLinkColor(const QColor& value) {
  // The colour is only stored here; the text takes it when the pointer next enters.
  FLinkColor = value;
  update();
}
void TURLLink::SetHintFormColor(const QColor& value) {
  FHintFormColor = value;
  update();
}
void TURLLink::SetHintOffsetX(int value) {
  FHintOffsetX = value;
  update();
}
void TURLLink::SetHintOffsetY(int value) {
  FHintOffsetY = value;
  update();
}
void TURLLink::SetEnableShowHint(bool value) {
  FEnableShowHint = value;
  update();
}

QString TURLLink::Target() const { return FURLtype == tpMAIL ? "mailto:" + FLink : FLink; }

void TURLLink::SetFontColor(const QColor& c) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, c);
  setPalette(pal);
}

void TURLLink::HideHint() {
  if (!showHintForm_) return;
  hintForm_->hide();
  showHintForm_ = false;
}

void TURLLink::enterEvent(QEnterEvent* event) {
  // The current colour is remembered before it is overwritten, so leaving restores whatever the
  // label had on entry.
  FFontColor = palette().color(QPalette::WindowText);
  SetFontColor(FLinkColor);
  QLabel::enterEvent(event);
}

void TURLLink::leaveEvent(QEvent* event) {
  SetFontColor(FFontColor);
  HideHint();
  QLabel::leaveEvent(event);
}

void TURLLink::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  if (!FEnableShowHint || showHintForm_) return;
  // Shown once beside the pointer; it stays where it appeared.
  QPalette pal = hintForm_->palette();
  // Colour, font and text are copied to the hint at each showing, so changes made while it is up
  // wait for the next one.
  pal.setColor(QPalette::Window, FHintFormColor);
  hintForm_->setPalette(pal);
  hintForm_->setFont(FHintFormFont);
  hintForm_->Text = FLink;
  const QFontMetrics fm(FHintFormFont);
  // The extra pixels leave room for the text's 2, 2 origin and a small edge: an advance of 100
  // gives a width of 106.
  hintForm_->resize(fm.horizontalAdvance(FLink) + 6, fm.height() + 3);
  const QPoint pointer = event->globalPosition().toPoint();
  // With the default offsets of 15, a pointer at 200, 300 puts the hint at 215, 315, clear of the
  // pointer itself.
  hintForm_->move(pointer.x() + FHintOffsetX, pointer.y() + FHintOffsetY);
  hintForm_->show();
  showHintForm_ = true;
}

void TURLLink::mousePressEvent(QMouseEvent* event) {
  update();
  QLabel::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  QDesktopServices::openUrl(QUrl(Target()));
  // This also resets the flag, so a further move over the label shows the hint again.
  HideHint();
}
