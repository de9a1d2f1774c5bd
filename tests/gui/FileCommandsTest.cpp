// Opening, saving and dropped files, with the dialogs answered through the seam.
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestSupport.h"
#include "core/capture/FakeDesktop.h"
#include "core/imagefiles/ImageFiles.h"
#include "features/filecommands/FileCommands.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Dialogs.h"

using quorv::test::FakeDesktop;

namespace {

// Drives opening, saving and dropping of picture files on a live main form, with the dialogs
// answered from a script. A test writes files into a temporary folder, queues answers in the
// prompter, triggers an action or calls the command object, and then checks the windows, the
// recorded messages and the files on disk. Answers have to be queued before the command runs,
// because a question that finds none is counted and fails the test in cleanup. The pictures are
// colour gradients, so a pixel's value tells its position after a round trip through a file.
quorv::TBitmap Gradient(int w, int h) {
  quorv::TBitmap b(w, h, quorv::TPixelFormat::pf24bit);
  // Red is x * 9, green y * 13 and blue 77, so pixel (6, 4) is (54, 52, 77). The casts would wrap
  // from x = 29 (261) on, but the largest picture used here is 7 by 5.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetValue(x, y, quorv::MakeColor(uint8_t(x * 9), uint8_t(y * 13), 77));
  return b;
}

}  // namespace

class FileCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each test function and before each data row, so every row starts
  // with an empty folder, a form without windows and an empty script.
  void init() {
    dir = std::make_unique<QTemporaryDir>();
    desktop = std::make_unique<FakeDesktop>();
    form = std::make_unique<TMainForm>(*desktop);
    // The constructor installs the object as the current prompter, so from here on the form's
    // questions go to the script.
    prompts = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    // A question without a scripted answer is only counted when it is asked, and got Cancel or
    // false as its answer. This comparison turns the count into a failure.
    QCOMPARE(prompts->unexpected, 0);
    // Taken down in the reverse of init: the prompter puts the previous one back, then the form
    // goes before the desktop it was given by reference.
    prompts.reset();
    form.reset();
    desktop.reset();
    dir.reset();
  }

  void openByExtension_data();
  void openByExtension();
  void openDialogAndTitledState();
  void openingLeavesTheCounterAlone();
  void undecodableFileOpensNothing();
  void saveAsWritesByTheReturnedExtension();
  void saveAsOverwritePrompt();
  void saveAsCancelChangesNothing();
  void nameWithoutExtensionGetsBmp();
  void unwritableExtensionIsAnErrorAndRenamesNothing();
  void failedWriteIsReportedAndKeepsModified();
  void failedSaveAsKeepsTheWindowsNameAndFile();
  void saveErrorsAreInJapanese_data();
  void saveErrorsAreInJapanese();
  void droppedFilesOpenInOrderAndStopAtAnError();

 private:
  QString Path(const QString& name) const { return dir->filePath(name); }
  // The format comes from ext and not from the name, so a test can put PNG data under a JPEG name.
  // The QVERIFY leaves only this helper when it fails; the calling test is marked as failed but
  // runs on. The file is closed when f goes out of scope, so the caller can read it at once.
  void Write(const QString& name, const quorv::TBitmap& b, const char* ext) {
    const auto bytes = quorv::EncodeImage(b, ext);
    QFile f(Path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }

  // Members are destroyed in reverse order of declaration, which gives the same sequence as
  // cleanup: prompter, form, desktop, folder.
  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<FakeDesktop> desktop;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<ScriptedPrompter> prompts;
};

void FileCommandsTest::openByExtension_data() {
  // The format column says what the bytes are, the name what the file is called; opens is the
  // expected outcome.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<bool>("opens");
  QTest::newRow("a.jpg") << "a.jpg" << QByteArray(".JPG") << true;
  QTest::newRow("a.JPG") << "a.JPG" << QByteArray(".JPG") << true;
  QTest::newRow("a.Jpg") << "a.Jpg" << QByteArray(".JPG") << true;
  // The bytes are a valid JPEG, so the refusal comes from the extension alone. The three spellings
  // above show that case does not matter.
  QTest::newRow("a.jpeg") << "a.jpeg" << QByteArray(".JPG") << false;
  QTest::newRow("b.png") << "b.png" << QByteArray(".PNG") << true;
  QTest::newRow("c.gif") << "c.gif" << QByteArray(".GIF") << true;
  QTest::newRow("d.bmp") << "d.bmp" << QByteArray(".BMP") << true;
  // Again a readable picture: without an extension the content is not probed.
  QTest::newRow("no extension") << "plain" << QByteArray(".PNG") << false;
  // A name outside ASCII has to survive the way from QString to the file system and back into the
  // title.
  QTest::newRow("新規3.png") << "新規3.png" << QByteArray(".PNG") << true;
}

