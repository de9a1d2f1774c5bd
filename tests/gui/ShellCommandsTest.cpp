// Stored options, hotkey switches and tray residence of the frame (offscreen, so the
// desktop has no notification area).
#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileIconProvider>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestSupport.h"
#include "core/capture/FakeDesktop.h"
#include "features/settingsdialog/PropUnit.h"
#include "shell/MainUnit.h"
#include "shell/QtJapanese.h"
#include "ui/imagewindow/ChildUnit.h"

using quorv::test::FakeDesktop;

namespace {

// Records the hotkeys the frame registers.
class HotKeyDesktop : public FakeDesktop {
 public:
  // Maps the id given by the frame to its key. An entry exists exactly while that id counts as
  // registered, so tests can compare the whole map.
  std::map<int, quorv::TShortCut> grabbed;
  bool GrabHotKey(int id, quorv::TShortCut key) override {
    // An empty key is refused and leaves no entry, so a key text that could not be read shows up
    // as a missing id.
    if (key == 0) return false;
    grabbed[id] = key;
    return true;
  }
  // True only when the id was held; releasing it a second time gives false.
  bool UngrabHotKey(int id) override { return grabbed.erase(id) == 1; }
};

}  // namespace

// Each test builds its own TMainForm as a local, after init() has pointed the settings at an empty
// folder and made a fresh desktop. The frame keeps using that desktop, so it has to be gone before
// cleanup() runs, which the end of the test function ensures. Keys are pressed by calling onHotKey
// directly, menus by triggering their actions.
class ShellCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    config = std::make_unique<QTemporaryDir>();
    // Has to come before any frame is built, because the constructor already reads the settings.
    // Tests that need stored options call WriteIni between this point and the construction.
    qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
    desktop = std::make_unique<HotKeyDesktop>();
    prompts = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    // Checked while the prompter still exists. On failure QCOMPARE returns at once, and the next
    // init() then replaces the objects left over.
    QCOMPARE(prompts->unexpected, 0);
    prompts.reset();
    desktop.reset();
    // Deleting the QTemporaryDir also removes the settings file, so no test sees the options of
    // the one before.
    config.reset();
  }

  void firstStartRegistersBothHotKeysButShowsNoShortCut();
  void hotKeyPressCapturesOnlyWhileSwitchedOn();
  void menuToggleShowsAndClearsTheShortCut();
  void portalHotKeysAreBoundOnlyWhileSwitchedOn();
  void optionsSurviveARealCloseAndRestart();
  void unknownShortCutTextRegistersNothing();
  void storedPlacementComesOntoTheScreen();
  void settingsFileThatIsAPipeGivesTheDefaults();
  void trayResidenceWithoutNotificationArea();
  void qtTextsAreJapanese();

 private:
  // A missing file reads as an empty text, which makes the later contains() checks fail with a
  // plain message.
  QString IniText() const {
    QFile f(IniPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The program name is used for both folder and file, and here that is the test binary:
  // ShellCommandsTest gives ShellCommandsTest/ShellCommandsTest.ini below the temporary folder.
  QString IniPath() const {
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return config->path() + "/" + exe + "/" + exe + ".ini";
  }
  // Replaces the whole file, as WriteOnly truncates, so a second call leaves nothing of the first.
  // The file is closed on return and can be read by a frame built next.
  void WriteIni(const QString& text) {
    QDir().mkpath(QFileInfo(IniPath()).path());
    QFile f(IniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }

  std::unique_ptr<QTemporaryDir> config;
  std::unique_ptr<HotKeyDesktop> desktop;
  std::unique_ptr<ScriptedPrompter> prompts;
};

void ShellCommandsTest::firstStartRegistersBothHotKeysButShowsNoShortCut() {
  TMainForm form(*desktop);
  // The size is compared first because operator[] below would insert a missing id and so hide that
  // it was never registered.
  QCOMPARE(desktop->grabbed.size(), size_t(3));
  QCOMPARE(desktop->grabbed[0], quorv::TShortCut(quorv::scCtrl | 0x7A));
  QCOMPARE(desktop->grabbed[1], quorv::TShortCut(quorv::scCtrl | 0x7B));
  QCOMPARE(desktop->grabbed[2], quorv::TShortCut(quorv::scShift | quorv::scCtrl | 0x7B));
  // Registration and switches are separate: the keys are held although the three switches are off,
  // and the capture commands show no shortcut.
  QVERIFY(!FindAction(form, "MenuHotRegion")->isChecked());
  QVERIFY(!FindAction(form, "MenuHotActiveWin")->isChecked());
  QVERIFY(!FindAction(form, "MenuHotDesktop")->isChecked());
  QVERIFY(FindAction(form, "MenuCaptActive")->shortcut().isEmpty());
  QVERIFY(FindAction(form, "MenuCaptDesktop")->shortcut().isEmpty());
  QVERIFY(!QFile::exists(IniPath()));  // nothing is written at start
}

void ShellCommandsTest::hotKeyPressCapturesOnlyWhileSwitchedOn() {
  TMainForm form(*desktop);
  form.show();
  QWidget other;  // the program the user works in
  other.show();
  other.activateWindow();
  // Another window must really be active here, otherwise the later check could not tell whether
  // the press brought the frame forward.
  QVERIFY(QTest::qWaitForWindowActive(&other));
  desktop->onHotKey(1);
  QCOMPARE(form.Children().size(), 0);
  // Activation arrives through the event loop. Without this the next check would pass even if the
  // frame had asked to be activated.
  QCoreApplication::processEvents();
  QCOMPARE(QApplication::activeWindow(), &other);  // a switched-off press does not activate
  FindAction(form, "MenuHotDesktop")->trigger();
  desktop->onHotKey(1);  // the desktop capture runs (with its one-second wait)
  QCOMPARE(form.Children().size(), 1);
  // The full desktop width tells this capture apart from one of the active window.
  QCOMPARE(form.ActiveChild()->Image1->Bitmap().Width(), desktop->desktopRect.Width());
  desktop->onHotKey(0);  // the active-window hotkey is still off
  desktop->onHotKey(7);  // an unknown index does nothing
  QCOMPARE(form.Children().size(), 1);
}

void ShellCommandsTest::menuToggleShowsAndClearsTheShortCut() {
  TMainForm form(*desktop);
  // The action is a toggle: the first trigger shows the key on the capture command, the second
  // takes it away.
  FindAction(form, "MenuHotDesktop")->trigger();
  QCOMPARE(FindAction(form, "MenuCaptDesktop")->shortcut().toString(), QString("Ctrl+F12"));
  FindAction(form, "MenuHotDesktop")->trigger();
  QVERIFY(FindAction(form, "MenuCaptDesktop")->shortcut().isEmpty());
  FindAction(form, "MenuHotActiveWin")->trigger();
  QCOMPARE(FindAction(form, "MenuCaptActive")->shortcut().toString(), QString("Ctrl+F11"));
  QCOMPARE(desktop->grabbed.size(), size_t(3));  // the switches never register anything
}

// The desktop's portal lists every bound hotkey and takes its keys from all other
// programs: a switched-off hotkey is not bound there, and the switches bind and unbind.
void ShellCommandsTest::portalHotKeysAreBoundOnlyWhileSwitchedOn() {
  // Declared before the frame, which is handed its address, so it outlives the frame.
  HotKeyDesktop portal;
  // Only the desktop switch is stored and no key is, so id 1 gets its default key and ids 0 and 2
  // stay unbound.
  WriteIni("[Option]\nHotADesktop=1\n");
  TMainForm form(*desktop, &portal);
  // With a portal given, the ordinary desktop receives no registration at all.
  QCOMPARE(desktop->grabbed.size(), size_t(0));
  QCOMPARE(portal.grabbed, (std::map<int, quorv::TShortCut>{{1, quorv::scCtrl | 0x7B}}));
  FindAction(form, "MenuHotActiveWin")->trigger();
  QCOMPARE(portal.grabbed,
           (std::map<int, quorv::TShortCut>{{0, quorv::scCtrl | 0x7A}, {1, quorv::scCtrl | 0x7B}}));
  FindAction(form, "MenuHotDesktop")->trigger();
  QCOMPARE(portal.grabbed, (std::map<int, quorv::TShortCut>{{0, quorv::scCtrl | 0x7A}}));
  // Id 1 was unbound just above, so the frame has to check its own switch and not rely on the
  // portal staying silent.
  portal.onHotKey(1);  // a press the desktop still delivers does nothing
  QCOMPARE(form.Children().size(), 0);
}

void ShellCommandsTest::optionsSurviveARealCloseAndRestart() {
  {
    TMainForm form(*desktop);
    form.show();
    FindAction(form, "MenuHotActiveWin")->trigger();
    FindAction(form, "MenuHotDesktop")->trigger();
    // Queued before the trigger, because the dialog runs inside it and takes its answer from this
    // queue.
    prompts->modalAnswers.push_back([](QDialog& dialog) {
      auto& d = dynamic_cast<TProperties&>(dialog);
      // Index 2 is stored as OcrDirection=2 and must come back as Vertical in the second run.
      d.OcrDirection->setCurrentIndex(2);
      d.OcrCopyText->setChecked(true);
      return int(QDialog::Accepted);
    });
    FindAction(form, "MenuProperty")->trigger();
    // The maximised state is what Form.Show=3 records, and the restarted frame must return to it.
    form.setWindowState(Qt::WindowMaximized);
    QVERIFY(form.close());
  }
  // The first frame is destroyed by now, so what follows can come only from the file.
  const QString text = IniText();
  for (const char* line :
       {"[HotKey]", "ActiveWin=Ctrl+F11", "Desktop=Ctrl+F12", "[Option]", "HotActiveWin=1",
        "HotADesktop=1", "PictEditor=", "[Windows]", "Form.Show=3", "OcrLanguages=jpn+eng",
        "OcrDirection=2", "OcrCopyText=1"})
    QVERIFY2(text.contains(line), qPrintable(text));
  // For the placement only the keys are checked, since their values depend on the screen.
  for (const char* key : {"Form.Flags=", "Form.MaxX=", "Form.MaxY=", "Form.X=", "Form.Y=",
                          "Form.XSize=", "Form.YSize="})
    QVERIFY2(text.contains(key), key);
  TMainForm again(*desktop);
  QVERIFY(FindAction(again, "MenuHotActiveWin")->isChecked());
  QVERIFY(FindAction(again, "MenuHotDesktop")->isChecked());
  QCOMPARE(FindAction(again, "MenuCaptActive")->shortcut().toString(), QString("Ctrl+F11"));
  QCOMPARE(FindAction(again, "MenuCaptDesktop")->shortcut().toString(), QString("Ctrl+F12"));
  QVERIFY(again.windowState() & Qt::WindowMaximized);
  quorv::TOcrSettings shown;
  // The second dialog is only read: its values are copied out while it exists, then it is
  // rejected.
  prompts->modalAnswers.push_back([&](QDialog& dialog) {
    shown = dynamic_cast<TProperties&>(dialog).Ocr();
    return int(QDialog::Rejected);
  });
  FindAction(again, "MenuProperty")->trigger();
  // An empty queue shows that the dialog did open; otherwise the comparison below would look at
  // untouched defaults.
  QVERIFY(prompts->modalAnswers.empty());
  QVERIFY(shown == (quorv::TOcrSettings{"jpn+eng", quorv::TOcrSettings::Vertical, true}));
}

void ShellCommandsTest::unknownShortCutTextRegistersNothing() {
  WriteIni("[HotKey]\nActiveWin=Ctrl+Nonsense\nDesktop=Shift+Ctrl+A\n[Option]\nHotActiveWin=1\n");
  TMainForm form(*desktop);
  // count() is used because operator[] would create the entry whose absence is tested.
  QCOMPARE(desktop->grabbed.count(0), size_t(0));
  QCOMPARE(desktop->grabbed[1], quorv::TShortCut(quorv::scShift | quorv::scCtrl | 0x41));
  // The unreadable key does not turn its switch off; the command just shows no shortcut.
  QVERIFY(FindAction(form, "MenuHotActiveWin")->isChecked());
  QVERIFY(FindAction(form, "MenuCaptActive")->shortcut().isEmpty());
}

// Placements written on another screen, or by hand, are brought onto this one.
void ShellCommandsTest::storedPlacementComesOntoTheScreen() {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // XSize and YSize hold the right and bottom edges, not lengths: 100640 - 100000 = 640 wide and
  // 530 - 50 = 480 high.
  WriteIni("[Windows]\nForm.X=100000\nForm.Y=50\nForm.XSize=100640\nForm.YSize=530\n");
  {
    TMainForm form(*desktop);
    // The size is kept and only x moves, until the right edges meet. QRect::right() is one less
    // than the edge, hence the + 1: an area of 0 to 799 gives x = 160.
    QCOMPARE(form.geometry(), QRect(area.right() + 1 - 640, 50, 640, 480));
  }
  // Larger than the screen in both directions, so moving is not enough and the frame has to
  // shrink.
  WriteIni("[Windows]\nForm.X=0\nForm.Y=0\nForm.XSize=40000\nForm.YSize=40000\n");
  TMainForm form(*desktop);
  QVERIFY2(area.contains(form.geometry()),
           qPrintable(QString("%1 x %2").arg(form.width()).arg(form.height())));
}

// A FIFO in place of the settings file would block the start for ever if it were opened.
void ShellCommandsTest::settingsFileThatIsAPipeGivesTheDefaults() {
  QDir().mkpath(QFileInfo(IniPath()).path());
  QCOMPARE(::mkfifo(QFile::encodeName(IniPath()).constData(), 0600), 0);
  TMainForm form(*desktop);
  // Getting past the constructor is the main point; after that the state equals a first start
  // without a file.
  QCOMPARE(desktop->grabbed.size(), size_t(3));
  QVERIFY(!FindAction(form, "MenuHotActiveWin")->isChecked());
  QVERIFY(!FindAction(form, "MenuHotDesktop")->isChecked());
}

// Offscreen there is no notification area: switching residence on reports the error,
// yet residence is on, so closing and minimising hide the frame and write nothing.
void ShellCommandsTest::trayResidenceWithoutNotificationArea() {
  TMainForm form(*desktop);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  prompts->messageAnswers = {QMessageBox::Ok};
  FindAction(form, "MenuTasktray")->trigger();
  QCOMPARE(prompts->messages.size(), 1);
  QCOMPARE(prompts->messages[0].text, QString("タスクトレイにアイコンを登録できません。"));
  QVERIFY(form.TrayIcon);
  QVERIFY(FindAction(form, "MenuTasktray")->isChecked());
  TChildForm* child = form.NewChildForm(quorv::TBitmap(4, 4));
  // close() returns false because the frame only hides and the program goes on.
  QVERIFY(!form.close());
  QVERIFY(!form.isVisible());
  QVERIFY(!child->isHidden());  // no question was asked of the unsaved image
  QVERIFY(!QFile::exists(IniPath()));
  FindAction(form, "PopupOpenMain")->trigger();
  QVERIFY(form.isVisible());
  form.showMinimized();
  // Hiding follows the window state change through the event loop, so the test waits for it.
  QTRY_VERIFY(!form.isVisible());
  form.PopupOpenMainClick();
  QVERIFY(form.isVisible());
  QVERIFY(!form.isMinimized());
  FindAction(form, "PopupResetTaskTray")->trigger();  // off again
  QVERIFY(!form.TrayIcon);
  QVERIFY(!FindAction(form, "MenuTasktray")->isChecked());
  // Sends the menu's opening signal without showing it, so that anything refreshing the check
  // marks there runs and must leave this one off.
  emit FindMenu(form, "O1")->aboutToShow();
  QVERIFY(!FindAction(form, "MenuTasktray")->isChecked());
  // The coming close is a real one and would ask about the unsaved image, for which no answer is
  // queued.
  child->Modified = false;
  QVERIFY(form.close());
  QVERIFY(QFile::exists(IniPath()));
}

// Qt's own buttons and file-dialog texts, as the program installs them at start.
void ShellCommandsTest::qtTextsAreJapanese() {
  // Installed before the box is built, because the standard buttons take their texts when they are
  // created.
  QVERIFY(InstallQtJapanese(*QCoreApplication::instance()));
  QMessageBox box(QMessageBox::Question, "Quorvane Lite", "保存しますか?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort | QMessageBox::Cancel);
  QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("はい(&Y)"));
  QCOMPARE(box.button(QMessageBox::No)->text(), QString("いいえ(&N)"));
  QCOMPARE(box.button(QMessageBox::Abort)->text(), QString("中止"));
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("キャンセル"));
  QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QString("ファイル名(&N):"));
  // The type column of the file dialogs.
  QTemporaryDir dir;
  QCOMPARE(QFileIconProvider().type(QFileInfo(dir.path())), QString("フォルダー"));
}

QTEST_MAIN(ShellCommandsTest)
#include "ShellCommandsTest.moc"
