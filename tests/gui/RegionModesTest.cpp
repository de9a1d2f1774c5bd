// The region modes of an image window driven by real mouse events: rubber-band
// cuts, the fixed-size cut and its size dialog, and the region mosaic.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "features/documents/CutSizeUnit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/controls/WindowPlacement.h"

using namespace testimg;

namespace {

// The cut window shows src's rectangle at (x, y), white where it lies outside.
void VerifyCut(const quorv::TBitmap& cut, const quorv::TBitmap& src, QRect r) {
  // A failed check returns from this helper only, so the calling test runs on, though Qt Test has
  // already recorded the failure. Comparing the sizes first keeps the loop below within the cut.
  QCOMPARE(cut.Width(), r.width());
  QCOMPARE(cut.Height(), r.height());
  // Pixel (x, y) of the cut is held against (r.x() + x, r.y() + y) of the source. With r at (-6,
  // -4), cut pixel (0, 0) is expected white and cut pixel (6, 4) must equal source pixel (0, 0).
  // The first mismatch ends the comparison.
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      if (cut.ColorAt(x, y) != ColorOrWhite(src, r.x() + x, r.y() + y))
        QFAIL(qPrintable(QString("pixel %1, %2 of the cut").arg(x).arg(y)));
}

}  // namespace

// The slots arm a mode through a command of the frame, send mouse events to Image1 of a window,
// and then read the mode flags, outline, status text and resulting windows. A command acts on the
// active window, and a cut opens a new one that becomes active, so the order of opening and
// cutting decides which window the next command reaches.
class RegionModesTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this before each test function and again for each data row. A new frame means
  // that an armed mode, an open window or a remembered cut size does not carry over; the tests
  // that expect 32 in the size dialog depend on this.
  void init() { frame = std::make_unique<Frame>(); }
  // Runs after a failed test as well. The TChildForm pointers held by a test belong to this
  // frame's windows and must not outlive it.
  void cleanup() { frame.reset(); }

  // Qt Test pairs a slot with its rows by the _data suffix, so the two must be renamed together.
  void dragCutsTheRectangleWhicheverWay_data();
  void dragCutsTheRectangleWhicheverWay();
  void clickMoveClickCutsWithTheBandFollowingThePointer();
  void outlineIsShownInvertedButNeverInThePicture();
  void fixedFrameNearTheRightEdgeFillsWithWhite();
  void fixedSizeCommandsArmTheActiveWindowOnly_data();
  void fixedSizeCommandsArmTheActiveWindowOnly();
  void cutLeavesTheSourceAlone();
  void idleWindowIgnoresTheMouse();
  void cutSizeDialogLayout();
  void cutSizeDialogRemembersTheSizeForTheRun();
  void cutSizeDialogCancelKeepsTheMode_data();
  void cutSizeDialogCancelKeepsTheMode();
  void cutSizeBoxesReadTheirNumber();
  void mosaicCommandsArmTheirKind_data();
  void mosaicCommandsArmTheirKind();
  void mosaicRegionSizes_data();
  void mosaicRegionSizes();

 private:
  std::unique_ptr<Frame> frame;
};

void RegionModesTest::dragCutsTheRectangleWhicheverWay_data() {
  QTest::addColumn<QPoint>("from");
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QRect>("cut");
  QTest::addColumn<QString>("statusDuringDrag");
  // The point where the drag ends is exclusive: from (10, 20) to (40, 45) gives 40 - 10 = 30
  // columns and 45 - 20 = 25 rows. The next three rows drag between corners of this same
  // rectangle, so they share one expected cut.
  const QRect r(10, 20, 30, 25);
  QTest::newRow("left-top to right-bottom")
      << QPoint(10, 20) << QPoint(40, 45) << r << "座標(10, 20) - (40, 45)";
  QTest::newRow("right-bottom to left-top")
      << QPoint(40, 45) << QPoint(10, 20) << r << "座標(40, 45) - (10, 20)";
  QTest::newRow("right-top to left-bottom")
      << QPoint(40, 20) << QPoint(10, 45) << r << "座標(40, 20) - (10, 45)";
  // Outside the 60 x 50 picture while the button is held: negative positions; the
  // part outside comes out white.
  QTest::newRow("beyond the top-left corner")
      << QPoint(20, 15) << QPoint(-6, -4) << QRect(-6, -4, 26, 19) << "座標(20, 15) - (-6, -4)";
  // Of the 20 x 18 cut only the 10 x 10 corner from (50, 40) to (59, 49) has picture behind it;
  // the rest must be white.
  QTest::newRow("beyond the bottom-right corner")
      << QPoint(50, 40) << QPoint(70, 58) << QRect(50, 40, 20, 18) << "座標(50, 40) - (70, 58)";
}

