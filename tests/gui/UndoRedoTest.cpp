// Undo and redo many steps deep: real commands undone and redone pixel for pixel, the
// commands' states following the active window, the depth setting and the memory that
// all windows' histories share.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QtTest>
#include <filesystem>
#include <vector>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "features/imagecommands/ImageCommands.h"
#include "features/settingsdialog/PropUnit.h"

using namespace testimg;

// Edits pictures in a real frame and steps back and forth through each window's history, comparing
// whole bitmaps with copies taken on the way. Commands go through the frame's actions or straight
// to a handler and work on the active window, so the tests switch windows to choose the target.
// Each window has its own history, while the depth setting and the memory budget belong to the
// main form and bind all of them. Every test begins with a new Frame.
class UndoRedoTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { frame = std::make_unique<Frame>(); }
  void cleanup() { frame.reset(); }

  void commandsUndoneAndRedoneStepByStep();
  void undoAndRedoByKeyboard();
  void aNewEditDropsTheRedoSteps();
  void statesFollowTheActiveWindow();
  void aRegionMosaicOnAScreenSizedPictureKeepsOnlyItsRectangle();
  void theDepthSettingLimitsEveryWindow();
  void theDepthIsStoredInTheSettingsFile();
  void theMemoryBoundDropsTheOldestStepsAcrossWindows();
  void undoingASavedPictureCountsAsAChange();

 private:
  QAction* Item(const char* name) { return FindAction(*frame->form, name); }
  // Goes straight to the command handler, not through an action. It changes the active window's
  // picture and keeps its size, which makes it a handy one-step edit.
  void Negative() { TImageCommands(*frame->form).MenuNegaPosiClick(); }
  // The commands' states: undo and redo, menu item and button alike.
  void VerifyStates(bool undo, bool redo, int line);

  std::unique_ptr<Frame> frame;
};

// A failing QVERIFY2 leaves only VerifyStates, so the macro asks whether the test has failed and
// returns from the test itself. It also passes the line of the call, which the failure message
// then names. Usable only in functions returning void.
#define VERIFY_STATES(undo, redo)           \
  do {                                      \
    VerifyStates(undo, redo, __LINE__);     \
    if (QTest::currentTestFailed()) return; \
  } while (false)

void UndoRedoTest::VerifyStates(bool undo, bool redo, int line) {
  const QString where = QString("line %1").arg(line);
  QVERIFY2(Item("MenuUndo")->isEnabled() == undo, qPrintable(where));
  QVERIFY2(Item("BtnUndo")->isEnabled() == undo, qPrintable(where));
  QVERIFY2(Item("MenuRedo")->isEnabled() == redo, qPrintable(where));
  QVERIFY2(Item("BtnRedo")->isEnabled() == redo, qPrintable(where));
}

