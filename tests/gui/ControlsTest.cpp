// The edit with the ellipsis button, the hotkey field and the link label.
#include <QDesktopServices>
#include <QEnterEvent>
#include <QStyle>
#include <QtTest>

#include "UrlRecorder.h"
#include "core/settings/ShortCutText.h"
#include "ui/controls/EllipsEd.h"
#include "ui/controls/HotKeyEdit.h"
#include "ui/controls/URLLink.h"

// Every test creates its control as a child of the window that init makes, so deleting the window
// in cleanup deletes the control too. No control or focus state passes from one test to the next.
class ControlsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    window = std::make_unique<QWidget>();
    window->resize(300, 100);
    // A second widget that can take the focus, placed below the area where the tests put their
    // controls. The window owns it, so this pointer is valid only until cleanup.
    other = new QLineEdit(window.get());
    other->setGeometry(0, 60, 100, 21);
  }
  void cleanup() { window.reset(); }

  void ellipsisButtonShownByStyle_data();
  void ellipsisButtonShownByStyle();
  void textNeverRunsUnderTheButton();
  void coloursFollowTheFocus();
  void buttonClickRaisedOnRelease();
  void enterAndCtrlEnter();
  void firstCharUpper();
  void hotKeyFieldRecordsOneCombination_data();
  void hotKeyFieldRecordsOneCombination();
  void linkColoursAndTooltip();
  void linkClicks_data();
  void linkClicks();

 private:
  // A failed check in here returns from this helper only; the calling test is marked as failed but
  // runs on.
  void ShowAndFocus(QWidget* w) {
    window->show();
    // A widget gets the keyboard focus only in an active window, so activation is awaited before
    // setFocus, and the focus itself is then polled for.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    w->setFocus();
    QTRY_VERIFY(w->hasFocus());
  }
  // The window must already be shown and active, because this helper does neither.
  void MoveFocusAway() {
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
  }

  std::unique_ptr<QWidget> window;
  QLineEdit* other = nullptr;
};

// The two flags are the expected button visibility without and with the focus. Only esEllipses
// differs between them, so it is the row that shows the button following the focus.
void ControlsTest::ellipsisButtonShownByStyle_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<bool>("unfocused");
  QTest::addColumn<bool>("focused");
  QTest::newRow("esNormal") << int(esNormal) << false << false;
  QTest::newRow("esEllipses") << int(esEllipses) << false << true;
  QTest::newRow("esAlwaysEllipses") << int(esAlwaysEllipses) << true << true;
}

void ControlsTest::ellipsisButtonShownByStyle() {
  QFETCH(int, style);
  QFETCH(bool, unfocused);
  QFETCH(bool, focused);
  auto* edit = new TEllipsesEdit(window.get());
  edit->setGeometry(10, 10, 200, 21);
  QCOMPARE(edit->EditStyle(), esEllipses);  // after construction
  edit->SetEditStyle(TEditStyle(style));
  window->show();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  // Activating the window may have given the focus to either widget, so it is moved away
  // explicitly before the unfocused state is checked. The last step repeats that check to show
  // that the button also disappears again after having been shown.
  MoveFocusAway();
  QCOMPARE(edit->Button()->isVisible(), unfocused);
  ShowAndFocus(edit);
  QCOMPARE(edit->Button()->isVisible(), focused);
  MoveFocusAway();
  QCOMPARE(edit->Button()->isVisible(), unfocused);
}

void ControlsTest::textNeverRunsUnderTheButton() {
  auto* edit = new TEllipsesEdit(window.get());
  edit->setGeometry(10, 10, 200, 21);
  edit->SetEditStyle(esAlwaysEllipses);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  // The button is as wide as a scroll bar in the current style, so the expected width is asked
  // from the style instead of being fixed. The right text margin must equal it, which is what
  // keeps the text clear of the button.
  const int extent = edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
  QCOMPARE(edit->Button()->width(), extent);
  QCOMPARE(edit->textMargins().right(), extent);
  QVERIFY(edit->Button()->geometry().right() < edit->width());
  QVERIFY(edit->Button()->geometry().top() >= 0);
  QVERIFY(edit->Button()->geometry().bottom() < edit->height());
  edit->SetEditStyle(esNormal);
  QCOMPARE(edit->textMargins().right(), 0);
  // Resizing keeps the button at the right end.
  edit->SetEditStyle(esAlwaysEllipses);
  edit->resize(120, 21);
  QVERIFY(edit->Button()->geometry().right() < 120);
  // The lower bound leaves room for a frame around the button: with an extent of 16 its right edge
  // must lie between 120 - 8 - 4 = 108 and 119.
  QVERIFY(edit->Button()->geometry().right() >= 120 - extent / 2 - 4);
}