void RegionModesTest::dragCutsTheRectangleWhicheverWay() {
  QFETCH(QPoint, from);
  QFETCH(QPoint, to);
  QFETCH(QRect, cut);
  QFETCH(QString, statusDuringDrag);
  const quorv::TBitmap src = Pattern(60, 50);
  TChildForm* c = frame->Open(src);
  // The command goes to the active window, here the one just opened.
  FindAction(*frame->form, "BtnCut")->trigger();
  QCOMPARE(c->Image1->cursor().shape(), Qt::CrossCursor);
  Press(c, from);
  QCOMPARE(frame->form->StatusText(), QString("座標(%1, %2)").arg(from.x()).arg(from.y()));
  // A stop halfway makes the drag two moves, so the status has to follow the latest position and
  // not just the first one after the press.
  Move(c, (from + to) / 2);
  Move(c, to);
  QCOMPARE(frame->form->StatusText(), statusDuringDrag);
  Release(c, to);

  // The source window stays open, and the cut is a second window which takes over as the active
  // one.
  QCOMPARE(frame->form->Children().size(), 2);
  TChildForm* result = frame->form->ActiveChild();
  QVERIFY(result != c);
  QCOMPARE(result->windowTitle(), QString("新規2"));
  QCOMPARE(result->Image1->size(), cut.size());
  VerifyCut(result->Image1->Bitmap(), src, cut);
  // The mode is over: the status keeps the last text, the cursor is back.
  QVERIFY(!c->Cutting);
  QCOMPARE(c->Image1->cursor().shape(), Qt::ArrowCursor);
  QCOMPARE(frame->form->StatusText(), statusDuringDrag);
  // A QRect made from two points counts both corners as inside, hence the - 1: the points (10, 20)
  // and (39, 44) make the same rectangle as QRect(10, 20, 30, 25).
  QCOMPARE(QRect(QPoint(c->SX, c->SY), QPoint(c->OX - 1, c->OY - 1)), cut);
}

void RegionModesTest::clickMoveClickCutsWithTheBandFollowingThePointer() {
  const quorv::TBitmap src = Pattern(60, 50);
  TChildForm* c = frame->Open(src);
  FindAction(*frame->form, "MenuCut")->trigger();
  // Before the first press the pointer only reports its position; there is no starting corner yet
  // and so no outline.
  Move(c, {30, 30});
  QCOMPARE(frame->form->StatusText(), QString("座標(30, 30)"));
  QVERIFY(!c->Outline());
  // A click without moving starts the band ...
  Press(c, {30, 30});
  Release(c, {30, 30});
  // A release at the place of the press leaves the mode running with its first corner set, whereas
  // a release elsewhere, as in the drag test, cuts at once.
  QVERIFY(c->Cutting && c->CutStart);
  QCOMPARE(frame->form->Children().size(), 1);
  // ... which follows the pointer with no button held ...
  Move(c, {12, 41});
  QCOMPARE(frame->form->StatusText(), QString("座標(30, 30) - (12, 41)"));
  // The outline includes the corner under the pointer, so it spans columns 12 to 30 and rows 30 to
  // 41, which is 19 x 12. The cut checked below leaves out the last column and row and is 18 x 11.
  QCOMPARE(c->Outline(), std::optional<QRect>(QRect(QPoint(12, 30), QPoint(30, 41))));
  // ... and the next press cuts; its release does nothing more.
  Press(c, {12, 41});
  // Counted before the release, which shows that the press itself makes the cut.
  QCOMPARE(frame->form->Children().size(), 2);
  Release(c, {12, 41});
  QCOMPARE(frame->form->Children().size(), 2);
  VerifyCut(frame->form->ActiveChild()->Image1->Bitmap(), src, QRect(12, 30, 18, 11));
  QVERIFY(!c->Outline());
}

