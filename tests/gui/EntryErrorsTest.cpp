// Errors thrown where Qt calls into the program (a close event, the picker's timer,
// any event that reaches the application object) are shown in the error box; the
// program keeps running. The tests run under the program's own application object.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

#include "GuiTestSupport.h"
#include "core/capture/FakeDesktop.h"
#include "features/capture/CaptureCommands.h"
#include "features/capture/DesktopUnit.h"
#include "shell/Application.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

using quorv::test::FakeDesktop;

namespace {

// An object whose handling of one kind of event fails.
class FailingReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("an event went wrong");
    return QObject::event(e);
  }
};

// A desktop whose screen cannot be read once picking has begun.
class UnreadableDesktop : public FakeDesktop {
 public:
  quorv::WindowId WindowFromPoint(quorv::TPoint) override {
    throw std::runtime_error("the screen could not be read");
  }
};

}  // namespace

class EntryErrorsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
    prompts = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    QCOMPARE(prompts->unexpected, 0);
    prompts.reset();
    config.reset();
  }

  void closeWithUnwritableSettingsFolder_data();
  void closeWithUnwritableSettingsFolder();
  void pickerThatCannotReadTheScreen();
  void anyEventThatThrowsIsShown();

 private:
  std::unique_ptr<QTemporaryDir> config;
  std::unique_ptr<ScriptedPrompter> prompts;
};

void EntryErrorsTest::closeWithUnwritableSettingsFolder_data() {
  QTest::addColumn<bool>("byMenu");
  QTest::newRow("close event (window manager)") << false;
  QTest::newRow("menu 終了") << true;
}

void EntryErrorsTest::closeWithUnwritableSettingsFolder() {
  QFETCH(bool, byMenu);
  FakeDesktop desktop;
  TMainForm form(desktop);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // A plain file where the settings folder belongs (made empty at start): nothing can
  // be written there, whoever runs the test.
  const QString folder = QFileInfo(QString::fromStdString(form.Ini.Path().string())).path();
  QVERIFY(QDir().rmdir(folder));
  QFile blocker(folder);
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  prompts->messageAnswers = {QMessageBox::Ok};
  if (byMenu) {
    FindAction(form, "MenuExit")->trigger();
  } else {
    QCloseEvent close;
    QApplication::sendEvent(&form, &close);
    QVERIFY(!close.isAccepted());
  }
  QCOMPARE(prompts->messages.size(), 1);
  QVERIFY2(prompts->messages[0].text.endsWith(" に書き込めません"),
           qPrintable(prompts->messages[0].text));
  QCOMPARE(prompts->messages[0].icon, QMessageBox::Critical);
  // Still running: the frame stays and its commands work.
  QVERIFY(form.isVisible());
  FindAction(form, "BtnCaptDesktop")->trigger();
  QCOMPARE(form.Children().size(), 1);
  // With the folder writable again, the next close succeeds.
  form.Children()[0]->Modified = false;
  QVERIFY(QFile::remove(folder));
  QVERIFY(QDir().mkpath(folder));
  QVERIFY(form.close());
}

void EntryErrorsTest::pickerThatCannotReadTheScreen() {
  UnreadableDesktop desktop;
  TMainForm form(desktop);
  quorv::TDeskTop& picker = form.CaptureCommands().DeskTop();
  picker.HookPath = config->filePath("no-hook.so");
  prompts->messageAnswers = {QMessageBox::Ok};
  FindAction(form, "MenuCaptSelect")->trigger();
  QVERIFY(picker.Picking());
  // The first tick of the poll fails: picking ends and the error is shown once.
  QTRY_COMPARE(prompts->messages.size(), 1);
  QCOMPARE(prompts->messages[0].text, QString("the screen could not be read"));
  QVERIFY(!picker.Picking());
  QTest::qWait(300);  // no further ticks, no further reports
  QCOMPARE(prompts->messages.size(), 1);
  QVERIFY(form.Children().isEmpty());
}

void EntryErrorsTest::anyEventThatThrowsIsShown() {
  FailingReceiver receiver;
  prompts->messageAnswers = {QMessageBox::Ok};
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&receiver);
  QCOMPARE(prompts->messages.size(), 1);
  QCOMPARE(prompts->messages[0].text, QString("an event went wrong"));
  QCOMPARE(prompts->messages[0].icon, QMessageBox::Critical);
  // A sent event that fails is shown the same way, and reported as not handled.
  QEvent other(QEvent::User);
  prompts->messageAnswers = {QMessageBox::Ok};
  QVERIFY(!QCoreApplication::sendEvent(&receiver, &other));
  QCOMPARE(prompts->messages.size(), 2);
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  EntryErrorsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "EntryErrorsTest.moc"
