// Undo in an image window and closing windows with the save prompt, alone and while
// the frame closes.
#include <QAction>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "core/imagefiles/ImageFiles.h"
#include "features/documents/DocumentCommands.h"

using namespace testimg;

// Drives a main frame through its menu and button actions and checks the pictures, the enabled
// states and which windows survive. Each test starts on the new Frame made in init, so the
// untitled numbers its prompts expect do not depend on earlier tests. The closing tests first
// queue answers in a ScriptedPrompter, then trigger the close, then read the recorded messages.
// Windows that may be deleted on the way are held in a QPointer, which turns null when the object
// goes.
class UndoAndCloseTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { frame = std::make_unique<Frame>(); }
  void cleanup() { frame.reset(); }

  void rotateTwiceThenUndoTwiceRestoresEachState();
  void undoRestoresTheOldSize();
  void undoFollowsTheActiveWindow();
  void undoByKeyboard();
  void undoWithoutWindowDoesNothing();
  void closePrompt_data();
  void closePrompt();
  void titledWindowKeepsItsChangesWhenSaveAsIsCancelled();
  void frameCloseSavesEachWindowItself();
  void savedWindowClosesWithoutQuestion();
  void frameCloseAbortKeepsEverything();
  void trayResidenceAsksNothing_data();
  void trayResidenceAsksNothing();

 private:
  std::unique_ptr<Frame> frame;
};

void UndoAndCloseTest::rotateTwiceThenUndoTwiceRestoresEachState() {
  const quorv::TBitmap src = Pattern(5, 3);
  TChildForm* c = frame->Open(src);
  // A freshly opened picture counts as modified. Clearing the flag here lets the last check show
  // that the edits set it and that both undos left it set.
  c->Modified = false;
  QVERIFY(!FindAction(*frame->form, "MenuUndo")->isEnabled());
  FindAction(*frame->form, "MenuRotateL")->trigger();
  // A copy taken at 3 x 5, kept to compare with after the second rotation has replaced the
  // picture.
  const quorv::TBitmap first = c->Image1->Bitmap();
  QCOMPARE(first.Width(), 3);
  QCOMPARE(first.ColorAt(0, 0), src.ColorAt(4, 0));  // top-right became top-left
  FindAction(*frame->form, "SMenuRotateL")->trigger();
  // Two quarter turns give 5 x 3 again, the size of the source, so size alone cannot tell this
  // state from the opened one. That is why the undo checks compare the pixels too.
  QCOMPARE(c->Image1->size(), QSize(5, 3));
  QVERIFY(FindAction(*frame->form, "MenuUndo")->isEnabled());
  QVERIFY(FindAction(*frame->form, "BtnUndo")->isEnabled());
  FindAction(*frame->form, "BtnUndo")->trigger();
  QCOMPARE(c->Image1->Bitmap(), first);
  QCOMPARE(c->Image1->size(), QSize(3, 5));
  // A second undo goes back one step further, to the picture as it was opened.
  QVERIFY(c->CanUndo());
  FindAction(*frame->form, "MenuUndo")->trigger();
  QCOMPARE(c->Image1->Bitmap(), src);
  QCOMPARE(c->Image1->size(), QSize(5, 3));
  QVERIFY(!c->CanUndo());
  QVERIFY(!FindAction(*frame->form, "MenuUndo")->isEnabled());
  QVERIFY(!FindAction(*frame->form, "BtnUndo")->isEnabled());
  // Undo does not make the window unmodified.
  QVERIFY(c->Modified);
}

void UndoAndCloseTest::undoRestoresTheOldSize() {
  const quorv::TBitmap src = Pattern(7, 2);
  TChildForm* c = frame->Open(src);
  FindAction(*frame->form, "SMenuRotateR")->trigger();
  // The 7 x 2 picture is now 2 x 7, so undo has to bring back the control's size along with the
  // pixels.
  QCOMPARE(c->Image1->size(), QSize(2, 7));
  FindAction(*frame->form, "MenuUndo")->trigger();
  QCOMPARE(c->Image1->Bitmap(), src);
  QCOMPARE(c->Image1->size(), QSize(7, 2));
}

void UndoAndCloseTest::undoFollowsTheActiveWindow() {
  TChildForm* a = frame->Open(Pattern(6, 6));
  FindAction(*frame->form, "MenuReverseH")->trigger();
  QVERIFY(FindAction(*frame->form, "MenuUndo")->isEnabled());
  // The new window becomes the active one with an empty history, so both undo actions must go
  // disabled although the first window still has a step.
  TChildForm* b = frame->Open(Pattern(6, 6));
  QVERIFY(!FindAction(*frame->form, "MenuUndo")->isEnabled());
  QVERIFY(!FindAction(*frame->form, "BtnUndo")->isEnabled());
  // Only the activation changes here, no edit is made: the enabled states have to be refreshed by
  // the switch itself.
  frame->form->MdiArea->setActiveSubWindow(a);
  QVERIFY(FindAction(*frame->form, "MenuUndo")->isEnabled());
  QVERIFY(FindAction(*frame->form, "BtnUndo")->isEnabled());
  frame->form->MdiArea->setActiveSubWindow(b);
  QVERIFY(!FindAction(*frame->form, "MenuUndo")->isEnabled());
  QVERIFY(!FindAction(*frame->form, "BtnUndo")->isEnabled());
}