void RegionModesTest::outlineIsShownInvertedButNeverInThePicture() {
  const quorv::TBitmap src = Pattern(60, 50);
  TChildForm* c = frame->Open(src);
  FindAction(*frame->form, "MenuCut")->trigger();
  Press(c, {5, 6});
  Move(c, {20, 16});
  // Lets pending events be handled before the widget is grabbed.
  QApplication::processEvents();
  // The grab is read with picture coordinates, which works as long as the picture is drawn
  // unscaled from the widget's top-left corner.
  const QImage screen = c->Image1->grab().toImage();
  // On screen the pixels under the outline (both corners included) are inverted,
  // the ones inside and outside are not.
  auto shown = [&](int x, int y) { return screen.pixel(x, y) & 0xFFFFFF; };
  // Builds the expected value as 0xRRGGBB, the layout of QImage::pixel once its alpha is masked
  // off: a picture pixel with red 0x10, green 0x20 and blue 0x30 must show as 0xEFDFCF. Going
  // through RedOf, GreenOf and BlueOf keeps the test independent of how TColorValue orders its
  // channels.
  auto inverted = [&](int x, int y) {
    const quorv::TColorValue v = src.ColorAt(x, y);
    return uint32_t(((255 - quorv::RedOf(v)) << 16) | ((255 - quorv::GreenOf(v)) << 8) |
                    (255 - quorv::BlueOf(v)));
  };
  auto plain = [&](int x, int y) {
    const quorv::TColorValue v = src.ColorAt(x, y);
    return uint32_t((quorv::RedOf(v) << 16) | (quorv::GreenOf(v) << 8) | quorv::BlueOf(v));
  };
  // Four corners and a point on each side. The corners matter because two sides meet there, and a
  // pixel inverted twice would look plain again.
  for (QPoint p : {QPoint(5, 6), QPoint(20, 6), QPoint(5, 16), QPoint(20, 16), QPoint(12, 6),
                   QPoint(5, 11), QPoint(20, 11), QPoint(12, 16)})
    QCOMPARE(shown(p.x(), p.y()), inverted(p.x(), p.y()));
  // One point inside, then points one pixel beyond the left, right and bottom sides, so an outline
  // that is too thick or shifted is noticed.
  for (QPoint p : {QPoint(12, 11), QPoint(4, 6), QPoint(21, 16), QPoint(12, 17)})
    QCOMPARE(shown(p.x(), p.y()), plain(p.x(), p.y()));
  // The inversion exists only in what is painted; the bitmap must stay equal to the source even
  // while the outline is visible.
  QCOMPARE(c->Image1->Bitmap(), src);
  // Finishing takes the outline away from the screen too.
  Release(c, {20, 16});
  QApplication::processEvents();
  const QImage after = c->Image1->grab().toImage();
  // This pixel was a corner of the outline and was inverted a moment ago.
  QCOMPARE(after.pixel(5, 6) & 0xFFFFFF, plain(5, 6));
  QCOMPARE(c->Image1->Bitmap(), src);
}

