// The external image editor round trip, with a real program (FakeEditor) as the
// editor: cropping and recolouring, paths with blanks, an editor that ends at once,
// one that cannot be started, undo, and a window closed while the editor runs.
#include <QAction>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "features/settingsdialog/PropUnit.h"
#include "shell/MainUnit.h"
#include "ui/controls/EllipsEd.h"
#include "ui/imagewindow/ChildUnit.h"

using quorv::TBitmap;
using testimg::Pattern;

namespace {

// Works on its own copy, so the caller's picture stays intact. The mask keeps the inverted value
// within 24 bits: 0x0000FF becomes 0xFFFF00 instead of also setting the top byte.
TBitmap Inverted(TBitmap b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetValue(x, y, ~b.GetValue(x, y) & 0xFFFFFF);
  return b;
}

// Odd sizes are rounded down by the integer division, so 33 x 21 gives 16 x 10. The pixel format
// is kept so that the result can be compared with the picture read back.
TBitmap TopLeftHalf(const TBitmap& b) {
  TBitmap part(b.Width() / 2, b.Height() / 2, b.PixelFormat());
  for (int y = 0; y < part.Height(); ++y)
    for (int x = 0; x < part.Width(); ++x) part.SetValue(x, y, b.GetValue(x, y));
  return part;
}

}  // namespace

// Each test gets a new main window and prompter, while the temporary folder is shared by all tests
// of the run. Files left in it by one test are therefore visible to the next unless they are
// removed.
class ExternalEditorTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QVERIFY(dir.isValid());
    frame = std::make_unique<testimg::Frame>();
    // Borrowed from frame; it dangles once cleanup has released the frame and is set again by the
    // next init.
    form = frame->form.get();
    prompter = std::make_unique<ScriptedPrompter>();
    logFile = dir.filePath("editor.log");
    qputenv("QUORV_FAKE_EDITOR_LOG", logFile.toLocal8Bit());
    // The log must be gone before each test: its contents are compared with the arguments of this
    // run, and its appearance is taken as the sign that the editor has started.
    QFile::remove(logFile);
  }
  void cleanup() {
    QCOMPARE(prompter->unexpected, 0);
    prompter.reset();
    frame.reset();
  }

  void roundTrip_data();
  void roundTrip();
  void cropThenUndoRestoresSizeAndPattern();
  void failures_data();
  void failures();
  void windowClosedWhileEditorRuns();

 private:
  // Chooses the editor through the settings dialog.
  void SetEditor(const QString& path) {
    // The answer is queued before the menu command is triggered, because the dialog is modal and
    // is answered while trigger is still running. The cast to a reference throws if a different
    // dialog opens.
    prompter->modalAnswers.push_back([path](QDialog& d) {
      dynamic_cast<TProperties&>(d).PictEditor->setText(path);
      return int(QDialog::Accepted);
    });
    FindAction(*form, "MenuProperty")->trigger();
  }
  // A copy of the fake editor under the given name inside the test folder.
  QString EditorAt(const QString& relative) {
    const QString target = dir.filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy doesn't overwrite, so a copy left by an earlier test has to go first. An empty
    // result tells the caller that copying failed.
    QFile::remove(target);
    if (!QFile::copy(QUORV_FAKE_EDITOR, target)) return {};
    QFile::setPermissions(target, QFile::permissions(QUORV_FAKE_EDITOR));
    return target;
  }
  // The exchange file lies beside the settings file, so its path is derived from the running
  // form's settings.
  std::filesystem::path WorkFile() const { return form->Ini.Path().parent_path() / "work.bmp"; }
  QStringList EditorArguments() const {
    QFile f(logFile);
    // A missing log gives an empty list, so a test expecting one argument also fails if the editor
    // never ran.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir dir;
  QString logFile;
  std::unique_ptr<testimg::Frame> frame;
  TMainForm* form = nullptr;
  std::unique_ptr<ScriptedPrompter> prompter;
};

void ExternalEditorTest::roundTrip_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("editor");
  QTest::newRow("crop") << "crop"
                        << "bin/editor";
  QTest::newRow("recolour, blanks in the path") << "invert"
                                                << "my tools/image editor";
  // The editor leaves the file as it was, yet the picture is still taken back as an edit: the test
  // expects Modified and an undo step here too.
  QTest::newRow("ends at once") << "exit"
                                << "bin/editor";
}

void ExternalEditorTest::roundTrip() {
  QFETCH(QString, mode);
  QFETCH(QString, editor);
  // A started process inherits the environment, so the mode must be set before the paint command
  // runs.
  qputenv("QUORV_FAKE_EDITOR", mode.toLatin1());
  const QString program = EditorAt(editor);
  QVERIFY(!program.isEmpty());
  SetEditor(program);
  const TBitmap original = Pattern(40, 30);
  TChildForm* w = form->NewChildForm(original);
  // Cleared so that the later check of Modified can only be satisfied by the returned edit.
  w->Modified = false;
  form->UpdateCommands();
  QVERIFY(FindAction(*form, "MenuPaint")->isEnabled());

  // The command returns only after the editor has ended and the picture has been read back, so the
  // results can be checked right away without waiting.
  FindAction(*form, "MenuPaint")->trigger();

  const TBitmap expected = mode == "crop"     ? TopLeftHalf(original)
                           : mode == "invert" ? Inverted(original)
                                              : original;
  QCOMPARE(w->Image1->Bitmap(), expected);
  QCOMPARE(w->Image1->size(), QSize(expected.Width(), expected.Height()));
  QVERIFY(w->Modified);
  QVERIFY(w->CanUndo());
  QCOMPARE(testimg::UndoneImage(w), original);
  QVERIFY(!std::filesystem::exists(WorkFile()));
  // Exactly one argument: the exchange file's path, blanks and all.
  QCOMPARE(EditorArguments(), QStringList{QString::fromStdString(WorkFile().string())});
  QVERIFY(FindAction(*form, "MenuPaint")->isEnabled());
  QVERIFY(prompter->messages.isEmpty());
}