void FileCommandsTest::openByExtension() {
  QFETCH(QString, name);
  QFETCH(QByteArray, format);
  QFETCH(bool, opens);
  Write(name, Gradient(7, 5), format.constData());
  form->FileCommands().OpenImageFile(Path(name));
  QCOMPARE(form->Children().size(), opens ? 1 : 0);
  QCOMPARE(prompts->messages.size(), 0);  // an unknown extension says nothing
  // No window was made for these rows, so there is no active child to look at.
  if (!opens) return;
  TChildForm* w = form->ActiveChild();
  QCOMPARE(w->windowTitle(), name);
  QCOMPARE(w->FileName, Path(name));
  QVERIFY(!w->Modified);
  QCOMPARE(w->Image1->size(), QSize(7, 5));
  // JPEG is lossy and may shift colours, so only its size is compared. For the other formats the
  // bottom-right pixel must be exact.
  if (format != ".JPG") QCOMPARE(w->Image1->Bitmap().ColorAt(6, 4), Gradient(7, 5).ColorAt(6, 4));
}

void FileCommandsTest::openDialogAndTitledState() {
  Write("shot.png", Gradient(3, 3), ".PNG");
  // The first dialog gets a file, the second an empty string, which the prompter treats as
  // cancelled.
  prompts->fileAnswers = {Path("shot.png"), QString()};
  FindAction(*form, "MenuOpen")->trigger();
  QCOMPARE(prompts->fileDialogTitles, QStringList({"画像ファイルを開く"}));
  QCOMPARE(form->Children().size(), 1);
  QVERIFY(FindAction(*form, "MenuSave")->isEnabled());  // a window with a file name is titled
  QVERIFY(FindAction(*form, "BtnSave")->isEnabled());
  FindAction(*form, "BtnOpen")->trigger();  // cancelled
  // The cancelled dialog adds no window, and no message either, since none is scripted.
  QCOMPARE(form->Children().size(), 1);
}

void FileCommandsTest::openingLeavesTheCounterAlone() {
  Write("a.bmp", Gradient(2, 2), ".BMP");
  form->NewChildForm(Gradient(2, 2));
  // The same file may be open twice: both calls make a window, and both windows carry the plain
  // file name as title.
  form->FileCommands().OpenImageFile(Path("a.bmp"));
  form->FileCommands().OpenImageFile(Path("a.bmp"));
  QCOMPARE(form->Children()[1]->windowTitle(), form->Children()[2]->windowTitle());
  // The first new window was number 1. Had the two opened files been counted, this one would be 4
  // instead of 2.
  QCOMPARE(form->NewChildForm(Gradient(2, 2))->windowTitle(), QString("新規2"));
}

void FileCommandsTest::undecodableFileOpensNothing() {
  Write("fake.jpg", Gradient(4, 4), ".PNG");  // a PNG under a JPEG name
  // The decoding error reaches the user as a message box because the command runs from its action,
  // so one answer is needed.
  prompts->messageAnswers = {QMessageBox::Ok};
  prompts->fileAnswers = {Path("fake.jpg")};
  FindAction(*form, "MenuOpen")->trigger();
  QCOMPARE(form->Children().size(), 0);
  QCOMPARE(prompts->messages.size(), 1);
  QCOMPARE(prompts->messages[0].icon, QMessageBox::Critical);
  QVERIFY2(prompts->messages[0].text.contains("fake.jpg"), qPrintable(prompts->messages[0].text));
}

void FileCommandsTest::saveAsWritesByTheReturnedExtension() {
  TChildForm* w = form->NewChildForm(Gradient(6, 4));
  // A new window has no file name yet, so Save has nowhere to write and stays disabled until Save
  // As has succeeded.
  QVERIFY(!FindAction(*form, "MenuSave")->isEnabled());
  prompts->fileAnswers = {Path("out.png")};
  FindAction(*form, "MenuSaveAs")->trigger();
  QCOMPARE(w->windowTitle(), QString("out.png"));
  QCOMPARE(w->FileName, Path("out.png"));
  QVERIFY(!w->Modified);
  QVERIFY(FindAction(*form, "MenuSave")->isEnabled());
  // Reading the file back proves that it was written in a form the loader accepts under .png, not
  // just that the title changed.
  const quorv::TBitmap back = quorv::LoadImageFile(Path("out.png").toStdString());
  QCOMPARE(back.Width(), 6);
  QCOMPARE(back.ColorAt(5, 3), Gradient(6, 4).ColorAt(5, 3));
  // Save then overwrites silently.
  w->Modified = true;
  // No answer is left in the script, so a file dialog or an overwrite question here would fail the
  // test in cleanup.
  FindAction(*form, "MenuSave")->trigger();
  QVERIFY(!w->Modified);
}