void ControlsTest::coloursFollowTheFocus() {
  auto* edit = new TEllipsesEdit(window.get());
  edit->setGeometry(10, 10, 200, 21);
  QCOMPARE(edit->DeactiveColor(), QColor(Qt::white));
  // Both colours are set before the edit has the focus, so the checks below show that the palette
  // is switched by the focus changes and not just by the setters.
  edit->SetColor(QColor(255, 255, 200));
  edit->SetDeactiveColor(QColor(220, 220, 220));
  ShowAndFocus(edit);
  QCOMPARE(edit->palette().color(QPalette::Base), QColor(255, 255, 200));
  MoveFocusAway();
  QCOMPARE(edit->palette().color(QPalette::Base), QColor(220, 220, 220));
}

void ControlsTest::buttonClickRaisedOnRelease() {
  auto* edit = new TEllipsesEdit(window.get());
  edit->setGeometry(10, 10, 200, 21);
  edit->SetEditStyle(esAlwaysEllipses);
  int clicks = 0;
  // Starts as true so that the final check can pass only if the handler ran and saw the button
  // already up.
  bool downAtClick = true;
  edit->OnButtonClick = [&](TEllipsesEdit& sender) {
    QCOMPARE(&sender, edit);
    downAtClick = edit->Button()->isDown();
    ++clicks;
  };
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  // Press and release are sent separately so that the state between them can be checked: the
  // button is down and no click has been counted yet.
  QTest::mousePress(edit->Button(), Qt::LeftButton);
  QVERIFY(edit->Button()->isDown());  // pressed look while held
  QCOMPARE(clicks, 0);
  QTest::mouseRelease(edit->Button(), Qt::LeftButton);
  QCOMPARE(clicks, 1);
  QVERIFY(!downAtClick);
}

void ControlsTest::enterAndCtrlEnter() {
  auto* edit = new TEllipsesEdit(window.get());
  edit->setGeometry(10, 10, 200, 21);
  int clicks = 0;
  edit->OnButtonClick = [&](TEllipsesEdit&) { ++clicks; };
  edit->setText("/usr/bin/gimp");
  edit->SetEditStyle(esNormal);
  ShowAndFocus(edit);
  // Ctrl+Enter stands for a click on the button, but only while the button is shown. The same key
  // press therefore counts 0 with esNormal and 1 with esEllipses in the focused edit.
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  QCOMPARE(clicks, 0);  // no button shown
  edit->SetEditStyle(esEllipses);
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  QCOMPARE(clicks, 1);
  // Clearing the selection first proves that the plain Enter below selects the whole text. It must
  // neither change the text nor count as a button click.
  edit->deselect();
  QTest::keyClick(edit, Qt::Key_Return);
  QCOMPARE(edit->text(), QString("/usr/bin/gimp"));
  QCOMPARE(edit->selectedText(), QString("/usr/bin/gimp"));
  QCOMPARE(clicks, 1);
}

void ControlsTest::firstCharUpper() {
  auto* edit = new TEllipsesEdit(window.get());
  edit->setGeometry(10, 10, 200, 21);
  ShowAndFocus(edit);
  QTest::keyClicks(edit, "abc");
  QCOMPARE(edit->text(), QString("abc"));  // off after construction
  edit->clear();
  edit->FirstCharUpper = true;
  QTest::keyClicks(edit, "abc");
  QCOMPARE(edit->text(), QString("Abc"));
  // This text comes from code and not from key presses; its first letter has to be a capital by
  // the time the focus has left.
  edit->setText("xyz");
  MoveFocusAway();
  QCOMPARE(edit->text(), QString("Xyz"));
}

void ControlsTest::hotKeyFieldRecordsOneCombination_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("shown");
  QTest::newRow("Ctrl+F11") << int(Qt::Key_F11) << int(Qt::ControlModifier) << "Ctrl+F11";
  QTest::newRow("Shift+Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                << "Shift+Ctrl+A";
  QTest::newRow("Alt+PgDn") << int(Qt::Key_PageDown) << int(Qt::AltModifier) << "Alt+PgDn";
  // Rows that expect Ctrl+F12 are those where the key must be ignored, since that is the value the
  // field holds before the key press.
  QTest::newRow("lone modifier keeps the value")
      << int(Qt::Key_Control) << int(Qt::ControlModifier) << "Ctrl+F12";
  QTest::newRow("Backspace clears") << int(Qt::Key_Backspace) << 0 << "なし";
  QTest::newRow("plain Enter is not recorded") << int(Qt::Key_Return) << 0 << "Ctrl+F12";
  QTest::newRow("Tab is not recorded") << int(Qt::Key_Tab) << 0 << "Ctrl+F12";
}

