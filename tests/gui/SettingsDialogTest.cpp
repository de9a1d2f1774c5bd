// The settings dialog: layout, filling from the frame, Cancel and Enter, and what
// "&OK" applies (hotkey registrations, check marks, capture shortcuts, editor path).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "features/settingsdialog/PropUnit.h"
#include "shell/MainUnit.h"
#include "ui/controls/EllipsEd.h"
#include "ui/controls/HotKeyEdit.h"

namespace {

// The fake desktop logs a grab as text with the shortcut as a decimal number. These strings hold
// modifier bits and key code combined in that form, ready to be appended to "grab 0 " and the
// like.
const std::string kCtrlF11 = std::to_string(quorv::scCtrl | 0x7A);
const std::string kCtrlF12 = std::to_string(quorv::scCtrl | 0x7B);
const std::string kCtrlShiftA = std::to_string(quorv::scCtrl | quorv::scShift | 'A');

// Hotkeys of the desktop itself (as a Wayland portal offers them), recording the grabs.
struct DesktopHotKeys : quorv::HotKeyServices {
  // The ids in the order in which they were asked for; the shortcut itself is not recorded.
  std::vector<int> grabbed;
  // Reports success for any request, so the form under test sees a desktop that accepts its
  // hotkeys.
  bool GrabHotKey(int id, quorv::TShortCut) override {
    grabbed.push_back(id);
    return true;
  }
  bool UngrabHotKey(int) override { return true; }
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The old state is read in the initializers, before the body overwrites it. had_ is kept
  // separately because qgetenv returns an empty array both for a variable that is empty and for
  // one that is not set.
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  // A variable that did not exist before is removed again and not left behind empty, since code
  // may ask merely whether it is set.
  ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals passed in
  // this test do.
  const char* name_;
  bool had_;
  QByteArray old_;
};

// The frame's values as the dialog shows them when it opens.
struct Shown {
  QString active, desktop, editor;
  bool activeOn = false, desktopOn = false;
  // Compares all five values, so one QCOMPARE covers a whole snapshot.
  bool operator==(const Shown&) const = default;
};

}  // namespace

// The tests reach the dialog mostly through RunDialog, which queues an operation and triggers the
// menu command; the operation then works on the open dialog. Results are read afterwards from the
// menu actions, from the fake desktop's log of hotkey calls, or from a second opening through
// Current.
class SettingsDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    frame = std::make_unique<testimg::Frame>();
    form = frame->form.get();
    desktop = &frame->desktop;
    prompter = std::make_unique<ScriptedPrompter>();
    // Building the frame already registers the hotkeys. Emptying the log here lets a test see only
    // the calls it causes itself.
    desktop->hotKeyCalls.clear();
  }
  void cleanup() {
    // Catches a prompt that no test had scripted, after whichever test has just run.
    QCOMPARE(prompter->unexpected, 0);
    prompter.reset();
    frame.reset();
  }

  void layout();
  void tabOrderAndDefaultButton();
  void filledFromTheFrame();
  void cancelChangesNothing_data();
  void cancelChangesNothing();
  void okRegistersBothHotKeysAgain_data();
  void okRegistersBothHotKeysAgain();
  void switchedOffInDialogKeepsCaptureShortcut();
  void newHotKeyShownOnCaptureItemAtOnce();
  void editorPathFollowsOnNextRefresh();
  void editorChooserStartsOnCurrentEditor();
  void editorChooserFolder_data();
  void editorChooserFolder();
  void editorChooserListsExecutables();
  void ellipsisButtonByKeyboard();
  void hotKeyNote_data();
  void hotKeyNote();
  void recognitionSettings();

 private:
  // Opens the dialog through the menu; operate runs on the shown dialog and returns
  // its result code.
  void RunDialog(std::function<int(TProperties&)> operate) {
    // The answer has to be queued first, because the trigger returns only when the modal dialog
    // has ended. operate is copied into the queued function and stays callable there. The cast to
    // a reference throws if some other dialog appears instead of the settings.
    prompter->modalAnswers.push_back(
        [operate](QDialog& d) { return operate(dynamic_cast<TProperties&>(d)); });
    FindAction(*form, "MenuProperty")->trigger();
  }
  // Reads the frame's values by opening the dialog and cancelling it, so it shows what was really
  // taken over and not what a closed dialog held.
  Shown Current() {
    Shown s;
    RunDialog([&](TProperties& d) {
      s = {d.HotActive->text(), d.HotDesktop->text(), d.PictEditor->text(),
           d.HotActiveOn->isChecked(), d.HotDesktopOn->isChecked()};
      return int(QDialog::Rejected);
    });
    // This empties the whole log, including calls made before Current was entered. A test that
    // wants to check registrations must read them first.
    desktop->hotKeyCalls.clear();
    return s;
  }

  std::unique_ptr<testimg::Frame> frame;
  // This pointer and the next one point into frame and are valid only between init and cleanup.
  TMainForm* form = nullptr;
  quorv::test::FakeDesktop* desktop = nullptr;
  std::unique_ptr<ScriptedPrompter> prompter;
};

