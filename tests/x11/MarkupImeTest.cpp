// Japanese text typed into a markup text object through a real input method (ibus with
// Mozc, started by with-ibus-mozc.sh): romaji typed as keys on the X display, converted
// with Space and committed with Enter, which does not end the text; Esc ends it. Set
// QUORV_IME_SHOT to a file name to keep a picture of the frame with the text.
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>

#include "ImageWindowTestSupport.h"

using namespace testimg;

namespace {

void XdoTool(const QStringList& args) { QCOMPARE(QProcess::execute("xdotool", args), 0); }

}  // namespace

class MarkupImeTest : public QObject {
  Q_OBJECT
 private slots:
  void romajiConvertedAndCommitted();
};

void MarkupImeTest::romajiConvertedAndCommitted() {
  QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
  Frame frame;
  TChildForm* c = frame.Open(Filled(360, 140, 0xFFFFFF));
  Action(*frame.form, "MenuMarkupText")->trigger();
  Action(*frame.form, "MarkupPalette0000FF")->trigger();
  frame.form->findChild<QSpinBox*>("MarkupFontSize")->setValue(32);
  frame.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame.form.get()));
  QTest::qWait(300);

  const QPoint at = c->Image1->mapToGlobal(QPoint(20, 30));
  XdoTool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  QTRY_VERIFY(c->Markup.Editing());
  QTRY_VERIFY(QGuiApplication::focusObject() == c->Image1);
  QTest::qWait(500);  // the input context takes the focus

  // The engine of the focused input context; Mozc starts in direct input, its Henkan
  // key switches it to Hiragana.
  QProcess::execute("ibus", {"engine", "mozc-jp"});
  QTest::qWait(500);
  XdoTool({"key", "Henkan"});
  QTest::qWait(300);
  XdoTool({"type", "--delay", "120", "nihongo"});
  // The romaji became a preedit: nothing is committed yet.
  QTest::qWait(800);
  QCOMPARE(c->Markup.EditedText(), QString());
  XdoTool({"key", "space"});
  QTest::qWait(800);
  XdoTool({"key", "Return"});
  QTRY_COMPARE_WITH_TIMEOUT(c->Markup.EditedText(), QString("日本語"), 10000);
  QVERIFY(c->Markup.Editing());  // Enter committed the conversion, the text goes on

  c->Image1->repaint();
  QTest::qWait(300);
  const QString shot = qEnvironmentVariable("QUORV_IME_SHOT");
  if (!shot.isEmpty())
    QVERIFY(QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.form->x(), frame.form->y(),
                             frame.form->frameGeometry().width(),
                             frame.form->frameGeometry().height())
                .save(shot));

  XdoTool({"key", "Escape"});
  QTRY_VERIFY(!c->Markup.Editing());
  QCOMPARE(c->Markup.Objects().size(), size_t(1));
  QCOMPARE(c->Markup.Objects()[0].text, std::string("日本語"));
  // The text is in the picture, in its colour.
  const quorv::TBitmap picture = c->Picture();
  int blue = 0;
  for (int y = 30; y < 80; ++y)
    for (int x = 20; x < 140; ++x) blue += picture.ColorAt(x, y) == quorv::MakeColor(0, 0, 255);
  QVERIFY2(blue > 50, qPrintable(QString::number(blue)));
}

QTEST_MAIN(MarkupImeTest)
#include "MarkupImeTest.moc"