// Odd dimensions are used on purpose of the halving: 33 x 21 becomes 16 x 10, and undo can't get
// back to 33 x 21 by doubling but has to restore the stored picture and its size.
void ExternalEditorTest::cropThenUndoRestoresSizeAndPattern() {
  qputenv("QUORV_FAKE_EDITOR", "crop");
  SetEditor(EditorAt("editor"));
  const TBitmap original = Pattern(33, 21);
  TChildForm* w = form->NewChildForm(original);
  FindAction(*form, "MenuPaint")->trigger();
  QCOMPARE(w->Image1->size(), QSize(16, 10));
  QVERIFY(FindAction(*form, "MenuUndo")->isEnabled());
  FindAction(*form, "MenuUndo")->trigger();
  QCOMPARE(w->Image1->Bitmap(), original);
  QCOMPARE(w->Image1->size(), QSize(33, 21));
}

void ExternalEditorTest::failures_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("message");
  // Not started: reported, instead of taking the unchanged picture back as an edit.
  QTest::newRow("editor cannot be started") << "missing"
                                            << "no such editor";
  // The editor removed the file: the read-back error is shown.
  QTest::newRow("editor removes the file") << "delete"
                                           << "work.bmp";
}

void ExternalEditorTest::failures() {
  QFETCH(QString, mode);
  QFETCH(QString, message);
  qputenv("QUORV_FAKE_EDITOR", mode.toLatin1());
  // For "missing" nothing is ever created at that path, so starting the program fails. The other
  // row uses a real editor that starts and then deletes the file.
  SetEditor(mode == "missing" ? dir.filePath("no such editor") : EditorAt("editor"));
  const TBitmap original = Pattern(8, 8);
  TChildForm* w = form->NewChildForm(original);
  w->Modified = false;
  // Queued in advance because the error box opens and is answered inside trigger.
  prompter->messageAnswers.push_back(QMessageBox::Ok);
  FindAction(*form, "MenuPaint")->trigger();
  QCOMPARE(prompter->messages.size(), 1);
  QVERIFY2(prompter->messages[0].text.contains(message), qPrintable(prompter->messages[0].text));
  QCOMPARE(prompter->messages[0].icon, QMessageBox::Critical);
  QVERIFY(!w->Modified);
  QCOMPARE(w->Image1->Bitmap(), original);
  QVERIFY(!w->CanUndo());  // no edit came back: nothing to undo
  QVERIFY(!std::filesystem::exists(WorkFile()));
  QVERIFY(FindAction(*form, "MenuPaint")->isEnabled());
}

// The paint command blocks this function until the editor ends, but timer events are still handled
// during that wait. The timer therefore does the checking and closing from inside the command.
void ExternalEditorTest::windowClosedWhileEditorRuns() {
  qputenv("QUORV_FAKE_EDITOR", "wait");
  SetEditor(EditorAt("editor"));
  const TBitmap original = Pattern(12, 10);
  TChildForm* other = form->NewChildForm(Pattern(5, 5));
  // QPointer turns null when the window is deleted, which lets the test prove that it's really
  // gone and not just hidden.
  QPointer<TChildForm> edited = form->NewChildForm(original);
  edited->Modified = false;  // closes without asking
  bool checkedDuringWait = false;

  // Runs inside the wait: everything here happens while the editor is running.
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    if (!QFileInfo::exists(logFile) || checkedDuringWait) return;  // not started yet
    checkedDuringWait = true;
    // A failed QVERIFY returns from the innermost function. Wrapping the checks in their own
    // lambda means the steps after it still close the window and write the .go file that the
    // waiting editor needs.
    [&] {
      QVERIFY(!FindAction(*form, "MenuPaint")->isEnabled());
      QVERIFY(!FindAction(*form, "BtnPaint")->isEnabled());
      QCOMPARE(edited->Image1->Bitmap(), original);  // the old picture until the end
      form->MdiArea->setActiveSubWindow(other);
      form->UpdateCommands();
      QVERIFY(!FindAction(*form, "MenuPaint")->isEnabled());  // for every window
    }();
    edited->close();
    // Deferred deletions are normally held back inside a nested event loop. Sending them
    // explicitly destroys the window now, while the editor is still running, instead of after the
    // command has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile go(QString::fromStdString(WorkFile().string()) + ".go");
    QVERIFY(go.open(QIODevice::WriteOnly));
  });
  poll.start(10);
  // The paint command works on the active window, so the one to be closed is made active first.
  form->MdiArea->setActiveSubWindow(edited);
  FindAction(*form, "MenuPaint")->trigger();
  poll.stop();

  QVERIFY(checkedDuringWait);
  QVERIFY(edited.isNull());
  QVERIFY(!std::filesystem::exists(WorkFile()));
  std::filesystem::remove(WorkFile().string() + ".go");
  // The result of an edit whose window is gone must not end up in the window that remains.
  QCOMPARE(other->Image1->Bitmap(), Pattern(5, 5));
  QVERIFY(FindAction(*form, "MenuPaint")->isEnabled());
  QVERIFY(prompter->messages.isEmpty());
}

QTEST_MAIN(ExternalEditorTest)
#include "ExternalEditorTest.moc"