void SettingsDialogTest::layout() {
  RunDialog([this](TProperties& d) {
    // QCOMPARE leaves its function with a plain return, which a lambda returning an int does not
    // allow. The inner lambda, called on the spot, takes the checks; a failed one ends only that
    // part and the dialog still gets its result code.
    [&] {
      QCOMPARE(d.windowTitle(), QString("設定"));
      QCOMPARE(d.size(), QSize(321, 519));
      QCOMPARE(d.Label1->text(), QString("ホットキー"));
      QCOMPARE(d.Label2->text(), QString("アクテイブウィンドウ"));
      QCOMPARE(d.Label3->text(), QString("デスクトップ全体"));
      QCOMPARE(d.Label4->text(), QString("外部画像エディタ"));
      QCOMPARE(d.Label5->text(), QString("元に戻せる回数"));
      QCOMPARE(d.HotActiveOn->text(), QString("有効"));
      QCOMPARE(d.HotDesktopOn->text(), QString("有効"));
      QCOMPARE(d.Button2->text(), QString("&OK"));
      QCOMPARE(d.Button1->text(), QString("中止(&C)"));
      // With one common parent the positions of these widgets can be compared directly, as the
      // test of the hotkey note does.
      for (QWidget* w : std::initializer_list<QWidget*>{
               d.Label1, d.Label2, d.Label3, d.Label4, d.HotActive, d.HotDesktop, d.HotActiveOn,
               d.HotDesktopOn, d.PictEditor, d.Label5, d.UndoLevels})
        QCOMPARE(w->parentWidget(), d.Panel1);
      QCOMPARE(d.PictEditor->EditStyle(), esEllipses);
      QCOMPARE(d.PictEditor->Color(), QColor(Qt::white));
      QCOMPARE(d.PictEditor->DeactiveColor(), QColor(Qt::white));
      // No extension pattern: the executables of the folder show, none is added.
      QCOMPARE(d.OpenDialog1->nameFilters(), QStringList({"すべてのファイル (*)"}));
      QVERIFY(d.OpenDialog1->proxyModel());
      QCOMPARE(d.OpenDialog1->defaultSuffix(), QString());
      // Centred on the frame.
      QCOMPARE(d.parentWidget(), static_cast<QWidget*>(form));
    }();
    return int(QDialog::Rejected);
  });
}