void UndoAndCloseTest::undoByKeyboard() {
  const quorv::TBitmap src = Pattern(6, 4);
  TChildForm* c = frame->Open(src);
  FindAction(*frame->form, "MenuReverseV")->trigger();
  QApplication::setActiveWindow(frame->form.get());
  // Qt matches shortcuts only in the active window, so the key press has to wait for the
  // activation.
  QVERIFY(QTest::qWaitForWindowActive(frame->form.get()));
  QTest::keyClick(frame->form.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(c->Image1->Bitmap(), src);
}

void UndoAndCloseTest::undoWithoutWindowDoesNothing() {
  // Calls the handler directly, so the enabled state of the menu item plays no part in the
  // outcome.
  TDocumentCommands(*frame->form).MenuUndoClick();
  QVERIFY(frame->form->Children().isEmpty());
}

void UndoAndCloseTest::closePrompt_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("saveAs");  // the file chosen in the save dialog; empty cancels
  QTest::addColumn<bool>("staysOpen");
  QTest::newRow("No") << int(QMessageBox::No) << QString() << false;
  QTest::newRow("Abort") << int(QMessageBox::Abort) << QString() << true;
  QTest::newRow("Yes, save dialog cancelled") << int(QMessageBox::Yes) << QString() << true;
  // The typed name replaces the untitled one, so the window may close. In the next row the file is
  // written just the same, yet the window stays.
  QTest::newRow("Yes, saved") << int(QMessageBox::Yes) << "shot.png" << false;
  // A file name that begins with "新規" still counts as untitled.
  QTest::newRow("Yes, saved as 新規メモ.png") << int(QMessageBox::Yes) << "新規メモ.png" << true;
}

void UndoAndCloseTest::closePrompt() {
  QFETCH(int, answer);
  QFETCH(QString, saveAs);
  QFETCH(bool, staysOpen);
  QTemporaryDir dir;
  // This window takes the number 1, which makes the tested one 新規2 in the prompt. It is also the
  // one child left when the tested window closes.
  frame->Open(Pattern(4, 4));
  QPointer<TChildForm> c = frame->Open(Pattern(5, 3));
  ScriptedPrompter prompter;
  prompter.messageAnswers.push_back(QMessageBox::StandardButton(answer));
  // Only a Yes leads to the save dialog. An empty name is passed on as a null string to cancel,
  // because filePath of an empty name would give the directory instead.
  if (answer == QMessageBox::Yes)
    prompter.fileAnswers.push_back(saveAs.isEmpty() ? QString() : dir.filePath(saveAs));
  FindAction(*frame->form, "MenuCloseC")->trigger();
  QCOMPARE(prompter.messages.size(), 1);
  QCOMPARE(prompter.messages[0].text, QString("[新規2] は保存されていません.保存しますか?"));
  QCOMPARE(prompter.messages[0].icon, QMessageBox::Question);
  QCOMPARE(prompter.messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort);
  if (answer == QMessageBox::Yes) QCOMPARE(prompter.fileDialogTitles.size(), 1);
  // Width 5 shows that the 5 x 3 window was written and not its 4 x 4 neighbour. This holds for
  // both saving rows, also the one whose window stays open.
  if (!saveAs.isEmpty())
    QCOMPARE(quorv::LoadImageFile(dir.filePath(saveAs).toStdString()).Width(), 5);
  if (staysOpen) {
    QVERIFY(c);
    QVERIFY(!c->isMinimized());
    QVERIFY(!c->ForceClose);
    // Abort and a cancelled dialog leave the changes unsaved. Saving as 新規メモ.png clears the flag
    // even though the window stays.
    QCOMPARE(c->Modified, saveAs.isEmpty());
    QCOMPARE(frame->form->Children().size(), 2);
  } else {
    // The window may be deleted only after the close has returned, so the pointer is polled while
    // events run.
    QTRY_VERIFY(!c);
    QCOMPARE(frame->form->Children().size(), 1);
  }
  QCOMPARE(prompter.unexpected, 0);
}

void UndoAndCloseTest::titledWindowKeepsItsChangesWhenSaveAsIsCancelled() {
  QTemporaryDir dir;
  QPointer<TChildForm> c = frame->Open(Pattern(4, 4));
  c->setWindowTitle("shot.png");
  // No file exists at this path. The check at the end thus shows that cancelling the dialog did
  // not fall back to writing under the known name.
  c->FileName = dir.filePath("shot.png");
  ScriptedPrompter prompter;
  prompter.messageAnswers.push_back(QMessageBox::Yes);
  prompter.fileAnswers.push_back(QString());
  c->close();
  QVERIFY(c);
  QVERIFY(c->Modified);
  QVERIFY(!QFileInfo::exists(c->FileName));
  QCOMPARE(prompter.unexpected, 0);
}

