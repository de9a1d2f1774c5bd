// Global hotkeys through the desktop portal, against a stand-in portal on the private
// session bus of dbus-run-session: what is bound, rebinding after a change, and an
// activation reaching the hotkey component's handler.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "core/settings/Hkhotkey.h"
#include "platform/portal/PortalShortcuts.h"
#include "shell/GlobalShortcuts.h"

using quorv::scAlt;
using quorv::scCtrl;
using quorv::scShift;
using quorv::TShortCut;
using quorv::portal::PortalShortcuts;
using quorv::portal::PortalTrigger;

namespace {

constexpr TShortCut kCtrlF11 = scCtrl | 0x7A;
constexpr TShortCut kCtrlShiftF12 = scCtrl | scShift | 0x7B;
const char* const kService = "org.freedesktop.portal.Desktop";

QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

bool PortalOnBus() { return Bus().interface()->isServiceRegistered(kService); }

// A call of the stand-in's test interface.
QDBusMessage Control(const QString& method) {
  return QDBusMessage::createMethodCall(kService, "/org/freedesktop/portal/desktop",
                                        "org.quorv.test.FakePortal", method);
}

// The stand-in portal as a process of its own, stopped when the test ends.
class FakePortal {
 public:
  explicit FakePortal(const QStringList& options = {}) {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start("/usr/bin/python3", QStringList{QUORV_FAKE_PORTAL} + options);
    QTRY_VERIFY_WITH_TIMEOUT(PortalOnBus(), 10000);
  }
  ~FakePortal() {
    process_.terminate();
    process_.waitForFinished(5000);
    QTRY_VERIFY(!PortalOnBus());
  }
  // The recorded calls, in order.
  QJsonArray Calls() {
    const QDBusReply<QString> json = Bus().call(Control("Calls"));
    return QJsonDocument::fromJson(json.value().toUtf8()).array();
  }
  QStringList Methods() {
    QStringList methods;
    for (const QJsonValue& call : Calls()) methods << call["method"].toString();
    return methods;
  }
  // The session of the last BindShortcuts.
  QString BoundSession() {
    QString session;
    for (const QJsonValue& call : Calls())
      if (call["method"] == "BindShortcuts") session = call["session"].toString();
    return session;
  }
  // Sends the answers a portal started with --hold-answers has kept back.
  void ReleaseAnswers() { Bus().call(Control("ReleaseAnswers")); }
  void Activate(const QString& session, const QString& shortcutId) {
    Bus().call(Control("Activate") << QVariant::fromValue(QDBusObjectPath(session)) << shortcutId);
  }

 private:
  QProcess process_;
};

// The shortcut list BindShortcuts carries for the two capture hotkeys.
QJsonArray Bound(const QString& activeTrigger, const QString& desktopTrigger) {
  return QJsonArray{
      QJsonArray{"capture-active-window",
                 QJsonObject{{"description", "アクティブウィンドウのキャプチャ"},
                             {"preferred_trigger", activeTrigger}}},
      QJsonArray{"capture-desktop", QJsonObject{{"description", "デスクトップ全体のキャプチャ"},
                                                {"preferred_trigger", desktopTrigger}}}};
}

// The frame's hotkey component over the portal, recording presses.
struct Hook {
  explicit Hook(quorv::HotKeyServices& shortcuts)
      : hook(
            shortcuts, [this] { ++activations; }, [](const std::exception&) {}) {
    hook.OnHotKey = [this](quorv::THookHotKey&, int index) { presses << index; };
  }
  quorv::THookHotKey hook;
  QList<int> presses;
  int activations = 0;
};

}  // namespace

class PortalShortcutsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("WAYLAND_DISPLAY", "wayland-0"); }

  void triggerText_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ctrl+F11") << int(kCtrlF11) << "CTRL+F11";
    QTest::newRow("Ctrl+Shift+F12") << int(kCtrlShiftF12) << "CTRL+SHIFT+F12";
    QTest::newRow("Alt+A") << int(scAlt | 'A') << "ALT+a";
    QTest::newRow("all modifiers, PrintScreen")
        << int(scCtrl | scAlt | scShift | 0x2C) << "CTRL+ALT+SHIFT+Print";
    QTest::newRow("digit, keypad") << int(scCtrl | '7') << "CTRL+7";
    QTest::newRow("keypad 5") << int(scShift | 0x65) << "SHIFT+KP_5";
    QTest::newRow("no key") << int(scCtrl) << "";
    QTest::newRow("nothing") << 0 << "";
    QTest::newRow("key without a name") << int(scCtrl | 0xFF) << "";
  }
  void triggerText() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(PortalTrigger(TShortCut(key))), text);
  }

  void offeredOnlyByAPortalWithTheInterface() {
    QVERIFY(!PortalShortcuts::Offered(Bus()));  // no portal on the bus
    QVERIFY(!OpenGlobalShortcuts(Bus()));
    {
      FakePortal old({"--without-global-shortcuts"});
      QVERIFY(!PortalShortcuts::Offered(Bus()));
      QVERIFY(!OpenGlobalShortcuts(Bus()));
    }
    FakePortal portal;
    QVERIFY(PortalShortcuts::Offered(Bus()));
    QVERIFY(OpenGlobalShortcuts(Bus()));
    // An X11 session keeps its key grabs, whatever the bus offers.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");
    QVERIFY(!OpenGlobalShortcuts(Bus()));
  }

  void bothHotKeysBoundInOneSessionAndPressesReachTheHandler() {
    FakePortal portal;
    auto shortcuts = OpenGlobalShortcuts(Bus());
    QVERIFY(shortcuts);
    Hook h(*shortcuts);
    QVERIFY(h.hook.Add(0, kCtrlF11));
    QVERIFY(h.hook.Add(1, kCtrlShiftF12));
    QTRY_VERIFY(shortcuts->Bound());
    QCOMPARE(portal.Methods(), (QStringList{"CreateSession", "BindShortcuts"}));

    const QJsonArray calls = portal.Calls();
    const QJsonObject create = calls[0]["options"].toObject();
    QVERIFY(!create["handle_token"].toString().isEmpty());
    QVERIFY(
        calls[1]["session"].toString().endsWith("/" + create["session_handle_token"].toString()));
    QCOMPARE(calls[1]["shortcuts"].toArray(), Bound("CTRL+F11", "CTRL+SHIFT+F12"));
    QCOMPARE(calls[1]["parent_window"].toString(), QString());

    const QString session = portal.BoundSession();
    portal.Activate("/org/freedesktop/portal/desktop/session/1_1/other", "capture-desktop");
    portal.Activate(session, "capture-desktop");
    portal.Activate(session, "unknown-shortcut");
    portal.Activate(session, "capture-active-window");
    QTRY_COMPARE(h.presses, (QList<int>{1, 0}));
    QCOMPARE(h.activations, 2);  // the frame comes forward for each press
  }

  // The settings dialog applies both hotkeys anew: one new session replaces the old.
  void changedHotKeysAreBoundAgain() {
    FakePortal portal;
    auto shortcuts = OpenGlobalShortcuts(Bus());
    Hook h(*shortcuts);
    h.hook.Add(0, kCtrlF11);
    h.hook.Add(1, kCtrlShiftF12);
    QTRY_VERIFY(shortcuts->Bound());
    const QString first = portal.BoundSession();

    QVERIFY(h.hook.Apply(0, scAlt | 'A', true));
    QVERIFY(h.hook.Apply(1, scCtrl | 0x2C, true));
    QTRY_COMPARE(portal.Methods(), (QStringList{"CreateSession", "BindShortcuts", "Close",
                                                "CreateSession", "BindShortcuts"}));
    QTRY_VERIFY(shortcuts->Bound());
    const QJsonArray calls = portal.Calls();
    QCOMPARE(calls[2]["session"].toString(), first);
    QCOMPARE(calls[4]["shortcuts"].toArray(), Bound("ALT+a", "CTRL+Print"));
    const QString second = portal.BoundSession();
    QVERIFY(second != first);

    portal.Activate(first, "capture-active-window");  // the closed session
    portal.Activate(second, "capture-desktop");
    QTRY_COMPARE(h.presses, QList<int>{1});
  }

  // A hotkey set to nothing is not bound; the other stays.
  void removedHotKeyIsLeftOut() {
    FakePortal portal;
    auto shortcuts = OpenGlobalShortcuts(Bus());
    Hook h(*shortcuts);
    h.hook.Add(0, kCtrlF11);
    QVERIFY(!h.hook.Add(1, 0));
    QTRY_VERIFY(shortcuts->Bound());
    const QJsonArray calls = portal.Calls();
    QCOMPARE(calls.last()["shortcuts"].toArray(), QJsonArray{Bound("CTRL+F11", "")[0]});
    QVERIFY(h.hook.Delete(0));
    QTRY_COMPARE(portal.Methods(), (QStringList{"CreateSession", "BindShortcuts", "Close"}));
    QVERIFY(!shortcuts->Bound());
  }

  // The program ends while the portal is still answering: the answers find nothing.
  void answersAfterTheEndAreDropped() {
    FakePortal portal({"--hold-answers"});
    auto shortcuts = OpenGlobalShortcuts(Bus());
    shortcuts->GrabHotKey(0, kCtrlF11);
    QTRY_COMPARE(portal.Methods(), QStringList{"CreateSession"});
    shortcuts.reset();
    // The session's Response comes only now: a handler left behind would bind the
    // keys (and, under the sanitizers, touch freed memory).
    portal.ReleaseAnswers();
    QTest::qWait(200);
    QCOMPARE(portal.Methods(), QStringList{"CreateSession"});
  }

  // The user cancels the desktop's binding dialog: no hotkey acts.
  void cancelledBindingActsOnNothing() {
    FakePortal portal({"--bind-response", "1"});
    auto shortcuts = OpenGlobalShortcuts(Bus());
    Hook h(*shortcuts);
    h.hook.Add(1, kCtrlShiftF12);
    QTRY_COMPARE(portal.Methods(), (QStringList{"CreateSession", "BindShortcuts"}));
    portal.Activate(portal.BoundSession(), "capture-desktop");
    // The answer to a later call comes after the signal, which is then in the queue.
    QCOMPARE(portal.Methods().size(), 2);
    QCoreApplication::processEvents();
    QVERIFY(!shortcuts->Bound());
    QCOMPARE(h.presses, QList<int>{});
  }
};

QTEST_GUILESS_MAIN(PortalShortcutsTest)
#include "PortalShortcutsTest.moc"
