// TTrayIcon without a notification area (offscreen): ids, tooltip, Visible and the
// dispatch of the area's callbacks.
#include <QMenu>
#include <QPixmap>
#include <QtTest>
#include <memory>
#include <vector>

#include "shell/TrayIcon.h"

namespace {

// Filled, so that the icon is not null; a null icon counts as having no picture.
QIcon SomeIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::red);
  return QIcon(pm);
}

}  // namespace

// Ids are shared by the TTrayIcon objects alive in the process, and several tests expect exact
// numbers. Icons are therefore locals that are gone when a test ends; one left over would shift
// the ids of the next. Callbacks enter through the static TrayNotify, which finds the object by
// its id.
class TrayIconTest : public QObject {
  Q_OBJECT
 private slots:
  void idsFollowTheLastIcon();
  void idsRunOutAfter999();
  void tipHelpIsCutTo62Characters_data();
  void tipHelpIsCutTo62Characters();
  void visibleNeedsAPicture();
  void addingWithoutANotificationAreaFails();
  void callbacksAreDispatched_data();
  void callbacksAreDispatched();
  void callbacksForUnknownIdsAreIgnored();
};

void TrayIconTest::idsFollowTheLastIcon() {
  auto a = std::make_unique<TTrayIcon>();
  auto b = std::make_unique<TTrayIcon>();
  auto c = std::make_unique<TTrayIcon>();
  QCOMPARE(a->IconID(), 1u);
  QCOMPARE(b->IconID(), 2u);
  QCOMPARE(c->IconID(), 3u);
  // A new id is one above the last icon still alive. Freeing 3 makes 3 the next again, while
  // freeing 2 leaves a gap and the next icon gets 4.
  c.reset();  // the last id is given out again
  c = std::make_unique<TTrayIcon>();
  QCOMPARE(c->IconID(), 3u);
  b.reset();  // an id in the middle is not
  TTrayIcon d;
  QCOMPARE(d.IconID(), 4u);
}

void TrayIconTest::idsRunOutAfter999() {
  std::vector<std::unique_ptr<TTrayIcon>> icons;
  for (int i = 0; i < 999; ++i) icons.push_back(std::make_unique<TTrayIcon>());
  QCOMPARE(icons.back()->IconID(), 999u);
  // The constructor itself throws, so no object exists afterwards whose id would have to be given
  // back.
  try {
    TTrayIcon extra;
    QFAIL("a 1000th icon was created");
  } catch (const std::runtime_error& e) {
    QCOMPARE(QString::fromUtf8(e.what()), QString("タスクトレイにアイコンを登録できません。"));
  }
  // Frees 999, the last id, which is then available again.
  icons.pop_back();
  TTrayIcon again;  // the failed one took no id
  QCOMPARE(again.IconID(), 999u);
}

void TrayIconTest::tipHelpIsCutTo62Characters_data() {
  QTest::addColumn<QString>("tip");
  QTest::addColumn<QString>("expected");
  const QString a62(62, 'a');
  QTest::newRow("short") << "Quorvmini"
                         << "Quorvmini";
  QTest::newRow("62") << a62 << a62;
  QTest::newRow("63") << a62 + "b" << a62;
  QTest::newRow("70") << QString(70, 'x') << QString(62, 'x');
  // The limit counts UTF-16 units, not bytes: a kana is one unit, so 62 of them fit.
  QTest::newRow("kana") << QString(70, QChar(0x3042)) << QString(62, QChar(0x3042));
  const QString emoji = QString::fromUtf8("\U0001F600");  // a surrogate pair
  // 61 letters and a pair make 63 units. A cut at 62 would split the pair, so both halves go and
  // 61 letters remain.
  QTest::newRow("pair kept whole") << QString(61, 'a') + emoji << QString(61, 'a');
  QTest::newRow("empty") << ""
                         << "";
}

void TrayIconTest::tipHelpIsCutTo62Characters() {
  QFETCH(QString, tip);
  QFETCH(QString, expected);
  TTrayIcon t;
  QCOMPARE(t.TipHelp(), QString("TipHelp"));
  t.SetTipHelp(tip);
  QCOMPARE(t.TipHelp(), expected);
}

void TrayIconTest::visibleNeedsAPicture() {
  TTrayIcon t;
  QVERIFY(!t.Visible());
  // Without a picture the request is dropped quietly: no error, and Visible() stays false.
  t.SetVisible(true);
  QVERIFY(!t.Visible());
  QVERIFY(!t.IconRegisted());
  t.SetIcon(SomeIcon());
  QVERIFY(!t.Icon().isNull());
  // The earlier request is not remembered either; SetVisible has to be called again once there is
  // a picture.
  QVERIFY(!t.Visible());  // a picture alone adds nothing
}