void FileCommandsTest::saveAsOverwritePrompt() {
  TChildForm* w = form->NewChildForm(Gradient(4, 4));
  // The file on disk is 1 pixel wide and the window's picture 4, so the width read back tells
  // which of the two the file holds.
  Write("exists.bmp", Gradient(1, 1), ".BMP");
  // One file answer and one message answer for each of the two runs: the first ends with No, the
  // second with Yes.
  prompts->fileAnswers = {Path("exists.bmp"), Path("exists.bmp")};
  prompts->messageAnswers = {QMessageBox::No, QMessageBox::Yes};
  FindAction(*form, "MenuSaveAs")->trigger();
  QCOMPARE(prompts->messages[0].text,
           QString("ファイル [exists.bmp] は既に存在します.\r\n上書きしますか?"));
  QCOMPARE(prompts->messages[0].icon, QMessageBox::Warning);
  QCOMPARE(prompts->messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(prompts->messages[0].defaultButton, QMessageBox::Yes);
  QCOMPARE(w->windowTitle(), QString("新規1"));  // No: nothing changed
  QVERIFY(w->Modified);
  // Still 1 wide: after No the old file must not have been touched, not even emptied.
  QCOMPARE(quorv::LoadImageFile(Path("exists.bmp").toStdString()).Width(), 1);
  FindAction(*form, "MenuSaveAs")->trigger();  // Yes: overwritten
  QCOMPARE(quorv::LoadImageFile(Path("exists.bmp").toStdString()).Width(), 4);
  QCOMPARE(w->windowTitle(), QString("exists.bmp"));
}

void FileCommandsTest::saveAsCancelChangesNothing() {
  TChildForm* w = form->NewChildForm(Gradient(4, 4));
  prompts->fileAnswers = {QString()};
  FindAction(*form, "MenuSaveAs")->trigger();
  QCOMPARE(w->windowTitle(), QString("新規1"));
  // Cancelling leaves the window untitled and modified, exactly as it was before the command.
  QVERIFY(w->FileName.isEmpty());
  QVERIFY(w->Modified);
}

void FileCommandsTest::nameWithoutExtensionGetsBmp() {
  TChildForm* w = form->NewChildForm(Gradient(4, 4));
  // The scripted prompter appends the dialog's default suffix to a bare name, as the real dialog
  // does. The title below becomes typed.bmp only if the command has set bmp as that suffix.
  prompts->fileAnswers = {Path("typed")};
  FindAction(*form, "MenuSaveAs")->trigger();
  QCOMPARE(w->windowTitle(), QString("typed.bmp"));
  // The picture was 24-bit in memory and must come back from the file in the same format.
  QCOMPARE(quorv::LoadImageFile(Path("typed.bmp").toStdString()).PixelFormat(),
           quorv::TPixelFormat::pf24bit);
}

// Saving under an extension that no writer handles is reported and writes nothing; the
// window keeps its name, as after any failed save.
void FileCommandsTest::unwritableExtensionIsAnErrorAndRenamesNothing() {
  TChildForm* w = form->NewChildForm(Gradient(4, 4));
  prompts->fileAnswers = {Path("a.tif")};
  prompts->messageAnswers = {QMessageBox::Ok};
  FindAction(*form, "MenuSaveAs")->trigger();
  QCOMPARE(w->windowTitle(), QString("新規1"));
  QVERIFY(w->FileName.isEmpty());
  QVERIFY(w->Modified);
  // The refusal has to come before the file is created, or an empty a.tif would be left behind.
  QVERIFY(!QFile::exists(Path("a.tif")));
  QCOMPARE(prompts->messages.size(), 1);
  // The message has to mention an extension that can be used instead; .png stands for that here.
  QVERIFY2(prompts->messages[0].text.contains(".png"), qPrintable(prompts->messages[0].text));
}

void FileCommandsTest::failedWriteIsReportedAndKeepsModified() {
  TChildForm* w = form->NewChildForm(Gradient(4, 4));
  // The folder is never created, so the file cannot be opened for writing. Save As must not create
  // the folder itself.
  prompts->fileAnswers = {Path("missing-folder/x.png")};
  prompts->messageAnswers = {QMessageBox::Ok};
  FindAction(*form, "MenuSaveAs")->trigger();
  QVERIFY(w->Modified);
  QCOMPARE(prompts->messages.size(), 1);
  QCOMPARE(prompts->messages[0].icon, QMessageBox::Critical);
}

// The window takes the new name only once the file is written: a later Save must not aim
// at a file that never came to be.
void FileCommandsTest::failedSaveAsKeepsTheWindowsNameAndFile() {
  Write("a.png", Gradient(2, 2), ".PNG");
  form->FileCommands().OpenImageFile(Path("a.png"));
  TChildForm* titled = form->ActiveChild();
  // Opening leaves the window unmodified, so the mark is set by hand to see that a failed save
  // keeps it.
  titled->Modified = true;
  TChildForm* untitled = form->NewChildForm(Gradient(4, 4));
  prompts->fileAnswers = {Path("missing-folder/x.png"), Path("missing-folder/y.png")};
  // Called directly and not through the action, so the exception reaches the test instead of
  // becoming a message box. Each call takes one of the two file answers.
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, form->FileCommands().MenuSaveAsClick(titled));
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, form->FileCommands().MenuSaveAsClick(untitled));
  QCOMPARE(titled->windowTitle(), QString("a.png"));
  QCOMPARE(titled->FileName, Path("a.png"));
  QCOMPARE(untitled->windowTitle(), QString("新規1"));
  QVERIFY(untitled->FileName.isEmpty());
  QVERIFY(titled->Modified && untitled->Modified);
  // The script is empty by now, so this passes only if Save goes straight to a.png without a
  // dialog.
  form->FileCommands().MenuSaveClick(titled);  // Save writes the window's own file
  QVERIFY(!titled->Modified);
  QCOMPARE(quorv::LoadImageFile(Path("a.png").toStdString()).Width(), 2);
}