void UndoRedoTest::commandsUndoneAndRedoneStepByStep() {
  TChildForm* c = frame->Open(Pattern(48, 36));
  // Holds the opened picture at index 0, so states[i] is the picture after i steps.
  std::vector<quorv::TBitmap> states = {c->Image1->Bitmap()};
  auto took = [&] { states.push_back(c->Image1->Bitmap()); };
  // Two rounds of eight commands make 16 steps. The second round starts from a turned picture, 36
  // x 48, and its drags differ by a pixel. All drag points stay below 36 both ways, so they fit
  // either shape.
  for (int round = 0; round < 2; ++round) {
    Item("menuMozRough")->trigger();
    Drag(c, {3 + round, 4}, {25, 30});
    took();
    Item("SMenuRotateL")->trigger();  // 36 x 48 now
    took();
    Negative();
    took();
    Item("MenuBlue")->trigger();
    Drag(c, {5, 6}, {30, 20 + round});
    took();
    Item("MenuReverseH")->trigger();
    took();
    Item("MenuC8bit")->trigger();
    took();
    Item("MenuGrayScale")->trigger();
    took();
    Item("PopC24bit")->trigger();
    took();
  }
  const int steps = int(states.size()) - 1;
  QCOMPARE(steps, 16);
  // Neighbouring states have to differ, or an undo that did nothing could pass the comparisons
  // below.
  for (int i = 1; i < steps; ++i) QVERIFY2(states[size_t(i)] != states[size_t(i - 1)], "no change");
  QCOMPARE(c->History().UndoCount(), size_t(steps));
  VERIFY_STATES(true, false);

  // Undone one by one through the menu item and the button in turn.
  for (int i = steps - 1; i >= 0; --i) {
    // The first pass has i = 15: it uses the menu item and must arrive at states[15]. The last has
    // i = 0, uses the button and must show the opened picture.
    Item(i % 2 ? "MenuUndo" : "BtnUndo")->trigger();
    QVERIFY2(c->Image1->Bitmap() == states[size_t(i)], qPrintable(QString("undo to %1").arg(i)));
    const quorv::TBitmap& b = c->Image1->Bitmap();
    // The rotations swap width and height, so the view's size has to follow the bitmap at every
    // step.
    QCOMPARE(c->Image1->PixelSize(), QSize(b.Width(), b.Height()));
  }
  VERIFY_STATES(false, true);
  for (int i = 1; i <= steps; ++i) {
    // Here i is the state to reach: the first redo, i = 1, leads from the opened picture to
    // states[1].
    Item(i % 2 ? "MenuRedo" : "BtnRedo")->trigger();
    QVERIFY2(c->Image1->Bitmap() == states[size_t(i)], qPrintable(QString("redo to %1").arg(i)));
    const quorv::TBitmap& b = c->Image1->Bitmap();
    QCOMPARE(c->Image1->PixelSize(), QSize(b.Width(), b.Height()));
  }
  VERIFY_STATES(true, false);
}