void RegionModesTest::fixedFrameNearTheRightEdgeFillsWithWhite() {
  const quorv::TBitmap src = Pattern(100, 60);
  TChildForm* c = frame->Open(src);
  FindAction(*frame->form, "SMenuCut32")->trigger();
  // CSStart is set by the command and cleared by the first move, which is what gives the fixed
  // frame its position.
  QVERIFY(c->CSStart);
  Move(c, {90, 12});
  QVERIFY(!c->CSStart);
  QCOMPARE(frame->form->StatusText(), QString("座標(90, 12)"));
  // The outline is one pixel larger than the cut in both directions because its far corner is
  // included: columns 90 to 122 are outlined, columns 90 to 121 are cut.
  QCOMPARE(c->Outline(), std::optional<QRect>(QRect(90, 12, 33, 33)));
  Press(c, {90, 12});
  QCOMPARE(frame->form->Children().size(), 2);
  // A reference into the new window, so that window has to stay open while the checks below use
  // it.
  const quorv::TBitmap& cut = frame->form->ActiveChild()->Image1->Bitmap();
  QCOMPARE(cut.Width(), 32);
  QCOMPARE(cut.Height(), 32);
  VerifyCut(cut, src, QRect(90, 12, 32, 32));
  // The right 22 columns lie beyond the picture.
  for (int y = 0; y < 32; ++y) {
    // Cut column 9 is source column 99, the last one in the picture, and column 10 would be source
    // column 100. The check needs a pattern without white in that last column. The rows reach only
    // 12 + 31 = 43 of 60, so white can come from the right side alone.
    QVERIFY(cut.ColorAt(9, y) != 0xFFFFFF);
    for (int x = 10; x < 32; ++x) QCOMPARE(cut.ColorAt(x, y), quorv::TColorValue(0xFFFFFF));
  }
  QVERIFY(!c->Cutting);
  QVERIFY(!c->Outline());
  // The release of that click does nothing.
  Release(c, {90, 12});
  QCOMPARE(frame->form->Children().size(), 2);
}

void RegionModesTest::fixedSizeCommandsArmTheActiveWindowOnly_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("size");
  // Both item names of a pair must arm the same size. Qt Test stores a plain C string in a row as
  // a QString, which fits the declared column type.
  for (const char* name : {"MenuCut16", "SMenuCut16"}) QTest::newRow(name) << name << 16;
  for (const char* name : {"MenuCut24", "SMenuCut24"}) QTest::newRow(name) << name << 24;
  for (const char* name : {"MenuCut32", "SMenuCut32"}) QTest::newRow(name) << name << 32;
}

void RegionModesTest::fixedSizeCommandsArmTheActiveWindowOnly() {
  QFETCH(QString, item);
  QFETCH(int, size);
  // The order matters: the window opened last is active, so the command must reach c and leave
  // this one alone.
  TChildForm* other = frame->Open(Pattern(50, 50));
  TChildForm* c = frame->Open(Pattern(50, 50));
  Action(*frame->form, item)->trigger();
  // These flags tell the modes apart: the fixed size sets CMode and CSStart, while CutStart
  // belongs to a rubber band whose first corner is set and Mosaic to the mosaic commands.
  QVERIFY(c->Cutting && c->CMode && c->CSStart && !c->CutStart && !c->Mosaic);
  QCOMPARE(c->CX, size);
  QCOMPARE(c->CY, size);
  QVERIFY(!other->Cutting);
  QCOMPARE(other->CX, 0);
  Move(c, {3, 4});
  Press(c, {3, 4});
  QCOMPARE(frame->form->ActiveChild()->Image1->size(), QSize(size, size));
  // Even the largest size ends at 3 + 32 = 35 and 4 + 32 = 36, inside the 50 x 50 picture, so no
  // white fill is involved here.
  VerifyCut(frame->form->ActiveChild()->Image1->Bitmap(), c->Image1->Bitmap(),
            QRect(3, 4, size, size));
}

