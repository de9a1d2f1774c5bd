// A capture marked up with the mouse through the X server at the scale factor of the run
// (QT_SCALE_FACTOR): the sizes chosen in the toolbar become that many more device
// pixels, so the markup has the same physical size at every scale. Set
// QUORV_MARKUP_SHOT to a file name to keep a picture of the frame.
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>
#include <cmath>

#include "ImageWindowTestSupport.h"

using namespace testimg;

namespace {

quorv::TBitmap BitmapOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  quorv::TBitmap b(rgb.width(), rgb.height(), quorv::TPixelFormat::pf24bit);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb c = rgb.pixel(x, y);
      b.SetValue(x, y, quorv::MakeColor(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))));
    }
  return b;
}

// A drag with the real pointer between two pixels of the image control.
void PointerDrag(TChildForm* c, QPoint from, QPoint to) {
  const double dpr = c->Image1->devicePixelRatioF();
  auto screen = [&](QPoint p) {
    const QPointF g = c->Image1->mapToGlobal(QPointF(p) / dpr) * dpr;
    return QStringList{QString::number(std::lround(g.x())), QString::number(std::lround(g.y()))};
  };
  QCOMPARE(QProcess::execute(
               "xdotool", QStringList{"mousemove"} + screen(from) + QStringList{"mousedown", "1"}),
           0);
  QTest::qWait(100);
  QCOMPARE(QProcess::execute("xdotool", QStringList{"mousemove"} + screen((from + to) / 2)), 0);
  QTest::qWait(100);
  QCOMPARE(QProcess::execute("xdotool",
                             QStringList{"mousemove"} + screen(to) + QStringList{"mouseup", "1"}),
           0);
  QTest::qWait(200);
}

}  // namespace

class MarkupShotTest : public QObject {
  Q_OBJECT
 private slots:
  void markedUpCapture();
};

void MarkupShotTest::markedUpCapture() {
  Frame frame;
  frame.form->move(0, 0);
  frame.form->resize(1000, 700);
  TChildForm* c = frame.Open(BitmapOf(QGuiApplication::primaryScreen()->grabWindow(0).toImage()));
  c->showMaximized();
  frame.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame.form.get()));
  QTest::qWait(300);
  const double dpr = c->Image1->devicePixelRatioF();
  frame.form->findChild<QSpinBox*>("MarkupWidth")->setValue(3);
  frame.form->findChild<QSpinBox*>("MarkupFontSize")->setValue(20);

  const int s = int(std::lround(dpr));  // picture pixels per unit
  Action(*frame.form, "MarkupPaletteFF0000")->trigger();
  Action(*frame.form, "MenuMarkupArrow")->trigger();
  PointerDrag(c, QPoint(40, 40) * s, QPoint(200, 120) * s);
  Action(*frame.form, "MenuMarkupRect")->trigger();
  PointerDrag(c, QPoint(210, 100) * s, QPoint(400, 180) * s);
  Action(*frame.form, "MarkupPaletteFFE000")->trigger();
  Action(*frame.form, "MenuMarkupMarker")->trigger();
  PointerDrag(c, QPoint(40, 220) * s, QPoint(400, 220) * s);
  Action(*frame.form, "MarkupPalette0000FF")->trigger();
  Action(*frame.form, "MenuMarkupStep")->trigger();
  for (QPoint p : {QPoint(60, 300), QPoint(120, 300)}) PointerDrag(c, p * s, p * s);
  QCOMPARE(c->Markup.Objects().size(), size_t(5));
  for (const quorv::TMarkupObject& o : c->Markup.Objects()) {
    QCOMPARE(o.style.width, 3 * s);
    QCOMPARE(o.style.fontSize, 20 * s);
  }
  // The arrow's shaft is 3 units wide on the screen, whatever the scale.
  const quorv::TBitmap picture = c->Picture();
  const quorv::TMarkupObject& arrow = c->Markup.Objects()[0];
  QCOMPARE(arrow.points[0], (quorv::TMarkupPoint{40.0 * s, 40.0 * s}));
  QCOMPARE(picture.ColorAt(120 * s, 80 * s), quorv::MakeColor(255, 0, 0));

  c->Image1->repaint();
  QTest::qWait(300);
  const QString shot = qEnvironmentVariable("QUORV_MARKUP_SHOT");
  if (!shot.isEmpty()) QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
}

QTEST_MAIN(MarkupShotTest)
#include "MarkupShotTest.moc"
