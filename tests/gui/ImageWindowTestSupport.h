// Helpers for tests of the image windows: generated pictures, a frame with a fake
// desktop, and real mouse events on an image control.
#pragma once

#include <QAction>
#include <QtTest>
#include <memory>

#include "core/capture/FakeDesktop.h"
#include "shell/MainUnit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/imagewindow/ChildUnit.h"

namespace testimg {

// A 24-bit picture in which every pixel has its own colour.
inline quorv::TBitmap Pattern(int w, int h) {
  quorv::TBitmap b(w, h, quorv::TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetValue(x, y, quorv::MakeColor(uint8_t(x * 7 + 1), uint8_t(y * 5 + 2), uint8_t(x + y)));
  return b;
}

inline quorv::TBitmap Filled(int w, int h, quorv::TColorValue c,
                             quorv::TPixelFormat pf = quorv::TPixelFormat::pf24bit) {
  quorv::TBitmap b(w, h, pf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetValue(x, y, c);
  return b;
}

// The frame on a fake desktop, shown.
struct Frame {
  quorv::test::FakeDesktop desktop;
  std::unique_ptr<TMainForm> form;
  Frame() : form(std::make_unique<TMainForm>(desktop)) {
    form->resize(900, 700);
    form->show();
  }
  ~Frame() {
    // Leave without questions.
    for (TChildForm* c : form->Children()) c->Modified = false;
    form.reset();
  }
  TChildForm* Open(const quorv::TBitmap& bmp) {
    TChildForm* c = form->NewChildForm(bmp);
    c->resize(600, 500);
    return c;
  }
};

inline void Press(TChildForm* c, QPoint p) { QTest::mousePress(c->Image1, Qt::LeftButton, {}, p); }
inline void Release(TChildForm* c, QPoint p) {
  QTest::mouseRelease(c->Image1, Qt::LeftButton, {}, p);
}
// A pointer move over the image control, with or without the left button held.
inline void Move(TChildForm* c, QPoint p) { QTest::mouseMove(c->Image1, p); }
inline void Drag(TChildForm* c, QPoint from, QPoint to) {
  Press(c, from);
  Move(c, (from + to) / 2);
  Move(c, to);
  Release(c, to);
}

// The colour the cut or copy at (x, y) of src must show: white outside.
inline quorv::TColorValue ColorOrWhite(const quorv::TBitmap& src, int x, int y) {
  if (x < 0 || y < 0 || x >= src.Width() || y >= src.Height()) return 0xFFFFFF;
  return src.ColorAt(x, y);
}

// The picture one undo gives back; the window is left as it was (undone, then redone).
inline quorv::TBitmap UndoneImage(TChildForm* c) {
  const quorv::TBitmap now = c->Image1->Bitmap();
  c->DoUndo();
  quorv::TBitmap undone = c->Image1->Bitmap();
  c->DoRedo();
  if (!(c->Image1->Bitmap() == now))
    QTest::qFail("redo did not give the picture back", __FILE__, __LINE__);
  return undone;
}

// A menu item or button of the frame by its name.
inline QAction* Action(TMainForm& f, const QString& name) {
  for (QAction* a : f.findChildren<QAction*>(name))
    if (a->objectName() == name) return a;
  return nullptr;
}

// Types text into a number box as a user would: select all, then the keys (an
// empty text clears the box).
inline void TypeInto(TSpinEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Backspace);
  else
    QTest::keyClicks(box, text);
}

}  // namespace testimg
