// Japanese text typed into a markup text object through a real input method (ibus with
// Anthy, started by with-ibus-anthy.sh): romaji typed as keys on the X display become a
// preedit shown in place, Space converts it, Enter commits the conversion and does not
// end the text; Esc ends it. Set QUORV_IME_SHOTS to a folder to keep pictures of the
// image window with the converted preedit (preedit.png) and the committed text
// (committed.png).
#include <QDir>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QProcess>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>
#include <functional>

#include "ImageWindowTestSupport.h"
#include "ui/markup/MarkupRenderer.h"

using namespace testimg;

namespace {

void XdoTool(const QStringList& args) { QCOMPARE(QProcess::execute("xdotool", args), 0); }

// What the input method sends a widget: its latest preedit and all it committed.
class TImeLog : public QObject {
 public:
  QString preedit, committed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::InputMethod) {
      const auto* e = static_cast<const QInputMethodEvent*>(event);
      preedit = e->preeditString();
      committed += e->commitString();
    }
    return QObject::eventFilter(watched, event);
  }
};

// The image control as the X server shows it.
QImage OnScreen(const QWidget* w) {
  const QPoint at = w->mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// How many pixels of each character's cell of "日本語", written at `at` in the font
// size of the test, are in the text's colour (`inked` tells). The cells are the
// characters' advances by the font's height, so the caret after the text is in none.
QList<int> InkPerCharacter(QPoint at, const std::function<bool(int, int)>& inked) {
  const QFontMetrics metrics(quorv::MarkupFont(32));
  const QString text = "日本語";
  QList<int> counts;
  for (int i = 0; i < text.size(); ++i) {
    const int left = at.x() + metrics.horizontalAdvance(text.left(i));
    const int right = at.x() + metrics.horizontalAdvance(text.left(i + 1));
    int n = 0;
    for (int y = at.y(); y < at.y() + metrics.height(); ++y)
      for (int x = left; x < right; ++x) n += inked(x, y);
    counts << n;
  }
  return counts;
}

bool EachInked(const QList<int>& counts) {
  return std::all_of(counts.begin(), counts.end(), [](int n) { return n > 20; });
}

QString Describe(const QList<int>& counts) {
  QStringList s;
  for (int n : counts) s << QString::number(n);
  return "blue pixels per character: " + s.join(", ");
}

}  // namespace

class MarkupImeTest : public QObject {
  Q_OBJECT
 private slots:
  void romajiConvertedAndCommitted();
};

void MarkupImeTest::romajiConvertedAndCommitted() {
  QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
  QVERIFY2(qEnvironmentVariable("QT_IM_MODULE") == "ibus",
           "run through with-ibus-anthy.sh, which starts the input method");
  Frame frame;
  TChildForm* c = frame.Open(Filled(360, 140, 0xFFFFFF));
  Action(*frame.form, "MenuMarkupText")->trigger();
  Action(*frame.form, "MarkupPalette0000FF")->trigger();
  frame.form->findChild<QSpinBox*>("MarkupFontSize")->setValue(32);
  frame.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(frame.form.get()));
  TImeLog ime;
  c->Image1->installEventFilter(&ime);
  const QString shots = qEnvironmentVariable("QUORV_IME_SHOTS");
  const QPoint at(20, 30);
  const auto blueOnScreen = [&] {
    const QImage screen = OnScreen(c->Image1);
    return InkPerCharacter(at, [&](int x, int y) { return screen.pixel(x, y) == qRgb(0, 0, 255); });
  };

  // The click that begins the text also gives the image control the keyboard focus.
  const QPoint click = c->Image1->mapToGlobal(at);
  XdoTool({"mousemove", QString::number(click.x()), QString::number(click.y()), "click", "1"});
  QTRY_VERIFY(c->Markup.Editing());
  QTRY_VERIFY(QGuiApplication::focusObject() == c->Image1);

  XdoTool({"type", "--delay", "50", "nihongo"});
  QTRY_VERIFY2_WITH_TIMEOUT(
      ime.preedit == "にほんご",
      qPrintable(QString("the romaji did not become a preedit: preedit \"%1\", text \"%2\"")
                     .arg(ime.preedit, c->Markup.EditedText())),
      10000);
  QCOMPARE(c->Markup.EditedText(), QString());  // nothing committed yet

  XdoTool({"key", "space"});
  QTRY_COMPARE_WITH_TIMEOUT(ime.preedit, QString("日本語"), 10000);
  QCOMPARE(c->Markup.EditedText(), QString());
  // The converted preedit shows in place, in the text's colour.
  QTRY_VERIFY2(EachInked(blueOnScreen()), qPrintable(Describe(blueOnScreen())));
  if (!shots.isEmpty()) QVERIFY(OnScreen(c->Image1).save(QDir(shots).filePath("preedit.png")));

  XdoTool({"key", "Return"});
  QTRY_COMPARE_WITH_TIMEOUT(c->Markup.EditedText(), QString("日本語"), 10000);
  QCOMPARE(ime.committed, QString("日本語"));
  QCOMPARE(ime.preedit, QString());
  QVERIFY(c->Markup.Editing());  // Enter committed the conversion, the text goes on
  QTRY_VERIFY2(EachInked(blueOnScreen()), qPrintable(Describe(blueOnScreen())));
  if (!shots.isEmpty()) QVERIFY(OnScreen(c->Image1).save(QDir(shots).filePath("committed.png")));

  XdoTool({"key", "Escape"});
  QTRY_VERIFY(!c->Markup.Editing());
  QCOMPARE(c->Markup.Objects().size(), size_t(1));
  QCOMPARE(c->Markup.Objects()[0].text, std::string("日本語"));
  // The text is in the picture, in its colour, each character where it was typed.
  const quorv::TBitmap picture = c->Picture();
  const QList<int> ink = InkPerCharacter(
      at, [&](int x, int y) { return picture.ColorAt(x, y) == quorv::MakeColor(0, 0, 255); });
  QVERIFY2(EachInked(ink), qPrintable(Describe(ink)));
}

QTEST_MAIN(MarkupImeTest)
#include "MarkupImeTest.moc"
