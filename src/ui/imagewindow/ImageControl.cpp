#include "ui/imagewindow/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "core/bitmap/Canvas.h"
#include "platform/x11/NativePointer.h"

namespace {

// The device pixel where the picture starts for a widget corner at p (which lies
// between two pixels at fractional scale factors).
QPoint CornerPixel(QPointF p) {
  return QPoint(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)));
}

// The device pixel holding the pointer position p; the tolerance absorbs the
// rounding of the trip from device pixels to units and back.
QPoint PixelUnder(QPointF p) {
  constexpr double kTolerance = 1.0 / 1024;
  return QPoint(int(std::floor(p.x() + kTolerance)), int(std::floor(p.y() + kTolerance)));
}

}  // namespace

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);  // keys for markup: Delete, typed text
  pixelSize_ = size();
  quorv::WatchNativePointer();
}

void TImageControl::SetPixelSize(int width, int height) {
  pixelSize_ = QSize(std::max(0, width), std::max(0, height));
  FitWidget();
  update();
}

void TImageControl::FitWidget() {
  const qreal dpr = devicePixelRatioF();
  resize(int(std::ceil(pixelSize_.width() / dpr)), int(std::ceil(pixelSize_.height() / dpr)));
}

bool TImageControl::event(QEvent* event) {
  // Another screen may have another scale factor.
  if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) FitWidget();
  return QWidget::event(event);
}

// The event's position in device pixels of the window, as the window system
// reported it where it was recorded (the toolkit's own is rounded to its units).
QPoint TImageControl::PixelAt(const QMouseEvent& event) const {
  const qreal dpr = devicePixelRatioF();
  const QPointF inWindow = mapTo(window(), event.position());
  const std::optional<QPoint> native =
      quorv::NativePointerPosition(window()->winId(), event.timestamp(), inWindow, dpr);
  return (native ? *native : PixelUnder(inWindow * dpr)) -
         CornerPixel(mapTo(window(), QPointF(0, 0)) * dpr);
}

void TImageControl::SetBitmap(const quorv::TBitmap& bmp) {
  bitmap_ = bmp;
  Changed();
}

void TImageControl::Changed() {
  dirty_ = true;
  update();
}

const QImage& TImageControl::Cached() {
  if (dirty_) {
    if (bitmap_.Empty()) {
      cache_ = QImage();
    } else {
      if (cache_.width() != bitmap_.Width() || cache_.height() != bitmap_.Height())
        cache_ = QImage(bitmap_.Width(), bitmap_.Height(), QImage::Format_RGB32);
      quorv::ToRgb32(bitmap_, cache_.bits(), size_t(cache_.bytesPerLine()));
    }
    dirty_ = false;
  }
  return cache_;
}

void TImageControl::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QImage& img = Cached();
  // Where the picture does not reach (the widget rounds its size up to whole
  // units), the background shows.
  if (img.isNull() || pixelSize_ != size() * devicePixelRatioF())
    p.fillRect(event->rect(), palette().window());
  // From here on the painter counts device pixels from the device pixel that
  // holds the widget's corner, so the picture lies on whole pixels at any scale.
  const QTransform device = p.deviceTransform();
  const QPoint origin = CornerPixel(device.map(QPointF(0, 0)));
  p.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * device.inverted());
  if (!img.isNull()) {
    if (img.size() == pixelSize_)
      p.drawImage(QPoint(0, 0), img);
    else
      p.drawImage(QRect(QPoint(0, 0), pixelSize_), img);
  }
  if (onPaintOverlay) onPaintOverlay(p);
}

void TImageControl::mousePressEvent(QMouseEvent* event) {
  modifiers_ = event->modifiers();
  if (onMouseDown) onMouseDown(event->button(), PixelAt(*event));
}

void TImageControl::mouseReleaseEvent(QMouseEvent* event) {
  modifiers_ = event->modifiers();
  if (onMouseUp) onMouseUp(event->button(), PixelAt(*event));
}

void TImageControl::mouseMoveEvent(QMouseEvent* event) {
  modifiers_ = event->modifiers();
  if (onMouseMove) onMouseMove(PixelAt(*event));
}

void TImageControl::keyPressEvent(QKeyEvent* event) {
  if (!onKeyPress || !onKeyPress(*event)) QWidget::keyPressEvent(event);
}

void TImageControl::inputMethodEvent(QInputMethodEvent* event) {
  if (onInputMethod) onInputMethod(*event);
  event->accept();
}

QVariant TImageControl::inputMethodQuery(Qt::InputMethodQuery query) const {
  return onInputMethodQuery ? onInputMethodQuery(query) : QWidget::inputMethodQuery(query);
}
