// TTrayIcon on a real X11 notification area: the test starts trayer on the display it is
// given (DISPLAY), adds and removes the icon and clicks it with xdotool.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "shell/TrayIcon.h"

namespace {

QIcon SomeIcon() {
  QPixmap pm(22, 22);
  pm.fill(Qt::blue);
  return QIcon(pm);
}

// The window Qt embeds into the notification area for an added icon.
QWidget* DockedIconWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0 && w->isVisible())
      return w;
  return nullptr;
}

// The X parent of a window, as xwininfo reports it.
QString ParentOf(WId id) {
  QProcess p;
  p.start("xwininfo", {"-children", "-id", QString::number(id)});
  p.waitForFinished();
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.trimmed().startsWith("Parent window id:")) return line.trimmed();
  return {};
}

bool Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

}  // namespace

class TrayIconX11Test : public QObject {
  Q_OBJECT
 private slots:
  void withoutANotificationAreaTheIconIsRefused();
  void iconIsAddedUpdatedAndRemoved();
  void clicksOnTheIconReachTheHandlers();
  void cleanupTestCase();

 private:
  void StartTray();
  std::unique_ptr<QProcess> tray_;
};

void TrayIconX11Test::withoutANotificationAreaTheIconIsRefused() {
  if (QSystemTrayIcon::isSystemTrayAvailable())
    QSKIP("this display already has a notification area");
  TTrayIcon t;
  t.SetIcon(SomeIcon());
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.SetVisible(true));
  QVERIFY(!t.IconRegisted());
}

void TrayIconX11Test::StartTray() {
  if (tray_ || QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_ = std::make_unique<QProcess>();
  tray_->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                          "--SetDockType", "true", "--SetPartialStrut", "true"});
  QVERIFY2(tray_->waitForStarted(), "trayer did not start");
  QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
}

void TrayIconX11Test::iconIsAddedUpdatedAndRemoved() {
  StartTray();
  TTrayIcon t;
  t.SetIcon(SomeIcon());
  t.SetTipHelp("Quorvmini");
  t.SetVisible(true);
  QVERIFY(t.IconRegisted());
  QTRY_VERIFY_WITH_TIMEOUT(DockedIconWindow() != nullptr, 20000);
  const QString root = ParentOf(DockedIconWindow()->winId());
  QVERIFY2(!root.contains("(the root window)"), qPrintable(root));  // embedded in the tray

  t.SetTipHelp("Quorvmini 2");  // updates a registered icon
  t.SetIcon(SomeIcon());
  QVERIFY(t.IconRegisted());

  t.SetVisible(false);
  QVERIFY(!t.IconRegisted());
  QTRY_VERIFY_WITH_TIMEOUT(DockedIconWindow() == nullptr, 20000);
}

void TrayIconX11Test::clicksOnTheIconReachTheHandlers() {
  StartTray();
  QMenu menu;
  menu.addAction("開く(&O)...");
  TTrayIcon t;
  QStringList seen;
  t.OnMouseDown = [&](TTrayIcon&, Qt::MouseButton b, int, int) {
    seen << QString("down %1").arg(int(b));
  };
  t.OnDblClick = [&](TTrayIcon&) { seen << "double"; };
  t.RBPopupMenu = &menu;
  t.SetIcon(SomeIcon());
  t.SetVisible(true);
  // Clicks reach the icon only once the tray has embedded and shown it. Qt may hide and show
  // its icon window again while the tray takes it in, so the window is looked up afresh on
  // every try and never kept across the wait.
  QString win;
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        QWidget* icon = DockedIconWindow();
        if (!icon || !icon->windowHandle() || !icon->windowHandle()->isExposed()) return false;
        if (ParentOf(icon->winId()).contains("(the root window)")) return false;
        win = QString::number(icon->winId());
        return true;
      }(),
      20000);

  QVERIFY(Xdotool({"mousemove", "--window", win, "6", "6", "click", "1"}));
  QTRY_COMPARE_WITH_TIMEOUT(seen.join(","), QString("down 1"), 20000);

  seen.clear();
  QVERIFY(Xdotool(
      {"mousemove", "--window", win, "6", "6", "click", "--repeat", "2", "--delay", "80", "1"}));
  QTRY_VERIFY_WITH_TIMEOUT(seen.contains("double"), 20000);

  seen.clear();
  QVERIFY(Xdotool({"mousemove", "--window", win, "6", "6", "click", "3"}));
  QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), 20000);
  QVERIFY(seen.isEmpty());  // the menu, not the handler
  menu.hide();
}

void TrayIconX11Test::cleanupTestCase() {
  if (!tray_) return;
  tray_->terminate();
  if (!tray_->waitForFinished(5000)) tray_->kill();
}

int main(int argc, char** argv) {
  // The icon goes to the X11 notification area, not to a D-Bus tray of the session.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  QApplication app(argc, argv);
  TrayIconX11Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "TrayIconX11Test.moc"
