// TTrayIcon where the session bus has a StatusNotifierItem host (as Wayland desktops
// offer it): the icon goes to the host, not to an XEmbed area, and the host's clicks and
// its rendering of the menu reach the program. The host is fake_sni_host.py on the
// private bus of dbus-run-session.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QtTest>

#include "shell/TrayIcon.h"

namespace {

const char* const kHost = "org.kde.StatusNotifierWatcher";

QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

// Calls the fake host and waits, serving the program's side of the bus meanwhile (the
// host calls back into the icon).
QDBusMessage HostCall(const QString& method, const QVariantList& args) {
  QDBusMessage call = QDBusMessage::createMethodCall(kHost, "/StatusNotifierWatcher",
                                                     "org.quorv.test.SniHost", method);
  call.setArguments(args);
  QDBusPendingCallWatcher watcher(Bus().asyncCall(call, 20000));
  QDeadlineTimer deadline(25000);
  while (!watcher.isFinished() && !deadline.hasExpired()) QTest::qWait(10);
  const QDBusMessage reply = watcher.reply();
  if (reply.type() == QDBusMessage::ErrorMessage) qWarning() << method << reply.errorMessage();
  return reply;
}

template <typename T>
T Host(const QString& method, const QVariantList& args = {}) {
  const QList<QVariant> out = HostCall(method, args).arguments();
  return out.isEmpty() ? T() : qdbus_cast<T>(out.first());
}

// A click of the host on the icon, at a point of its own screen.
void Click(const QString& method) { HostCall("Click", {method, 10, 10}); }

QIcon SomeIcon() {
  QPixmap pm(22, 22);
  pm.fill(Qt::blue);
  return QIcon(pm);
}

}  // namespace

class TrayIconSniTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    host_.setProcessChannelMode(QProcess::ForwardedChannels);
    host_.start("/usr/bin/python3", {QUORV_FAKE_SNI_HOST});
    QTRY_VERIFY_WITH_TIMEOUT(Bus().interface()->isServiceRegistered(kHost), 10000);
  }
  void cleanupTestCase() {
    host_.terminate();
    host_.waitForFinished(5000);
  }

  void theHostShowsTheIconAndItsMenu() {
    QMenu menu;
    QStringList seen;
    QObject::connect(menu.addAction("開く(&O)..."), &QAction::triggered, [&] { seen << "open"; });
    menu.addSeparator();
    QObject::connect(menu.addAction("デスクトップ(&D)"), &QAction::triggered,
                     [&] { seen << "desktop"; });
    TTrayIcon t;
    t.OnDblClick = [&](TTrayIcon&) { seen << "double"; };
    t.OnMouseDown = [&](TTrayIcon&, Qt::MouseButton b, int, int) {
      seen << QString("down %1").arg(int(b));
    };
    t.RBPopupMenu = &menu;
    t.SetIcon(SomeIcon());
    t.SetTipHelp("Quorvmini");
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    t.SetVisible(true);
    QVERIFY(t.IconRegisted());
    QTRY_COMPARE_WITH_TIMEOUT(Host<QStringList>("Items").size(), 1, 10000);
    const QString item = Host<QStringList>("Items").first();
    // No window of the program's own stands in for the icon.
    for (QWidget* w : QApplication::topLevelWidgets())
      QVERIFY(qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") != 0);
    QVERIFY(Host<QString>("ItemProperty", {"ToolTip"}).contains("Quorvmini"));

    // The host's activation is the icon's main action; its secondary one a middle click.
    Click("Activate");
    QTRY_COMPARE(seen, QStringList{"double"});
    Click("SecondaryActivate");
    QTRY_COMPARE(seen, (QStringList{"double", QString("down %1").arg(int(Qt::MiddleButton))}));
    seen.clear();

    // The host draws the menu itself; a choice in it runs the item's command.
    Click("ContextMenu");
    QCOMPARE(Host<QStringList>("MenuLabels"), (QStringList{"開く(_O)...", "デスクトップ(_D)"}));
    QVERIFY(!menu.isVisible());
    HostCall("ClickMenu", {"デスクトップ(_D)"});
    QTRY_COMPARE(seen, QStringList{"desktop"});

    t.SetVisible(false);
    QVERIFY(!t.IconRegisted());
    QTRY_VERIFY(!Bus().interface()->isServiceRegistered(item.section('/', 0, 0)));
  }

 private:
  QProcess host_;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TrayIconSniTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "TrayIconSniTest.moc"