void ControlsTest::hotKeyFieldRecordsOneCombination() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, shown);
  auto* edit = new THotKeyEdit(window.get());
  edit->setGeometry(10, 10, 120, 21);
  // A known starting value makes an ignored key distinguishable from a cleared field: the first
  // leaves Ctrl+F12, the second shows なし.
  edit->SetHotKey(quorv::scCtrl | 0x7B);
  ShowAndFocus(edit);
  QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(edit->text(), shown);
  // The stored value is checked apart from the displayed text. なし exists only on display; a
  // cleared hotkey converts to an empty string.
  QCOMPARE(QString::fromStdString(quorv::ShortCutToText(edit->HotKey())),
           shown == "なし" ? QString() : shown);
}

void ControlsTest::linkColoursAndTooltip() {
  auto* link = new TURLLink(window.get());
  link->setGeometry(10, 10, 200, 13);
  link->SetLink("someone@example.org");
  link->setText("mailto:someone@example.org");
  QCOMPARE(link->URLType(), tpURL);
  QCOMPARE(link->LinkColor(), QColor(Qt::red));
  QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(link->HintOffsetX(), 15);
  QCOMPARE(link->HintOffsetY(), 15);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));

  // The mouse events are built by hand and sent directly, so the global position is fixed wherever
  // the window really stands. Entering alone changes the colour; the tooltip waits for the first
  // move.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(100, 200));
  QCoreApplication::sendEvent(link, &enter);
  QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::red));
  QVERIFY(!link->ShowHintForm());

  QMouseEvent move(QEvent::MouseMove, QPointF(6, 5), QPointF(6, 5), QPointF(101, 200), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(link, &move);
  QVERIFY(link->ShowHintForm());
  TURLHintForm* hint = link->HintForm();
  QVERIFY(hint->isVisible());
  // The tooltip appears at the global pointer position plus the hint offsets: 101 + 15 = 116 and
  // 200 + 15 = 215.
  QCOMPARE(hint->pos(), QPoint(116, 215));
  const QFontMetrics fm(link->HintFormFont());
  // The size follows from the link and not from the longer label text: the width of the link in
  // the hint font plus 6, and the font height plus 3.
  QCOMPARE(hint->size(), QSize(fm.horizontalAdvance("someone@example.org") + 6, fm.height() + 3));
  QCOMPARE(hint->Text, QString("someone@example.org"));
  QVERIFY(hint->windowFlags() & Qt::WindowStaysOnTopHint);
  QVERIFY(hint->windowFlags() & Qt::FramelessWindowHint);
  QVERIFY(hint->testAttribute(Qt::WA_ShowWithoutActivating));
  QCOMPARE(hint->palette().color(QPalette::Window), link->HintFormColor());

  // It does not follow the pointer.
  QMouseEvent further(QEvent::MouseMove, QPointF(60, 8), QPointF(60, 8), QPointF(155, 203),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // A tooltip that followed the pointer would now be at (170, 218).
  QCoreApplication::sendEvent(link, &further);
  QCOMPARE(hint->pos(), QPoint(116, 215));

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(link, &leave);
  QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  // The pointer taken earlier is still used here and below, so the test relies on the tooltip
  // being hidden, not deleted, when the pointer leaves.
  QVERIFY(!hint->isVisible());
  QVERIFY(!link->ShowHintForm());

  // Switched off: no tooltip.
  link->SetEnableShowHint(false);
  QCoreApplication::sendEvent(link, &enter);
  QCoreApplication::sendEvent(link, &move);
  QVERIFY(!hint->isVisible());
}

void ControlsTest::linkClicks_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("opened");
  // The link is set without a scheme for tpMAIL, so the expected mailto: prefix has to be added by
  // the control. An empty third column means that nothing may be opened.
  QTest::newRow("mail, left") << int(tpMAIL) << int(Qt::LeftButton) << "mailto:someone@example.org";
  QTest::newRow("mail, right") << int(tpMAIL) << int(Qt::RightButton) << "";
  QTest::newRow("web, left") << int(tpURL) << int(Qt::LeftButton) << "https://example.org/q";
}

void ControlsTest::linkClicks() {
  QFETCH(int, type);
  QFETCH(int, button);
  QFETCH(QString, opened);
  // Created before the click and given both schemes that the rows use, so that the opened address
  // can be compared.
  UrlRecorder recorder({"mailto", "https"});
  auto* link = new TURLLink(window.get());
  link->setGeometry(10, 10, 200, 13);
  link->SetURLType(TURLtype(type));
  link->SetLink(type == tpMAIL ? "someone@example.org" : "https://example.org/q");
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QMouseEvent move(QEvent::MouseMove, QPointF(6, 5), QPointF(6, 5), QPointF(101, 200), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(link, &move);
  // The tooltip has to be up before the click; otherwise its absence after a left click would
  // prove nothing. A right click must leave it showing.
  QVERIFY(link->ShowHintForm());
  QTest::mouseClick(link, Qt::MouseButton(button));
  if (opened.isEmpty()) {
    QVERIFY(recorder.opened.isEmpty());
    QVERIFY(link->ShowHintForm());
  } else {
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(opened)});
    QVERIFY(!link->ShowHintForm());
  }
}

QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