void SettingsDialogTest::tabOrderAndDefaultButton() {
  RunDialog([](TProperties& d) {
    [&] {
      QList<QWidget*> chain;
      QWidget* w = d.Button1;
      // Starts at the cancel button and takes ten stops, passing over widgets that refuse the
      // focus or are hidden within the dialog, such as labels.
      for (int i = 0; i < 10; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&d)) w = w->nextInFocusChain();
        chain << w;
      }
      QCOMPARE(chain, (QList<QWidget*>{d.Button1, d.Button2, d.HotActive, d.HotDesktop,
                                       d.HotActiveOn, d.HotDesktopOn, d.HotRegion, d.HotRegionOn,
                                       d.PictEditor, d.UndoLevels}));
      // Enter in a field therefore cancels, which the Enter rows of the cancel test rely on.
      QVERIFY(d.Button1->isDefault());
      QVERIFY(!d.Button2->isDefault());
    }();
    return int(QDialog::Rejected);
  });
}

void SettingsDialogTest::filledFromTheFrame() {
  // The starting state: both hotkeys have a key but are switched off, and no editor is set.
  QCOMPARE(Current(), (Shown{"Ctrl+F11", "Ctrl+F12", "", false, false}));
  FindAction(*form, "MenuHotDesktop")->trigger();  // checks itself
  // The dialog takes the check box from the frame's present state each time it opens, so the menu
  // toggle just made is visible in it.
  QCOMPARE(Current(), (Shown{"Ctrl+F11", "Ctrl+F12", "", false, true}));
  QVERIFY(desktop->hotKeyCalls.empty());  // opening and cancelling registers nothing
}

void SettingsDialogTest::cancelChangesNothing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("cancel button") << "button";
  QTest::newRow("Enter in a hotkey field") << "enter-hotkey";
  QTest::newRow("Enter in the editor field") << "enter-editor";
  QTest::newRow("Enter on a check box") << "enter-check";
  QTest::newRow("Escape") << "escape";
}