void RegionModesTest::cutLeavesTheSourceAlone() {
  const quorv::TBitmap src = Pattern(40, 30);
  TChildForm* c = frame->Open(src);
  // Turning right and then left gives the same picture back but fills the undo history, so a cut
  // that added or dropped a step would show in the count.
  FindAction(*frame->form, "MenuRotateR")->trigger();
  FindAction(*frame->form, "MenuRotateL")->trigger();  // two steps to undo now
  // The turns count as changes, so the flag is cleared here; otherwise a cut that set it could not
  // be noticed.
  c->Modified = false;
  FindAction(*frame->form, "MenuCut")->trigger();
  Drag(c, {2, 3}, {20, 25});
  QCOMPARE(frame->form->Children().size(), 2);
  QCOMPARE(c->Image1->Bitmap(), src);
  QCOMPARE(c->History().UndoCount(), size_t(2));
  QVERIFY(!c->Modified);
  // The new window has no undo copy: the command follows it.
  QVERIFY(!FindAction(*frame->form, "MenuUndo")->isEnabled());
}

void RegionModesTest::idleWindowIgnoresTheMouse() {
  TChildForm* c = frame->Open(Pattern(40, 30));
  // A marker text: if the idle window wrote a position to the status, it would be gone.
  frame->form->SetStatusText("hint");
  Drag(c, {2, 3}, {20, 25});
  QCOMPARE(frame->form->Children().size(), 1);
  QCOMPARE(frame->form->StatusText(), QString("hint"));
  // Other buttons do nothing in an armed mode.
  FindAction(*frame->form, "MenuCut")->trigger();
  QTest::mousePress(c->Image1, Qt::RightButton, {}, {5, 5});
  QVERIFY(!c->CutStart);
  QTest::mouseRelease(c->Image1, Qt::RightButton, {}, {5, 5});
}

