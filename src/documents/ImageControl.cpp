/*
 * Shows a bitmap through a cached QImage. Changed marks the cache old and asks for a repaint; the
 * conversion waits for the next paint, so several changes in a row cost one. Mouse events and
 * overlay drawing go to callbacks, which may be left unset.
 */
#include "documents/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/graphics/Canvas.h"

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent must cover the whole exposed area itself,
  // even without a bitmap.
  setAttribute(Qt::WA_OpaquePaintEvent);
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
  if (img.isNull()) {
    p.fillRect(event->rect(), palette().window());
  } else if (img.size() == size()) {
    // With equal sizes, widget and picture coordinates agree, so only the exposed part is copied.
    p.drawImage(event->rect().topLeft(), img, event->rect());
  } else {
    p.drawImage(rect(), img);
  }
  if (onPaintOverlay) onPaintOverlay(p);
}

void TImageControl::mousePressEvent(QMouseEvent* event) {
  if (onMouseDown) onMouseDown(event->button(), event->position().toPoint());
}

void TImageControl::mouseReleaseEvent(QMouseEvent* event) {
  if (onMouseUp) onMouseUp(event->button(), event->position().toPoint());
}

void TImageControl::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove) onMouseMove(event->position().toPoint());
}
