// TImageControl: the image window's image control. It owns the picture (a TBitmap),
// paints it stretched to its own size (1:1 when sized to the bitmap) from a cached
// 32-bit copy that is rebuilt only after the bitmap changed, and reports mouse
// events in its own coordinates (also moves without a button held).
//
// Its size and its coordinates are screen pixels, whatever the scale factor of
// the screen: sized to the bitmap, one bitmap pixel lands on one screen pixel, and
// a mouse position is the bitmap pixel under the pointer.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "core/bitmap/Bitmap.h"

class TImageControl : public QWidget {
  Q_OBJECT
 public:
  explicit TImageControl(QWidget* parent = nullptr);

  // The picture (Image1.Picture.Bitmap). After changing it through the non-const
  // reference, call Changed().
  const quorv::TBitmap& Bitmap() const { return bitmap_; }
  quorv::TBitmap& Bitmap() { return bitmap_; }
  void SetBitmap(const quorv::TBitmap& bmp);
  // The pixels changed: drop the cached copy and repaint.
  void Changed();

  // The control's size in screen pixels (Image1.Width and Image1.Height); the
  // widget itself is as large in device-independent units as that needs.
  QSize PixelSize() const { return pixelSize_; }
  void SetPixelSize(int width, int height);
  // The control's pixel under the pointer of a mouse event.
  QPoint PixelAt(const QMouseEvent& event) const;

  // Mouse events in the control's coordinates.
  std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
  std::function<void(Qt::MouseButton, QPoint)> onMouseUp;
  std::function<void(QPoint)> onMouseMove;
  // Drawn over the picture after it is painted (markup, the region modes' outlines).
  std::function<void(QPainter&)> onPaintOverlay;
  // The keyboard modifiers of the last mouse event.
  Qt::KeyboardModifiers Modifiers() const { return modifiers_; }
  // Keys (true: taken) and the input method, for typing markup text; the query
  // answers in the control's pixels.
  std::function<bool(QKeyEvent&)> onKeyPress;
  std::function<void(QInputMethodEvent&)> onInputMethod;
  std::function<QVariant(Qt::InputMethodQuery)> onInputMethodQuery;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  const QImage& Cached();
  // Sizes the widget to cover PixelSize() at the present scale factor.
  void FitWidget();

  quorv::TBitmap bitmap_;
  QSize pixelSize_;
  QImage cache_;
  bool dirty_ = true;
  Qt::KeyboardModifiers modifiers_;
};