void UndoRedoTest::undoAndRedoByKeyboard() {
  const quorv::TBitmap src = Pattern(6, 4);
  TChildForm* c = frame->Open(src);
  Item("MenuReverseV")->trigger();
  const quorv::TBitmap flipped = c->Image1->Bitmap();
  Negative();
  const quorv::TBitmap negated = c->Image1->Bitmap();
  QApplication::setActiveWindow(frame->form.get());
  // The shortcuts work only in an active window, so the keys wait for it.
  QVERIFY(QTest::qWaitForWindowActive(frame->form.get()));
  QTest::keyClick(frame->form.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(c->Image1->Bitmap(), flipped);
  QTest::keyClick(frame->form.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(c->Image1->Bitmap(), src);
  QTest::keyClick(frame->form.get(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(c->Image1->Bitmap(), flipped);
  // Redo answers to a second shortcut, Ctrl+Shift+Z, besides Ctrl+Y.
  QTest::keyClick(frame->form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(c->Image1->Bitmap(), negated);
}

void UndoRedoTest::aNewEditDropsTheRedoSteps() {
  const quorv::TBitmap src = Pattern(9, 5);
  TChildForm* c = frame->Open(src);
  Negative();
  Item("MenuRotateR")->trigger();
  Item("MenuUndo")->trigger();
  Item("MenuUndo")->trigger();
  VERIFY_STATES(false, true);
  // Made with two redo steps waiting. It becomes the only undo step, and both waiting steps are
  // gone.
  Item("MenuReverseV")->trigger();
  VERIFY_STATES(true, false);
  QCOMPARE(c->History().RedoCount(), size_t(0));
  Item("MenuRedo")->trigger();  // disabled: nothing happens
  // One undo reaches the source because the history holds just the flip. That flip is now the
  // single step to redo.
  Item("MenuUndo")->trigger();
  QCOMPARE(c->Image1->Bitmap(), src);
  VERIFY_STATES(false, true);
}

void UndoRedoTest::statesFollowTheActiveWindow() {
  TChildForm* a = frame->Open(Pattern(6, 6));
  Negative();
  Negative();
  Item("MenuUndo")->trigger();  // a: one step each way
  VERIFY_STATES(true, true);
  TChildForm* b = frame->Open(Pattern(6, 6));
  // The new window is active and has no history yet, so all four actions are disabled although the
  // first window could go both ways.
  VERIFY_STATES(false, false);
  Negative();
  VERIFY_STATES(true, false);
  frame->form->MdiArea->setActiveSubWindow(a);
  VERIFY_STATES(true, true);
  Item("MenuUndo")->trigger();
  VERIFY_STATES(false, true);
  // The second window still has its own single step, untouched by the undo in the first.
  frame->form->MdiArea->setActiveSubWindow(b);
  VERIFY_STATES(true, false);
  Item("BtnUndo")->trigger();
  VERIFY_STATES(false, true);
  frame->form->MdiArea->setActiveSubWindow(a);
  VERIFY_STATES(false, true);
  // The commands act on the active window only.
  Item("MenuRedo")->trigger();
  // The redo moved the first window's step back to its undo side, while the second window's undone
  // step stayed where it was.
  QCOMPARE(a->History().UndoCount(), size_t(1));
  QCOMPARE(b->History().UndoCount(), size_t(0));
}

void UndoRedoTest::aRegionMosaicOnAScreenSizedPictureKeepsOnlyItsRectangle() {
  const quorv::TBitmap src = Pattern(3840, 2160);
  TChildForm* c = frame->Open(src);
  // Measured after opening, so that the difference below is the cost of the one edit.
  const size_t before = frame->form->HistoryBudget().Used();
  Item("menuMozFine")->trigger();
  Drag(c, {20, 30}, {320, 230});
  QVERIFY(c->Image1->Bitmap() != src);
  const size_t cost = frame->form->HistoryBudget().Used() - before;
  // 300 x 200 pixels of 3 bytes and a little bookkeeping, not the 24 MB picture.
  QVERIFY2(cost >= 300 * 200 * 3 && cost < 300 * 200 * 3 + 4096, qPrintable(QString::number(cost)));
  // The kept rectangle has to return to its exact place, as the whole picture is compared.
  Item("MenuUndo")->trigger();
  QVERIFY(c->Image1->Bitmap() == src);
}

void UndoRedoTest::theDepthSettingLimitsEveryWindow() {
  const quorv::TBitmap src = Pattern(5, 4);
  TChildForm* a = frame->Open(src);
  for (int i = 0; i < 6; ++i) Item("MenuRotateL")->trigger();
  QCOMPARE(a->History().UndoCount(), size_t(6));
  {
    ScriptedPrompter prompter;
    // Runs when the settings dialog opens. The cast to a reference throws if another dialog
    // appears. A wrong default rejects the dialog, so the depth is not set to 3 and the check
    // after it fails.
    prompter.modalAnswers.push_back([](QDialog& d) {
      auto& p = dynamic_cast<TProperties&>(d);
      if (p.UndoLevels->Value() != 50) return int(QDialog::Rejected);  // the default shown
      TypeInto(p.UndoLevels, "3");
      return int(QDialog::Accepted);
    });
    Item("MenuProperty")->trigger();
    QCOMPARE(prompter.unexpected, 0);
  }
  QCOMPARE(frame->form->UndoLevels(), 3);
  QCOMPARE(a->History().UndoCount(), size_t(3));  // an open window keeps its newest steps
  TChildForm* b = frame->Open(src);
  std::vector<quorv::TBitmap> states = {src};
  for (int i = 0; i < 5; ++i) {
    Item("MenuReverseH")->trigger();
    Item("MenuRotateL")->trigger();
    // Stored after each pair of edits, so states[k] is the picture after 2k steps.
    states.push_back(b->Image1->Bitmap());
  }
  // The five pairs made ten steps, of which the limit of 3 keeps steps eight to ten.
  QCOMPARE(b->History().UndoCount(), size_t(3));
  while (b->CanUndo()) b->DoUndo();
  // Ten steps made, three undone: the picture after seven, a flip after the fourth state.
  Item("MenuReverseH")->trigger();
  // Seven steps are three pairs, which give states[3], and one flip. Flipping once more cancels
  // that flip.
  QCOMPARE(b->Image1->Bitmap(), states[3]);
}

void UndoRedoTest::theDepthIsStoredInTheSettingsFile() {
  const QString ini = QString::fromStdString(frame->form->Settings().Path().string());
  // The directory may not exist yet, and opening the file would not create it.
  std::filesystem::create_directories(std::filesystem::path(ini.toStdString()).parent_path());
  {
    // The block ends the file's life, so the text is flushed and closed before the second form
    // reads it.
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Option]\nUndoLevels=4\nUndoMemory=64\n");
  }
  {
    quorv::test::FakeDesktop desktop;
    // A second form, apart from the fixture's, because the settings have to be in the file before
    // it is constructed.
    TMainForm form(desktop);
    QCOMPARE(form.UndoLevels(), 4);
    // UndoMemory counts in units of 2^20 bytes: 64 gives 67,108,864.
    QCOMPARE(form.HistoryBudget().Limit(), size_t(64) << 20);
    form.SetUndoLevels(7);
    form.show();
    QVERIFY(form.close());
  }
  QFile f(ini);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  f.close();
  // Removed before the final check, so that a failure there does not leave these settings behind
  // for other tests.
  QFile::remove(ini);
  // The changed depth is stored, and the memory value nobody touched is kept.
  QVERIFY2(text.contains("UndoLevels=7\n") && text.contains("UndoMemory=64\n"), text.constData());
}

void UndoRedoTest::theMemoryBoundDropsTheOldestStepsAcrossWindows() {
  quorv::THistoryBudget& budget = frame->form->HistoryBudget();
  TChildForm* a = frame->Open(Pattern(20, 10));
  Negative();  // a1
  const quorv::TBitmap afterA1 = a->Image1->Bitmap();
  // The cost of one edit. All four edits are of the same kind on pictures of the same size, so
  // each costs this much.
  const size_t step = budget.Used();
  TChildForm* b = frame->Open(Pattern(20, 10));
  Negative();  // b1
  frame->form->MdiArea->setActiveSubWindow(a);
  Negative();  // a2
  // Three steps are held at this moment, which fits exactly. Only the next edit goes over the
  // limit.
  budget.SetLimit(3 * step);
  frame->form->MdiArea->setActiveSubWindow(b);
  Negative();  // b2: a1, the oldest of all, goes
  QCOMPARE(budget.Used(), 3 * step);
  QCOMPARE(a->History().UndoCount(), size_t(1));
  QCOMPARE(b->History().UndoCount(), size_t(2));
  frame->form->MdiArea->setActiveSubWindow(a);
  // Only a2 is left to undo, so this arrives at the picture after a1 and the opened one can no
  // longer be reached.
  Item("MenuUndo")->trigger();
  QCOMPARE(a->Image1->Bitmap(), afterA1);
  VERIFY_STATES(false, true);
  // A closed window gives its memory back.
  b->Modified = false;
  b->close();
  // What remains is the first window's a2, which still counts although it has been undone and
  // waits for redo. The closing window may be deleted later, hence the polling.
  QTRY_COMPARE(budget.Used(), step);
}

void UndoRedoTest::undoingASavedPictureCountsAsAChange() {
  TChildForm* c = frame->Open(Pattern(4, 4));
  Negative();
  c->Modified = false;  // as saved
  // Undo moves away from the picture that was saved, so the window has unsaved changes again.
  Item("MenuUndo")->trigger();
  QVERIFY(c->Modified);
  // Cleared once more, so that the next check sees what redo does to the flag and not what undo
  // left.
  c->Modified = false;
  Item("MenuRedo")->trigger();
  QVERIFY(c->Modified);
}

QTEST_MAIN(UndoRedoTest)
#include "UndoRedoTest.moc"