void FileCommandsTest::saveErrorsAreInJapanese_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("says");
  QTest::newRow("missing folder") << "missing-folder/x.png"
                                  << "フォルダー";
  QTest::newRow("read-only file") << "read-only.png"
                                  << "読み取り専用のファイル";
  QTest::newRow("unknown extension") << "a.tif"
                                     << ".png";
}

void FileCommandsTest::saveErrorsAreInJapanese() {
  QFETCH(QString, name);
  QFETCH(QString, says);
  // Written for every row to keep the setup alike, though only the read-only row saves to it.
  Write("read-only.png", Gradient(1, 1), ".PNG");
  QFile::setPermissions(Path("read-only.png"), QFileDevice::ReadOwner);
  TChildForm* w = form->NewChildForm(Gradient(4, 4));
  // Giving the window a file name by hand makes it titled, so Save goes directly to that path and
  // no file dialog is involved.
  w->FileName = Path(name);
  w->setWindowTitle(name);
  prompts->messageAnswers = {QMessageBox::Ok};
  // Guarded turns the exception into the message box that is checked below.
  Guarded(form.get(), [&] { form->FileCommands().MenuSaveClick(w); });  // as a command runs
  QCOMPARE(prompts->messages.size(), 1);
  const QString text = prompts->messages[0].text;
  // The opening with the full path is common to all rows; only the reason after it differs, and
  // says holds a piece of that reason.
  QVERIFY2(text.startsWith("画像ファイル \"" + Path(name) + "\" を保存できません"),
           qPrintable(text));
  QVERIFY2(text.contains(says), qPrintable(text));
}

void FileCommandsTest::droppedFilesOpenInOrderAndStopAtAnError() {
  Write("1.png", Gradient(1, 1), ".PNG");
  Write("2.gif", Gradient(2, 2), ".GIF");
  Write("3.bmp", Gradient(3, 3), ".BMP");
  // The content is a valid PNG, so this file is passed over because of its extension and not
  // because it cannot be read.
  Write("notes.txt", Gradient(1, 1), ".PNG");
  // BMP data under a .png name: the extension is accepted and the decoding then fails.
  Write("bad.png", Gradient(1, 1), ".BMP");
  form->FileCommands().OpenDroppedFiles(
      {Path("1.png"), Path("notes.txt"), Path("2.gif"), Path("3.bmp")});
  QStringList titles;
  for (TChildForm* c : form->Children()) titles << c->windowTitle();
  QCOMPARE(titles, QStringList({"1.png", "2.gif", "3.bmp"}));
  prompts->messageAnswers = {QMessageBox::Ok};
  // The good 1.png comes second, so a loop that went on after the error would leave four windows.
  // Nothing wraps this call, so the one recorded message also shows that the error is reported
  // inside it and not thrown.
  form->FileCommands().OpenDroppedFiles({Path("bad.png"), Path("1.png")});
  QCOMPARE(form->Children().size(), 3);  // the error ended the loop
  QCOMPARE(prompts->messages.size(), 1);
}

// Supplies main with an application object and runs the private slots. The include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