void UndoAndCloseTest::frameCloseSavesEachWindowItself() {
  QTemporaryDir dir;
  QPointer<TChildForm> a = frame->Open(Pattern(3, 3));
  QPointer<TChildForm> b = frame->Open(Pattern(7, 2));
  frame->form->MdiArea->setActiveSubWindow(a);
  ScriptedPrompter prompter;
  prompter.messageAnswers = {QMessageBox::Yes, QMessageBox::Yes};
  // The names go out in the order the windows ask, not by window, so the test has to work out from
  // the first message which picture belongs in first.bmp.
  prompter.fileAnswers = {dir.filePath("first.bmp"), dir.filePath("second.bmp")};
  QVERIFY(frame->form->close());
  QCOMPARE(prompter.messages.size(), 2);
  // Each answer saved the window that asked (新規1 is 3 wide, 新規2 is 7 wide),
  // whichever window was active.
  const int firstWidth = prompter.messages[0].text.startsWith("[新規1]") ? 3 : 7;
  QCOMPARE(quorv::LoadImageFile(dir.filePath("first.bmp").toStdString()).Width(), firstWidth);
  // The widths 3 and 7 add up to 10, so this is the width of the window that asked second.
  QCOMPARE(quorv::LoadImageFile(dir.filePath("second.bmp").toStdString()).Width(), 10 - firstWidth);
  QCOMPARE(prompter.unexpected, 0);
}

void UndoAndCloseTest::savedWindowClosesWithoutQuestion() {
  QPointer<TChildForm> c = frame->Open(Pattern(4, 4));
  // With the flag cleared there is nothing to save. No answer is queued, as no question may come.
  c->Modified = false;
  ScriptedPrompter prompter;
  c->close();
  QVERIFY(prompter.messages.isEmpty());
  QTRY_VERIFY(!c);
}

void UndoAndCloseTest::frameCloseAbortKeepsEverything() {
  QPointer<TChildForm> a = frame->Open(Pattern(4, 4));
  QPointer<TChildForm> b = frame->Open(Pattern(4, 4));
  ScriptedPrompter prompter;
  // One refusal stops the whole close: the window that said No has to stay open as well, since the
  // frame does.
  prompter.messageAnswers = {QMessageBox::No, QMessageBox::Abort};
  QVERIFY(!frame->form->close());
  QVERIFY(frame->form->isVisible());
  // Gives events posted during the refused close a turn before the windows are checked.
  QApplication::processEvents();
  QVERIFY(a && b);
  QCOMPARE(prompter.messages.size(), 2);
  // The window asked first passed its query; the one that answered Abort did not.
  TChildForm* first = prompter.messages[0].text.contains(a->windowTitle()) ? a : b;
  TChildForm* second = first == a ? b : a;
  // The mark outlasts the refused close. trayResidenceAsksNothing builds on this in its second
  // row.
  QVERIFY(first->ForceClose);
  QVERIFY(!second->ForceClose);
  QVERIFY(!first->isMinimized() && !second->isMinimized());
  QCOMPARE(prompter.unexpected, 0);
}

void UndoAndCloseTest::trayResidenceAsksNothing_data() {
  QTest::addColumn<bool>("askedBefore");
  QTest::newRow("never asked: minimised") << false;
  QTest::newRow("passed an earlier query: freed") << true;
}

void UndoAndCloseTest::trayResidenceAsksNothing() {
  QFETCH(bool, askedBefore);
  QPointer<TChildForm> c = frame->Open(Pattern(4, 4));
  QPointer<TChildForm> other = frame->Open(Pattern(4, 4));
  ScriptedPrompter prompter;
  if (askedBefore) {
    // The frame's close is stopped by the other window after c said No.
    frame->form->MdiArea->setActiveSubWindow(other);
    // Activated last, as the test needs this window to be asked first. The ForceClose check below
    // confirms that it got the No and the other window the Abort.
    frame->form->MdiArea->setActiveSubWindow(c);
    prompter.messageAnswers = {QMessageBox::No, QMessageBox::Abort};
    QVERIFY(!frame->form->close());
    QVERIFY(c->ForceClose);
  }
  // Zero in the first row and two in the second, so the check after the close counts new questions
  // only.
  const auto asked = prompter.messages.size();
  // Set only now, so the frame's close above still ran without tray residence.
  frame->form->TrayIcon = true;
  c->close();
  QCOMPARE(prompter.messages.size(), asked);
  if (askedBefore) {
    // ForceClose is still set from the earlier query, so the close really frees the window instead
    // of minimising it.
    QTRY_VERIFY(!c);
  } else {
    QVERIFY(c);
    // Without the mark the close turns into minimising: the window lives on, is still a child of
    // the frame and has not been marked as queried.
    QVERIFY(c->isMinimized());
    QVERIFY(!c->ForceClose);
    QCOMPARE(frame->form->Children().size(), 2);
  }
  QCOMPARE(prompter.unexpected, 0);
}

// Supplies main with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(UndoAndCloseTest)
#include "UndoAndCloseTest.moc"