void TrayIconTest::addingWithoutANotificationAreaFails() {
  QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
  TTrayIcon t;
  // Needed before SetVisible, which would otherwise do nothing and raise no error.
  t.SetIcon(SomeIcon());
  try {
    t.SetVisible(true);
    QFAIL("no error");
  } catch (const std::runtime_error& e) {
    QCOMPARE(QString::fromUtf8(e.what()), QString("タスクトレイにアイコンを登録できません。"));
  }
  QVERIFY(t.Visible());  // the wish stays, the icon is not there
  QVERIFY(!t.IconRegisted());
  t.SetTipHelp("Quorvmini");  // nothing registered: nothing to update
  // Taking the picture away also ends the wish to be visible.
  t.SetIcon(QIcon());
  QVERIFY(t.Icon().isNull());
  QVERIFY(!t.Visible());
}

// A menu opens only if it is assigned for that button and AutoPopup is on; otherwise the press
// goes to OnMouseDown. The number after "down" is the Qt::MouseButton value: 1 left, 2 right, 4
// middle. A double click goes to its own handler even with menus assigned.
void TrayIconTest::callbacksAreDispatched_data() {
  QTest::addColumn<int>("reason");
  QTest::addColumn<bool>("leftMenu");
  QTest::addColumn<bool>("rightMenu");
  QTest::addColumn<bool>("autoPopup");
  QTest::addColumn<QString>("event");  // what happened: a handler or a menu
  using R = QSystemTrayIcon;
  QTest::newRow("left, no menu") << int(R::Trigger) << false << true << true << "down 1";
  QTest::newRow("left menu") << int(R::Trigger) << true << true << true << "left menu";
  QTest::newRow("left menu, no auto") << int(R::Trigger) << true << false << false << "down 1";
  QTest::newRow("right menu") << int(R::Context) << true << true << true << "right menu";
  QTest::newRow("right, no menu") << int(R::Context) << true << false << true << "down 2";
  QTest::newRow("right menu, no auto") << int(R::Context) << false << true << false << "down 2";
  QTest::newRow("middle") << int(R::MiddleClick) << true << true << true << "down 4";
  QTest::newRow("double") << int(R::DoubleClick) << true << true << true << "double";
  QTest::newRow("unknown") << int(R::Unknown) << true << true << true << "";
}

void TrayIconTest::callbacksAreDispatched() {
  QFETCH(int, reason);
  QFETCH(bool, leftMenu);
  QFETCH(bool, rightMenu);
  QFETCH(bool, autoPopup);
  QFETCH(QString, event);
  // Declared before the icon, which holds plain pointers to them, so they outlive it.
  QMenu left, right;
  left.addAction("L");
  right.addAction("R");
  TTrayIcon t;
  QStringList seen;
  t.LBPopupMenu = leftMenu ? &left : nullptr;
  t.RBPopupMenu = rightMenu ? &right : nullptr;
  t.AutoPopup = autoPopup;
  t.OnDblClick = [&](TTrayIcon& s) {
    QCOMPARE(&s, &t);
    seen << "double";
  };
  t.OnMouseDown = [&](TTrayIcon& s, Qt::MouseButton b, int x, int y) {
    QCOMPARE(&s, &t);
    // The handler is given the position of the mouse pointer.
    QCOMPARE(QPoint(x, y), QCursor::pos());
    seen << QString("down %1").arg(int(b));
  };
  TTrayIcon::TrayNotify(t.IconID(), QSystemTrayIcon::ActivationReason(reason));
  if (left.isVisible()) seen << "left menu";
  if (right.isVisible()) seen << "right menu";
  // Joining the list also catches double handling: a menu opened along with a handler would read
  // "down 1,left menu".
  QCOMPARE(seen.join(","), event);

  // Without handlers a press does nothing.
  t.OnDblClick = nullptr;
  t.OnMouseDown = nullptr;
  // Hidden first, so the second callback starts from the same state as the first.
  left.hide();
  right.hide();
  TTrayIcon::TrayNotify(t.IconID(), QSystemTrayIcon::ActivationReason(reason));
}

void TrayIconTest::callbacksForUnknownIdsAreIgnored() {
  TTrayIcon t;
  int calls = 0;
  t.OnDblClick = [&](TTrayIcon&) { ++calls; };
  // This is the only icon alive, so the next id belongs to nobody; 0 is below the first id given
  // out.
  TTrayIcon::TrayNotify(t.IconID() + 1, QSystemTrayIcon::DoubleClick);
  TTrayIcon::TrayNotify(0, QSystemTrayIcon::DoubleClick);
  QCOMPARE(calls, 0);
  // The same call with the right id counts, so the zero above is not due to a handler that never
  // runs.
  TTrayIcon::TrayNotify(t.IconID(), QSystemTrayIcon::DoubleClick);
  QCOMPARE(calls, 1);
}

QTEST_MAIN(TrayIconTest)
#include "TrayIconTest.moc"