void SettingsDialogTest::cancelChangesNothing() {
  QFETCH(QString, how);
  // Starts with one hotkey on and the other off, so the dialog below can turn both boxes the
  // opposite way.
  FindAction(*form, "MenuHotActiveWin")->trigger();
  desktop->hotKeyCalls.clear();
  const Shown before = Current();
  // Taken before the dialog runs, so the comparison at the end also covers the shortcuts shown on
  // the capture items.
  const QKeySequence captActive = FindAction(*form, "MenuCaptActive")->shortcut();
  const QKeySequence captDesktop = FindAction(*form, "MenuCaptDesktop")->shortcut();

  RunDialog([&](TProperties& d) {
    QTest::keyClick(d.HotActive, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(d.HotDesktop, Qt::Key_Delete);
    d.HotActiveOn->setChecked(false);
    d.HotDesktopOn->setChecked(true);
    d.PictEditor->setText("/usr/bin/editor");
    if (how == "button") QTest::mouseClick(d.Button1, Qt::LeftButton);
    if (how == "enter-hotkey") QTest::keyClick(d.HotDesktop, Qt::Key_Return);
    if (how == "enter-editor") QTest::keyClick(d.PictEditor, Qt::Key_Return);
    // The Enter key of the number pad has its own key code, different from Key_Return, and must
    // cancel too.
    if (how == "enter-check") QTest::keyClick(d.HotActiveOn, Qt::Key_Enter, Qt::KeypadModifier);
    if (how == "escape") QTest::keyClick(d.PictEditor, Qt::Key_Escape);
    // Shows that the key or click itself closed the dialog, before this lambda hands back a result
    // code.
    [&] { QVERIFY2(!d.isVisible(), "the key or button closed the dialog"); }();
    return d.result();
  });
  // Opens the dialog once more; a value that had slipped through from the cancelled one would
  // appear here.
  QCOMPARE(Current(), before);
  QVERIFY(desktop->hotKeyCalls.empty());
  QVERIFY(FindAction(*form, "MenuHotActiveWin")->isChecked());
  QVERIFY(!FindAction(*form, "MenuHotDesktop")->isChecked());
  QCOMPARE(FindAction(*form, "MenuCaptActive")->shortcut(), captActive);
  QCOMPARE(FindAction(*form, "MenuCaptDesktop")->shortcut(), captDesktop);
}

void SettingsDialogTest::okRegistersBothHotKeysAgain_data() {
  QTest::addColumn<bool>("activeOn");
  QTest::addColumn<bool>("desktopOn");
  // Confirming without a change is a case of its own, since the registrations are renewed even
  // then.
  QTest::newRow("nothing changed, both off") << false << false;
  QTest::newRow("both switched on") << true << true;
  // Different values for the two boxes reveal a mix-up between them, which the rows with equal
  // values cannot.
  QTest::newRow("only desktop on") << false << true;
}

void SettingsDialogTest::okRegistersBothHotKeysAgain() {
  QFETCH(bool, activeOn);
  QFETCH(bool, desktopOn);
  RunDialog([&](TProperties& d) {
    d.HotActiveOn->setChecked(activeOn);
    d.HotDesktopOn->setChecked(desktopOn);
    QTest::mouseClick(d.Button2, Qt::LeftButton);
    return d.result();
  });
  // Unregistered and registered anew, in index order, whether on or off.
  QCOMPARE(desktop->hotKeyCalls,
           (std::vector<std::string>{"ungrab 0", "grab 0 " + kCtrlF11, "ungrab 1",
                                     "grab 1 " + kCtrlF12, "ungrab 2", "grab 2 24699"}));
  // The check marks in the menu follow the boxes of the dialog.
  QCOMPARE(FindAction(*form, "MenuHotActiveWin")->isChecked(), activeOn);
  QCOMPARE(FindAction(*form, "MenuHotDesktop")->isChecked(), desktopOn);
  // A capture item shows the shortcut only when its hotkey is switched on. In these rows both
  // items start without one, so an item whose hotkey stays off remains empty.
  QCOMPARE(FindAction(*form, "MenuCaptActive")->shortcut(),
           activeOn ? QKeySequence("Ctrl+F11") : QKeySequence());
  QCOMPARE(FindAction(*form, "MenuCaptDesktop")->shortcut(),
           desktopOn ? QKeySequence("Ctrl+F12") : QKeySequence());
}

void SettingsDialogTest::switchedOffInDialogKeepsCaptureShortcut() {
  FindAction(*form, "MenuHotDesktop")->trigger();
  // Makes sure the shortcut is there first; otherwise finding it after the dialog would prove
  // nothing.
  QCOMPARE(FindAction(*form, "MenuCaptDesktop")->shortcut(), QKeySequence("Ctrl+F12"));
  RunDialog([](TProperties& d) {
    d.HotDesktopOn->setChecked(false);
    // The result code alone stands for OK here, without a click on the button.
    return int(QDialog::Accepted);
  });
  QVERIFY(!FindAction(*form, "MenuHotDesktop")->isChecked());
  QCOMPARE(FindAction(*form, "MenuCaptDesktop")->shortcut(), QKeySequence("Ctrl+F12"));
  // The menu toggle, by contrast, clears it.
  FindAction(*form, "MenuHotDesktop")->trigger();
  // The first of these two triggers switches the hotkey on again and the second switches it off,
  // and that second step removes the shortcut.
  FindAction(*form, "MenuHotDesktop")->trigger();
  QVERIFY(!FindAction(*form, "MenuHotDesktop")->isChecked());
  QCOMPARE(FindAction(*form, "MenuCaptDesktop")->shortcut(), QKeySequence());
}

void SettingsDialogTest::newHotKeyShownOnCaptureItemAtOnce() {
  FindAction(*form, "MenuHotActiveWin")->trigger();
  desktop->hotKeyCalls.clear();
  RunDialog([](TProperties& d) {
    QTest::keyClick(d.HotActive, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // The field writes Shift before Ctrl, while the shortcut below is given as Ctrl+Shift+A; both
    // mean the same combination.
    [&] { QCOMPARE(d.HotActive->text(), QString("Shift+Ctrl+A")); }();
    QTest::mouseClick(d.Button2, Qt::LeftButton);
    return d.result();
  });
  QCOMPARE(FindAction(*form, "MenuCaptActive")->shortcut(), QKeySequence("Ctrl+Shift+A"));
  // Entry 0 is "ungrab 0" and entry 1 the new grab. It is read before Current runs, because
  // Current empties the log.
  QCOMPARE(desktop->hotKeyCalls.at(1), "grab 0 " + kCtrlShiftA);
  QCOMPARE(Current().active, QString("Shift+Ctrl+A"));
}

void SettingsDialogTest::editorPathFollowsOnNextRefresh() {
  // With a picture open, the missing editor path is what keeps the command disabled in the check
  // below.
  form->NewChildForm(quorv::TBitmap(4, 4, quorv::TPixelFormat::pf24bit));
  form->UpdateCommands();
  QVERIFY(!FindAction(*form, "MenuPaint")->isEnabled());
  RunDialog([](TProperties& d) {
    // The blank in the folder name checks that the path is kept whole and not split into program
    // and arguments.
    d.PictEditor->setText("/opt/my editor/paint");
    return int(QDialog::Accepted);
  });
  QCOMPARE(Current().editor, QString("/opt/my editor/paint"));  // kept as typed
  // OK stores the path but the test does not expect the commands to react by themselves; this call
  // works out their enabled state anew.
  form->UpdateCommands();
  QVERIFY(FindAction(*form, "MenuPaint")->isEnabled());
  QVERIFY(FindAction(*form, "BtnPaint")->isEnabled());
}

void SettingsDialogTest::editorChooserStartsOnCurrentEditor() {
  QTemporaryDir dir;
  const QString editor = dir.filePath("tools/paint");
  // Only the folder is created. The editor file itself does not exist, and the chooser must still
  // start on its name.
  QDir().mkpath(dir.filePath("tools"));
  RunDialog([&](TProperties& d) {
    d.PictEditor->setText(editor);
    // Queued before the click, as the file dialog is modal and takes its answer while the click is
    // being handled.
    prompter->fileAnswers.push_back(dir.filePath("other"));
    d.PictEditorButtonClick();
    [&] {
      // These two hold what the dialog was opened with: the folder of the current editor and that
      // editor as the selected file.
      QCOMPARE(d.OpenDialog1->directory().absolutePath(), QFileInfo(editor).absolutePath());
      QCOMPARE(d.OpenDialog1->selectedFiles().value(0), editor);
      QCOMPARE(d.PictEditor->text(), dir.filePath("other"));  // no extension added
    }();
    // An empty answer stands for a cancelled chooser, which must leave the path picked before in
    // the field.
    prompter->fileAnswers.push_back("");  // cancelled
    d.PictEditorButtonClick();
    [&] { QCOMPARE(d.PictEditor->text(), dir.filePath("other")); }();
    return int(QDialog::Rejected);
  });
}

// %1 stands for a folder that exists.
void SettingsDialogTest::editorChooserFolder_data() {
  QTest::addColumn<QString>("editor");
  QTest::addColumn<QString>("folder");
  QTest::newRow("none set") << ""
                            << "/usr/bin";
  // A name without a folder gives no place to start from, so it is treated like an empty setting.
  QTest::newRow("bare program name") << "gimp"
                                     << "/usr/bin";
  QTest::newRow("its folder") << "%1/paint"
                              << "%1";
  QTest::newRow("folder gone") << "%1/gone/paint"
                               << "/usr/bin";
}

void SettingsDialogTest::editorChooserFolder() {
  QFETCH(QString, editor);
  QFETCH(QString, folder);
  QTemporaryDir dir;
  // Both strings are filled with the same temporary folder just before the comparison. For the row
  // "its folder" the path ending in /paint must come back without that last part, while rows
  // without %1 pass through unchanged.
  QCOMPARE(EditorChooserFolder(editor.replace("%1", dir.path())), folder.replace("%1", dir.path()));
}

// The chooser lists the programs of a folder, not its other files.
void SettingsDialogTest::editorChooserListsExecutables() {
  QTemporaryDir dir;
  // The three files are equally empty, so permissions alone decide which of them count as
  // programs: paint and draw may be executed, notes.txt may not.
  for (const auto& [name, perms] :
       {std::pair{"paint", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner},
        std::pair{"draw", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther},
        std::pair{"notes.txt", QFile::ReadOwner | QFile::WriteOwner}}) {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(f.setPermissions(perms));
  }
  RunDialog([&](TProperties& d) {
    // The model is looked up among the dialog's children, which works with Qt's own file dialog; a
    // native one has no such child.
    auto* model = d.OpenDialog1->findChild<QFileSystemModel*>();
    [&] { QVERIFY(model); }();
    // The spy must exist before the chooser changes folder, because the model loads in the
    // background and a signal sent earlier would be missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    d.PictEditor->setText(dir.filePath("paint"));
    prompter->fileAnswers.push_back("");
    d.PictEditorButtonClick();
    [&] {
      // Waits for up to five seconds until the model reports this very folder; before that its
      // rows may be incomplete.
      QTRY_VERIFY_WITH_TIMEOUT(loaded.contains({dir.path()}), 5000);
      // What the dialog shows: the rows its view takes, through its proxy if it has one.
      const QAbstractItemModel* shown = d.OpenDialog1->proxyModel();
      QModelIndex folder = model->index(dir.path());
      // An index belongs to the model that made it, so the folder's index has to be translated
      // before the proxy can be asked for its rows.
      if (shown)
        folder = d.OpenDialog1->proxyModel()->mapFromSource(folder);
      else
        shown = model;
      QStringList listed;
      for (int i = 0; i < shown->rowCount(folder); ++i)
        listed << shown->index(i, 0, folder).data().toString();
      // Makes the comparison independent of the order in which the model delivers the files.
      listed.sort();
      // Every executable, not only the one chosen before, and the way up.
      QCOMPARE(listed.join(","), QString("..,draw,paint"));
    }();
    return int(QDialog::Rejected);
  });
}

void SettingsDialogTest::ellipsisButtonByKeyboard() {
  RunDialog([&](TProperties& d) {
    d.activateWindow();
    // The button appears when the field gets the focus, and that needs an active window.
    [&] { QVERIFY(QTest::qWaitForWindowActive(&d)); }();
    [&] { QVERIFY(d.PictEditor->Button()->isHidden()); }();
    d.PictEditor->setFocus();
    // Retried for a while, since the button need not be visible the moment setFocus returns.
    [&] { QTRY_VERIFY(d.PictEditor->ButtonShown()); }();
    prompter->fileAnswers.push_back("/usr/bin/gimp");
    // Ctrl+Enter presses the field's button, unlike the plain Enter that closes the dialog in the
    // cancel test.
    QTest::keyClick(d.PictEditor, Qt::Key_Return, Qt::ControlModifier);
    [&] {
      QCOMPARE(prompter->fileDialogTitles.size(), 1);
      QCOMPARE(d.PictEditor->text(), QString("/usr/bin/gimp"));
      QVERIFY(d.isVisible());  // Ctrl+Enter does not close the dialog
    }();
    return int(QDialog::Rejected);
  });
}

void SettingsDialogTest::hotKeyNote_data() {
  QTest::addColumn<QByteArray>("waylandDisplay");
  QTest::addColumn<QByteArray>("sessionType");
  QTest::addColumn<bool>("portalHotKeys");
  QTest::addColumn<bool>("shown");
  QTest::newRow("X11 session") << QByteArray() << QByteArray("x11") << false << false;
  // Either variable alone is enough to recognise Wayland: this row sets only the display and the
  // next only the session type.
  QTest::newRow("Wayland display, no portal hotkeys")
      << QByteArray("wayland-0") << QByteArray() << false << true;
  QTest::newRow("Wayland session type, no portal hotkeys")
      << QByteArray() << QByteArray("wayland") << false << true;
  // Both variables point to Wayland here, yet the note stays away because the portal provides the
  // hotkeys.
  QTest::newRow("Wayland with the portal's hotkeys")
      << QByteArray("wayland-0") << QByteArray("wayland") << true << false;
}

// On a Wayland desktop whose portal has no global shortcuts the hotkeys are X grabs,
// seen only while the program has the focus: the dialog says so under the hotkey
// fields, and makes room for it.
void SettingsDialogTest::hotKeyNote() {
  QFETCH(QByteArray, waylandDisplay);
  QFETCH(QByteArray, sessionType);
  QFETCH(bool, portalHotKeys);
  QFETCH(bool, shown);
  // Set before the form is built and put back when the test ends. The empty values of some rows
  // also hide whatever the desktop running the test has set.
  ScopedEnv display("WAYLAND_DISPLAY", waylandDisplay);
  ScopedEnv type("XDG_SESSION_TYPE", sessionType);
  quorv::test::FakeDesktop desk;
  DesktopHotKeys portal;
  // A second form beside the fixture's, because the services are chosen when it is constructed. It
  // is declared after desk and portal and is therefore destroyed before them.
  TMainForm f(desk, portalHotKeys ? &portal : nullptr);
  // The hotkeys go where the desktop takes them.
  QCOMPARE(portal.grabbed, (portalHotKeys ? std::vector<int>{0, 1, 2} : std::vector<int>{}));
  // The two ways exclude each other: with a portal the desktop's own grabs stay unused, without
  // one all registrations go there.
  QCOMPARE(desk.hotKeyCalls.empty(), portalHotKeys);

  // Queued directly and not through RunDialog, which would open the dialog of the fixture's form
  // instead of this one.
  prompter->modalAnswers.push_back([&](QDialog& dialog) {
    auto& d = dynamic_cast<TProperties&>(dialog);
    [&] {
      QCOMPARE(d.HotKeyNote->isVisible(), shown);
      if (!shown) {
        // Without the note the dialog keeps the size checked in layout().
        QCOMPARE(d.size(), QSize(321, 519));
        return;
      }
      QCOMPARE(d.HotKeyNote->text(),
               QString("このデスクトップでは、ホットキーはこのプログラムにフォーカスがあるときだけ"
                       "働きます。"));
      QCOMPARE(d.HotKeyNote->parentWidget(), d.Panel1);
      const QRect note = d.HotKeyNote->geometry();
      // Under the hotkey fields, over the editor's, all of its text inside.
      QVERIFY(note.top() > d.HotActiveOn->geometry().bottom());
      QVERIFY(note.bottom() < d.Label4->geometry().top());
      // The label wraps its text, so the height needed depends on the width it has been given.
      QVERIFY(d.HotKeyNote->heightForWidth(note.width()) <= note.height());
      // This check and the next three follow the layout downwards: if the room for the note were
      // not passed on, a lower widget would overlap the next one or leave the dialog.
      QVERIFY(d.PictEditor->geometry().bottom() < d.Label5->geometry().top());
      QVERIFY(d.UndoLevels->geometry().bottom() < d.Panel1->height());
      QVERIFY(d.Panel1->geometry().bottom() < d.Button2->geometry().top());
      QVERIFY(d.Button2->geometry().bottom() < d.height());
      QCOMPARE(d.width(), 321);
    }();
    return int(QDialog::Rejected);
  });
  FindAction(f, "MenuProperty")->trigger();
  // Proves that the dialog opened and the checks above ran.
  QVERIFY(prompter->modalAnswers.empty());
}

// The text recognition's group under the after-capture options: the chosen languages
// first (also one not installed), then the other installed ones; what is checked, in
// list order, comes back, the default when nothing is.
void SettingsDialogTest::recognitionSettings() {
  // Built directly and not shown, so the group can be filled and read without a modal run. It is
  // not confirmed, so its values do not reach the frame.
  TProperties d(form);
  QCOMPARE(d.Label9->text(), QString("文字認識"));
  QCOMPARE(d.OcrCopyText->text(), QString("認識した文字をすぐにコピー"));
  QStringList directions;
  for (int i = 0; i < d.OcrDirection->count(); ++i) directions << d.OcrDirection->itemText(i);
  QCOMPARE(directions, QStringList({"自動", "横書き", "縦書き"}));
  for (QWidget* w :
       std::initializer_list<QWidget*>{d.OcrLanguages, d.OcrDirection, d.OcrCopyText}) {
    QCOMPARE(w->parentWidget(), d.Panel1);
    QVERIFY(w->geometry().top() > d.AutoSavePattern->geometry().bottom());
    QVERIFY(w->geometry().bottom() < d.Panel1->height());
  }
  QVERIFY(d.Panel1->geometry().bottom() < d.Button2->geometry().top());

  // The first argument is the setting, with its languages joined by +, and the second lists what
  // is installed. xyz is chosen but not installed, while eng and jpn are installed but not chosen.
  d.SetOcr({"jpn_vert+xyz", quorv::TOcrSettings::Vertical, true}, {"eng", "jpn", "jpn_vert"});
  QStringList items;
  for (int i = 0; i < d.OcrLanguages->count(); ++i) {
    const QListWidgetItem* item = d.OcrLanguages->item(i);
    items << item->text() + (item->checkState() == Qt::Checked ? " [x]" : " [ ]");
  }
  // The chosen languages keep the order of the setting, followed by eng and jpn in the order of
  // the installed list. The missing xyz stays checked, so it is not lost when the dialog is
  // confirmed.
  QCOMPARE(items, QStringList({"日本語 縦書き (jpn_vert) [x]", "xyz - 未インストール [x]",
                               "英語 (eng) [ ]", "日本語 (jpn) [ ]"}));
  QCOMPARE(d.OcrDirection->currentText(), QString("縦書き"));
  QVERIFY(d.OcrCopyText->isChecked());
  // Filling and reading back without an edit must give the same setting, including the language
  // that is not installed.
  QCOMPARE(d.Ocr(), (quorv::TOcrSettings{"jpn_vert+xyz", quorv::TOcrSettings::Vertical, true}));

  // Row 1 is xyz and row 3 is jpn. That leaves rows 0 and 3 checked, which reads back as
  // "jpn_vert+jpn".
  d.OcrLanguages->item(1)->setCheckState(Qt::Unchecked);
  d.OcrLanguages->item(3)->setCheckState(Qt::Checked);
  d.OcrDirection->setCurrentIndex(1);
  d.OcrCopyText->setChecked(false);
  QCOMPARE(d.Ocr(), (quorv::TOcrSettings{"jpn_vert+jpn", quorv::TOcrSettings::Horizontal, false}));
  for (int i = 0; i < d.OcrLanguages->count(); ++i)
    d.OcrLanguages->item(i)->setCheckState(Qt::Unchecked);
  // With no box checked the default takes over, so the result is not an empty list of languages.
  QCOMPARE(d.Ocr().Languages, std::string("jpn+eng"));

  // The frame fills the group from its settings and keeps what OK confirms.
  RunDialog([](TProperties& dialog) {
    // Index 2 is the vertical direction, the last of the three entries checked above.
    dialog.OcrDirection->setCurrentIndex(2);
    dialog.Button2->click();
    return dialog.result();
  });
  // A new dialog filled from the frame: the direction has changed, while the languages and the
  // copy option, left alone before OK, still have their defaults.
  RunDialog([](TProperties& dialog) {
    [&] {
      QCOMPARE(dialog.Ocr().Direction, quorv::TOcrSettings::Vertical);
      QCOMPARE(dialog.Ocr().Languages, std::string("jpn+eng"));
      QVERIFY(!dialog.OcrCopyText->isChecked());
    }();
    return int(QDialog::Rejected);
  });
  QVERIFY(prompter->modalAnswers.empty());
}

// Supplies main with a QApplication for this test program; the .moc file included after it holds
// the meta-object code of the class above.
QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