void RegionModesTest::cutSizeDialogLayout() {
  frame->Open(Pattern(40, 30));
  ScriptedPrompter prompter;
  // Checked while the dialog is shown (a failed check ends only this lambda).
  auto check = [&](TCutSize& dlg) {
    // The checks sit in a lambda without a return value because QCOMPARE leaves its function with
    // a plain return, which the answer below, returning an int, could not contain.
    QCOMPARE(dlg.windowTitle(), QString("切り取りサイズ設定"));
    QCOMPARE(dlg.size(), QSize(std::max(193, TitleFitWidth(dlg)), 76));  // the title fits
    QCOMPARE(dlg.windowType(), Qt::Dialog);
    QVERIFY(!(dlg.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(dlg.pos(), frame->form->pos() + QPoint(4, 4));
    QCOMPARE(dlg.Label1->text(), QString("X"));
    QCOMPARE(dlg.Label1->pos(), QPoint(12, 11));
    QCOMPARE(dlg.XValue->geometry(), QRect(24, 8, 65, 22));
    QCOMPARE(dlg.Label2->text(), QString("Y"));
    QCOMPARE(dlg.Label2->pos(), QPoint(101, 11));
    QCOMPARE(dlg.YValue->geometry(), QRect(113, 8, 64, 22));
    QCOMPARE(dlg.Button1->text(), QString("&OK"));
    QCOMPARE(dlg.Button1->geometry(), QRect(20, 43, 75, 25));
    QCOMPARE(dlg.Button2->text(), QString("中止(&C)"));
    QCOMPARE(dlg.Button2->geometry(), QRect(101, 43, 75, 25));
    // With the cancel button as default, Enter gives up the dialog instead of confirming it.
    QVERIFY(dlg.Button2->isDefault());
    QCOMPARE(dlg.XValue->minimum(), 4);
    QCOMPARE(dlg.XValue->maximum(), 500);
    QCOMPARE(dlg.YValue->minimum(), 4);
    QCOMPARE(dlg.YValue->maximum(), 500);
    // The focus starts on "中止(&C)" and Tab walks Button2, Button1, XValue, YValue.
    QCOMPARE(QApplication::focusWidget(), dlg.Button2);
    QList<QWidget*> order;
    // The focus chain also holds labels and the inner parts of the controls, so only direct
    // children that accept Tab are collected. The walk ends at the fourth, so the dialog needs at
    // least four of them.
    for (QWidget* w = dlg.Button2; order.size() < 4; w = w->nextInFocusChain())
      if (w->focusPolicy() & Qt::TabFocus && w->parentWidget() == &dlg) order << w;
    QCOMPARE(order, (QList<QWidget*>{dlg.Button2, dlg.Button1, dlg.XValue, dlg.YValue}));
  };
  // Queued before the command is triggered, because the modal dialog opens and closes within that
  // trigger.
  prompter.modalAnswers.push_back([&](QDialog& d) {
    check(static_cast<TCutSize&>(d));
    return int(QDialog::Rejected);
  });
  FindAction(*frame->form, "MenuCutAs")->trigger();
  QCOMPARE(prompter.unexpected, 0);
  // An answer still waiting would mean that the dialog was not shown and that none of the layout
  // checks ran.
  QVERIFY(prompter.modalAnswers.empty());
}

void RegionModesTest::cutSizeDialogRemembersTheSizeForTheRun() {
  const quorv::TBitmap src = Pattern(160, 90);
  TChildForm* c = frame->Open(src);
  ScriptedPrompter prompter;
  prompter.modalAnswers.push_back([](QDialog& d) {
    auto& dlg = static_cast<TCutSize&>(d);
    // This lambda returns an int, so it cannot use QCOMPARE. Wrong starting values cancel the
    // dialog instead, and the check for an armed mode after the trigger then fails.
    if (dlg.XValue->Value() != 32 || dlg.YValue->Value() != 32) return int(QDialog::Rejected);
    TypeInto(dlg.XValue, "100");
    TypeInto(dlg.YValue, "40");
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    return dlg.result();
  });
  FindAction(*frame->form, "MenuCutAs")->trigger();
  QVERIFY(c->Cutting && c->CMode);
  QCOMPARE(c->CX, 100);
  QCOMPARE(c->CY, 40);
  Move(c, {30, 20});
  Press(c, {30, 20});
  // The cut covers columns 30 to 129 of 160 and rows 20 to 59 of 90. Unequal sides would reveal a
  // swapped width and height.
  VerifyCut(frame->form->ActiveChild()->Image1->Bitmap(), src, QRect(30, 20, 100, 40));

  // A fixed size in between does not change the remembered one.
  frame->form->setFocus();
  c->setFocus();
  // The cut has just made its own window active; without switching back, the next command would
  // arm that window and not c.
  frame->form->MdiArea->setActiveSubWindow(c);
  FindAction(*frame->form, "MenuCut16")->trigger();
  QCOMPARE(c->CX, 16);
  // Filled inside the answer and compared after it. Zero lies below the dialog's minimum of 4, so
  // a dialog that was not shown cannot pass.
  int shownX = 0, shownY = 0;
  prompter.modalAnswers.push_back([&](QDialog& d) {
    auto& dlg = static_cast<TCutSize&>(d);
    shownX = dlg.XValue->Value();
    shownY = dlg.YValue->Value();
    return int(QDialog::Rejected);
  });
  FindAction(*frame->form, "SMenuCutAs")->trigger();
  QCOMPARE(shownX, 100);
  QCOMPARE(shownY, 40);
  QCOMPARE(prompter.unexpected, 0);
}

void RegionModesTest::cutSizeDialogCancelKeepsTheMode_data() {
  QTest::addColumn<int>("key");  // 0: the cancel button is clicked
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("Escape") << int(Qt::Key_Escape);
  QTest::newRow("中止 clicked") << 0;
}

void RegionModesTest::cutSizeDialogCancelKeepsTheMode() {
  QFETCH(int, key);
  TChildForm* c = frame->Open(Pattern(40, 30));
  // Gives the cancelled dialog a state to preserve: the rubber band must remain armed and must not
  // turn into the fixed-size mode.
  FindAction(*frame->form, "MenuCut")->trigger();  // a rubber-band mode is armed
  ScriptedPrompter prompter;
  prompter.modalAnswers.push_back([key](QDialog& d) {
    auto& dlg = static_cast<TCutSize&>(d);
    // A valid size within 4..500, so only the cancelling can be the reason that it is neither used
    // nor remembered.
    TypeInto(dlg.XValue, "77");
    dlg.Button2->setFocus();
    if (key)
      QTest::keyClick(&dlg, Qt::Key(key));
    else
      QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    // 99 is neither Rejected (0) nor Accepted (1) and marks a dialog that the key or click failed
    // to close.
    return dlg.isVisible() ? 99 : dlg.result();
  });
  FindAction(*frame->form, "MenuCutAs")->trigger();
  QVERIFY(c->Cutting);
  QVERIFY(!c->CMode);
  QCOMPARE(c->CX, 0);
  // Nothing was remembered either.
  prompter.modalAnswers.push_back([](QDialog& d) {
    // A new dialog must start from 32 again and not from the 77 typed before.
    return static_cast<TCutSize&>(d).XValue->Value() == 32 ? int(QDialog::Rejected) : 99;
  });
  FindAction(*frame->form, "MenuCutAs")->trigger();
  QCOMPARE(prompter.unexpected, 0);
}

void RegionModesTest::cutSizeBoxesReadTheirNumber() {
  TCutSize dlg(frame->form.get());
  dlg.show();
  // Focus changes reach the boxes only in an active window, and the correction checked below
  // happens when a box loses the focus.
  QApplication::setActiveWindow(&dlg);
  // Text that is not a number reads as the minimum; leaving the box brings the
  // number into 4..500.
  TypeInto(dlg.XValue, "");
  QCOMPARE(dlg.XValue->Value(), 4);
  // Code that writes the number the box held before its text was cleared shows it.
  dlg.XValue->SetValue(32);
  QCOMPARE(dlg.XValue->text(), QString("32"));
  TypeInto(dlg.YValue, "3");
  // While the box is being edited its number is not yet forced into the range: 3 reads as 3 and
  // becomes 4 only when the focus moves to the button.
  QCOMPARE(dlg.YValue->Value(), 3);
  dlg.Button1->setFocus();
  QCOMPARE(dlg.YValue->Value(), 4);
  QCOMPARE(dlg.YValue->text(), QString("4"));
  // A number set by code is limited at once, without a focus change: 501 becomes 500.
  dlg.XValue->SetValue(501);
  QCOMPARE(dlg.XValue->Value(), 500);
}

void RegionModesTest::mosaicCommandsArmTheirKind_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("kind");
  // Two items share each kind, so a menu entry connected to the wrong kind shows up in its own
  // row.
  QTest::newRow("menuMozRough") << "menuMozRough" << 1;
  QTest::newRow("SMenuMozRough") << "SMenuMozRough" << 1;
  QTest::newRow("menuMozFine") << "menuMozFine" << 2;
  QTest::newRow("SMenuMozFine") << "SMenuMozFine" << 2;
  QTest::newRow("MenuBlue") << "MenuBlue" << 3;
  QTest::newRow("SMenuBlue") << "SMenuBlue" << 3;
  QTest::newRow("MenuBlueS") << "MenuBlueS" << 4;
  QTest::newRow("S1") << "S1" << 4;
}

void RegionModesTest::mosaicCommandsArmTheirKind() {
  QFETCH(QString, item);
  QFETCH(int, kind);
  TChildForm* c = frame->Open(Pattern(40, 30));
  Action(*frame->form, item)->trigger();
  // The mosaic shares Cutting with the cut modes, and Mosaic decides what the selected rectangle
  // is used for.
  QVERIFY(c->Cutting && c->Mosaic && !c->CutStart && !c->CMode && !c->CSStart);
  QCOMPARE(c->MosaicKind, kind);
  QCOMPARE(c->Image1->cursor().shape(), Qt::CrossCursor);
  // A cut command afterwards arms the cut instead.
  FindAction(*frame->form, "MenuCut")->trigger();
  // Arming a cut has to clear Mosaic; if it stayed set, the next drag would still count as a
  // mosaic.
  QVERIFY(c->Cutting && !c->Mosaic);
}

void RegionModesTest::mosaicRegionSizes_data() {
  QTest::addColumn<QPoint>("from");
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QRect>("region");
  QTest::addColumn<bool>("accepted");
  // The smallest accepted size: 15 - 5 = 10 in both directions.
  QTest::newRow("10 x 10") << QPoint(5, 5) << QPoint(15, 15) << QRect(5, 5, 10, 10) << true;
  QTest::newRow("10 x 10 dragged backwards")
      << QPoint(15, 15) << QPoint(5, 5) << QRect(5, 5, 10, 10) << true;
  // Here 14 - 5 = 9 columns are too few although there are 50 rows, and the next row swaps the
  // two, so both sides are held to the limit separately.
  QTest::newRow("9 x 50") << QPoint(5, 2) << QPoint(14, 52) << QRect() << false;
  QTest::newRow("50 x 9") << QPoint(2, 5) << QPoint(52, 14) << QRect() << false;
  // Of these 20 x 30 pixels only columns 50 to 59 and rows 40 to 54 belong to the 60 x 55 picture.
  QTest::newRow("partly outside") << QPoint(50, 40) << QPoint(70, 70) << QRect(50, 40, 20, 30)
                                  << true;
}

void RegionModesTest::mosaicRegionSizes() {
  QFETCH(QPoint, from);
  QFETCH(QPoint, to);
  QFETCH(QRect, region);
  QFETCH(bool, accepted);
  const quorv::TBitmap src = Pattern(60, 55);
  TChildForm* c = frame->Open(src);
  c->Modified = false;
  ScriptedPrompter prompter;
  // An answer is queued only where the warning is expected; the accepted rows check that no
  // message came up.
  if (!accepted) prompter.messageAnswers.push_back(QMessageBox::Ok);
  FindAction(*frame->form, "menuMozFine")->trigger();
  Drag(c, from, to);
  QCOMPARE(frame->form->Children().size(), 1);
  // The mode ends after a refused rectangle as well, so another try needs the command again.
  QVERIFY(!c->Cutting);
  if (accepted) {
    QVERIFY(prompter.messages.isEmpty());
    // Without this check a mosaic that did nothing would also pass the comparison of the pixels
    // outside the region.
    QVERIFY(c->Image1->Bitmap() != src);
    QCOMPARE(c->Image1->Bitmap().Width(), 60);
    QCOMPARE(c->Image1->Bitmap().PixelFormat(), quorv::TPixelFormat::pf24bit);
    // Only the rectangle changed.
    for (int y = 0; y < 55; ++y)
      for (int x = 0; x < 60; ++x)
        if (!region.contains(x, y) && c->Image1->Bitmap().ColorAt(x, y) != src.ColorAt(x, y))
          QFAIL(qPrintable(QString("pixel %1, %2 outside the region changed").arg(x).arg(y)));
    QVERIFY(c->Modified);
    QVERIFY(c->CanUndo());
    QVERIFY(FindAction(*frame->form, "MenuUndo")->isEnabled());
    FindAction(*frame->form, "MenuUndo")->trigger();
    QCOMPARE(c->Image1->Bitmap(), src);
    // Undo brings the pixels back but leaves the window marked as modified.
    QVERIFY(c->Modified);
  } else {
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text,
             QString("モザイク加工するサイズは縦横10pixel以上を指定して下さい."));
    QCOMPARE(prompter.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(prompter.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(c->Image1->Bitmap(), src);
    QVERIFY(!c->CanUndo());
    QVERIFY(!c->Modified);
  }
  // The mode ended with the drag: a second drag changes nothing.
  const quorv::TBitmap after = c->Image1->Bitmap();
  // This rectangle is 25 x 25 and would be accepted if the mode were still armed, so an unchanged
  // picture shows that it is not.
  Drag(c, {20, 20}, {45, 45});
  QCOMPARE(c->Image1->Bitmap(), after);
  QCOMPARE(prompter.unexpected, 0);
}

// Supplies main with a QApplication and runs the slots. The .moc file is included after it because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(RegionModesTest)
#include "RegionModesTest.moc"
