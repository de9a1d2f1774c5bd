// Markup in the image window, driven with the mouse and keys: each tool draws its
// object in its colour along its geometry and nowhere else; Shift constrains; objects
// are selected, moved, resized and deleted; step numbers count on; text is typed
// through keys and the input method; saving keeps the objects and writes them into the
// file; a pixel command takes them in as one undo step; the choices are kept.
#include <QInputMethodEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "core/imagefiles/ImageFiles.h"
#include "core/markup/MarkupOptions.h"
#include "ui/markup/MarkupRenderer.h"

using namespace testimg;
using quorv::TMarkupKind;
using quorv::TMarkupPoint;

namespace {

// White reads the same in either channel order. MakeColor names the channels for the other
// colours, so no check depends on the byte order.
constexpr quorv::TColorValue kWhite = 0xFFFFFF;
constexpr quorv::TColorValue kBlue = quorv::MakeColor(0, 0, 255);

// Left and top edges count, right and bottom ones do not: a box at x 10 with w 20 covers columns
// 10 to 29.
bool Inside(const quorv::TMarkupRect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Pixels of the picture outside the bounds of every object that are no longer white.
int ChangedOutside(const TChildForm& c, const quorv::TBitmap& picture) {
  // Works only for a picture that began wholly white. A pixel under several boxes is still one
  // pixel, and drawing errors inside a box go unseen here, so callers check single pixels there
  // too.
  int changed = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      bool covered = false;
      for (const quorv::TMarkupObject& o : c.Markup.Objects())
        covered = covered || Inside(quorv::BoundsOf(o), x, y);
      if (!covered && picture.ColorAt(x, y) != kWhite) ++changed;
    }
  return changed;
}

// What the input method asks the image control.
QVariant Query(TChildForm* c, Qt::InputMethodQuery query) {
  // The call goes through QWidget, where inputMethodQuery is public; as it is virtual, an override
  // in the control still answers.
  return static_cast<QWidget*>(c->Image1)->inputMethodQuery(query);
}

// Press and release are separate so that a test can move the mouse in between with the button
// held.
void PressShift(TChildForm* c, QPoint p) {
  QTest::mousePress(c->Image1, Qt::LeftButton, Qt::ShiftModifier, p);
}
void ReleaseShift(TChildForm* c, QPoint p) {
  QTest::mouseRelease(c->Image1, Qt::LeftButton, Qt::ShiftModifier, p);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, with init() before it and cleanup() after
// it. The helpers below are plain methods, so they are not taken for tests.
class MarkupTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    frame = std::make_unique<Frame>();
    // The style as it is first (an earlier test or run may have kept another).
    Act("MarkupPaletteFF0000")->trigger();
    // The pixel checks count on these values: strokes are 3 wide unless a test sets another width.
    // Nothing is selected yet, so the choices only set the style of objects still to be drawn.
    frame->form->findChild<QSpinBox*>("MarkupWidth")->setValue(3);
    frame->form->findChild<QSpinBox*>("MarkupFontSize")->setValue(20);
  }
  // Runs after a failed test as well, so the next init() finds no old frame.
  void cleanup() { frame.reset(); }

  // Qt Test pairs this slot with the next by the _data suffix and runs the test once for each row.
  void toolsDrawTheirObjects_data();
  void toolsDrawTheirObjects();
  void shiftConstrainsLinesAndBoxes();
  void withoutAToolTheMouseDoesWhatItDid();
  void selectMoveResizeDelete();
  void recolouringTheSelection();
  void stepsCountOn();
  void textIsTypedWithKeys();
  void textThroughTheInputMethod();
  void saveWritesTheMarkupAndKeepsItEditable();
  void pixelCommandTakesTheMarkupInAsOneUndoStep();
  void copiesAndCutsSeeTheMarkup();
  void markupStepsUndoAndRedo();
  void choicesAreKept();

 private:
  // Looks in the present frame at each call, so it still works after a test has replaced the
  // frame.
  QAction* Act(const char* name) { return Action(*frame->form, name); }
  // A chosen tool stays on for further drags: markupStepsUndoAndRedo draws two lines after one
  // call.
  void Tool(const char* name) { Act(name)->trigger(); }
  TChildForm* White() { return frame->Open(Filled(200, 150, kWhite)); }

  std::unique_ptr<Frame> frame;
};

void MarkupTest::toolsDrawTheirObjects_data() {
  QTest::addColumn<QString>("tool");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QPoint>("on");   // a pixel the object covers in full colour
  QTest::addColumn<QPoint>("off");  // a pixel inside its box it leaves alone
  // The rows all belong to the drag from (20,30) to (120,80). Its middle is (70,55), and (70,40)
  // lies 15 pixels above the line there.
  QTest::newRow("line") << "MenuMarkupLine" << int(TMarkupKind::Line) << QPoint(70, 55)
                        << QPoint(70, 40);
  // At x 117 the shaft is at y 30 + 97 / 2 = 78.5, close behind the tip. At x 30 it is at y 35,
  // far above the empty pixel at y 75.
  QTest::newRow("arrow") << "MenuMarkupArrow" << int(TMarkupKind::Arrow) << QPoint(117, 78)
                         << QPoint(30, 75);
  // The middle of the left edge is drawn, the centre is not: this is an outline.
  QTest::newRow("rect") << "MenuMarkupRect" << int(TMarkupKind::Rect) << QPoint(20, 55)
                        << QPoint(70, 55);
  // The centre is (70,55) with half axes 50 and 25, so the top is (70,30). For (22,32) the sum is
  // 0.92 + 0.85, above 1, so it lies outside the curve near the corner.
  QTest::newRow("ellipse") << "MenuMarkupEllipse" << int(TMarkupKind::Ellipse) << QPoint(70, 30)
                           << QPoint(22, 32);
  // The white pixel is one past the drag's end in both directions, which shows where the filling
  // stops.
  QTest::newRow("fill") << "MenuMarkupFill" << int(TMarkupKind::Fill) << QPoint(70, 55)
                        << QPoint(121, 81);
  // The start of the stroke is covered whatever moves follow. A straight stroke passes x 100 at y
  // 70, well below the white pixel.
  QTest::newRow("pen") << "MenuMarkupPen" << int(TMarkupKind::Pen) << QPoint(20, 30)
                       << QPoint(100, 35);
}

void MarkupTest::toolsDrawTheirObjects() {
  QFETCH(QString, tool);
  QFETCH(int, kind);
  QFETCH(QPoint, on);
  QFETCH(QPoint, off);
  TChildForm* c = White();
  // Cleared first, so that the flag checked at the end can only come from the drag.
  c->Modified = false;
  Tool(qPrintable(tool));
  Act("MarkupPalette0000FF")->trigger();
  Drag(c, QPoint(20, 30), QPoint(120, 80));
  QCOMPARE(c->Markup.Objects().size(), size_t(1));
  QCOMPARE(int(c->Markup.Objects()[0].kind), kind);
  // The pixels stay as they were; the picture that commands see has the object.
  QCOMPARE(c->Image1->Bitmap(), Filled(200, 150, kWhite));
  const quorv::TBitmap picture = c->Picture();
  QCOMPARE(picture.ColorAt(on.x(), on.y()), kBlue);
  QCOMPARE(picture.ColorAt(off.x(), off.y()), kWhite);
  // A stroke reaches past its end points by half its width, so this fails if the drawing goes too
  // far or if BoundsOf leaves the width out.
  QCOMPARE(ChangedOutside(*c, picture), 0);
  QVERIFY(c->Modified);  // the close prompt asks
  QVERIFY(Act("MenuUndo")->isEnabled());
}

void MarkupTest::shiftConstrainsLinesAndBoxes() {
  TChildForm* c = White();
  Tool("MenuMarkupLine");
  PressShift(c, QPoint(20, 20));
  Move(c, QPoint(60, 25));
  ReleaseShift(c, QPoint(100, 28));
  // The drag goes 80 across and 8 down, nearer to level than to a diagonal, so y goes back to 20
  // while x stays at the release point. The move to (60,25) leaves no trace.
  QCOMPARE(c->Markup.Objects().back().points[1], (TMarkupPoint{100, 20}));
  Tool("MenuMarkupEllipse");
  PressShift(c, QPoint(20, 20));
  ReleaseShift(c, QPoint(60, 90));
  // The sides are 40 and 70; the longer one counts for both, so the end is 20 + 70 = 90 each way.
  QCOMPARE(c->Markup.Objects().back().points[1], (TMarkupPoint{90, 90}));
}

void MarkupTest::withoutAToolTheMouseDoesWhatItDid() {
  TChildForm* c = White();
  Drag(c, QPoint(20, 30), QPoint(120, 80));
  QVERIFY(c->Markup.Objects().empty());
  // A region mode takes the mouse before any tool.
  Tool("MenuMarkupRect");
  Act("MenuCut")->trigger();
  // Counted after the cut mode is on and before the drag, so the one window more is the cut piece.
  const int windows = frame->form->Children().size();
  Drag(c, QPoint(10, 10), QPoint(50, 40));
  QCOMPARE(frame->form->Children().size(), windows + 1);
  QVERIFY(c->Markup.Objects().empty());
}

void MarkupTest::selectMoveResizeDelete() {
  TChildForm* c = White();
  Tool("MenuMarkupRect");
  Drag(c, QPoint(20, 20), QPoint(60, 50));
  Tool("MenuMarkupSelect");
  // The inside of an outline does not pick it; its edge does.
  Press(c, QPoint(40, 35));
  Release(c, QPoint(40, 35));
  QCOMPARE(c->Markup.Selected(), -1);
  Drag(c, QPoint(20, 35), QPoint(50, 45));
  QCOMPARE(c->Markup.Selected(), 0);
  // The press on the left edge moves the whole box by (30,10): (20,20) becomes (50,30) and (60,50)
  // becomes (90,60).
  QCOMPARE(c->Markup.Objects()[0].points, (std::vector<TMarkupPoint>{{50, 30}, {90, 60}}));
  // The corner's handle resizes.
  Drag(c, QPoint(90, 60), QPoint(120, 100));
  // Only the dragged corner follows the mouse; the opposite one stays at (50,30).
  QCOMPARE(c->Markup.Objects()[0].points, (std::vector<TMarkupPoint>{{50, 30}, {120, 100}}));
  // This pixel is on the new right edge, between y 30 and y 100, in the red set by init().
  QCOMPARE(c->Picture().ColorAt(120, 70), quorv::MakeColor(255, 0, 0));
  c->Image1->setFocus();
  QTest::keyClick(c->Image1, Qt::Key_Delete);
  QVERIFY(c->Markup.Objects().empty());
  QCOMPARE(c->Picture(), Filled(200, 150, kWhite));
  Act("MenuUndo")->trigger();
  // Deleting is an undo step of its own, so one undo brings the object back.
  QCOMPARE(c->Markup.Objects().size(), size_t(1));
}

void MarkupTest::recolouringTheSelection() {
  TChildForm* c = White();
  Tool("MenuMarkupLine");
  Drag(c, QPoint(20, 20), QPoint(100, 20));
  Tool("MenuMarkupSelect");
  Press(c, QPoint(60, 20));
  Release(c, QPoint(60, 20));
  // With an object selected, the palette and the width box change that object, not just the style
  // of the next one.
  Act("MarkupPalette00A000")->trigger();
  frame->form->findChild<QSpinBox*>("MarkupWidth")->setValue(9);
  const quorv::TMarkupStyle s = c->Markup.Objects()[0].style;
  QCOMPARE(s.color, quorv::TMarkupColor(0x00A000));
  QCOMPARE(s.width, 9);
  // Width 9 around y 20 covers rows 16 to 24, while width 3 ends at 21. The pixel therefore shows
  // the new width as well as the new colour.
  QCOMPARE(c->Picture().ColorAt(60, 24), quorv::MakeColor(0, 0xA0, 0));
}

void MarkupTest::stepsCountOn() {
  TChildForm* c = White();
  Tool("MenuMarkupStep");
  for (QPoint p : {QPoint(30, 30), QPoint(80, 30), QPoint(130, 30)}) {
    Press(c, p);
    Release(c, p);
  }
  std::vector<int> numbers;
  for (const quorv::TMarkupObject& o : c->Markup.Objects()) numbers.push_back(o.number);
  QCOMPARE(numbers, (std::vector<int>{1, 2, 3}));
  // The number shows in the circle: the circles of 1 and 2 differ.
  const quorv::TBitmap picture = c->Picture();
  int differ = 0;
  // Both squares are 17 by 17 around their centres, so circle and background match offset by
  // offset and only the digits can differ.
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -8; dx <= 8; ++dx)
      differ += picture.ColorAt(30 + dx, 30 + dy) != picture.ColorAt(80 + dx, 30 + dy);
  QVERIFY(differ > 5);
  // After the highest is deleted, the next takes its number again.
  Tool("MenuMarkupSelect");
  Press(c, QPoint(130, 30));
  Release(c, QPoint(130, 30));
  QTest::keyClick(c->Image1, Qt::Key_Delete);
  Tool("MenuMarkupStep");
  Press(c, QPoint(30, 100));
  Release(c, QPoint(30, 100));
  // Numbers 1 and 2 are left, so the new one is 3, not 4.
  QCOMPARE(c->Markup.Objects().back().number, 3);
}

void MarkupTest::textIsTypedWithKeys() {
  TChildForm* c = White();
  Tool("MenuMarkupText");
  Act("MarkupPalette000000")->trigger();
  Press(c, QPoint(20, 20));
  Release(c, QPoint(20, 20));
  QVERIFY(c->Markup.Editing());
  QTest::keyClicks(c->Image1, "ab");
  // Return starts a new line in the text and does not end the edit; Escape does that and keeps
  // what was typed.
  QTest::keyClick(c->Image1, Qt::Key_Return);
  QTest::keyClicks(c->Image1, "cdx");
  QTest::keyClick(c->Image1, Qt::Key_Backspace);
  QVERIFY(c->Markup.Editing());
  QTest::keyClick(c->Image1, Qt::Key_Escape);
  QVERIFY(!c->Markup.Editing());
  QCOMPARE(c->Markup.Objects().size(), size_t(1));
  QCOMPARE(c->Markup.Objects()[0].text, std::string("ab\ncd"));
  const quorv::TBitmap picture = c->Picture();
  QVERIFY(ChangedOutside(*c, picture) == 0);
  int ink = 0;
  // The area begins at the clicked point and is high enough to take in both lines. Soft edge
  // pixels count as ink too.
  for (int y = 20; y < 70; ++y)
    for (int x = 20; x < 60; ++x) ink += picture.ColorAt(x, y) != kWhite;
  QVERIFY(ink > 30);
  // The edit was one step: undo takes the whole text away.
  Act("MenuUndo")->trigger();
  QVERIFY(c->Markup.Objects().empty());
  // A click that types nothing leaves nothing.
  Press(c, QPoint(100, 100));
  Release(c, QPoint(100, 100));
  QTest::keyClick(c->Image1, Qt::Key_Escape);
  // Escape keeps typed text but drops an object whose text is empty.
  QVERIFY(c->Markup.Objects().empty());
}

void MarkupTest::textThroughTheInputMethod() {
  TChildForm* c = White();
  Tool("MenuMarkupText");
  Act("MarkupPalette000000")->trigger();
  Press(c, QPoint(20, 20));
  Release(c, QPoint(20, 20));
  QVERIFY(Query(c, Qt::ImEnabled).toBool());
  const QRectF caret = Query(c, Qt::ImCursorRectangle).toRectF();
  // The caret starts at the clicked point, given in the control's coordinates, which match those
  // of the picture here.
  QCOMPARE(caret.topLeft(), QPointF(20, 20));
  QInputMethodEvent preedit("にほんご", {});
  QApplication::sendEvent(c->Image1, &preedit);
  // Preedit text is still provisional, so it must not be in the object's text before the commit.
  QCOMPARE(c->Markup.EditedText(), QString());
  // The preedit shows in place.
  const QImage shown = c->Image1->grab().toImage();
  int ink = 0;
  for (int y = 20; y < 45; ++y)
    for (int x = 22; x < 100; ++x) ink += shown.pixel(x, y) != qRgb(255, 255, 255);
  QVERIFY(ink > 30);
  // An event built without arguments has an empty preedit, so sending it removes the provisional
  // text and puts the committed string in its place.
  QInputMethodEvent commit;
  commit.setCommitString("日本語");
  QApplication::sendEvent(c->Image1, &commit);
  QCOMPARE(c->Markup.EditedText(), QString("日本語"));
  QVERIFY(Query(c, Qt::ImCursorRectangle).toRectF().left() > caret.left());
  QTest::keyClick(c->Image1, Qt::Key_Escape);
  QCOMPARE(c->Markup.Objects()[0].text, std::string("日本語"));
  // The input method is on only while a text is being edited; otherwise it would take keys such as
  // Delete.
  QVERIFY(!Query(c, Qt::ImEnabled).toBool());
}

void MarkupTest::saveWritesTheMarkupAndKeepsItEditable() {
  QTemporaryDir dir;
  ScriptedPrompter prompts;
  const QString file = dir.filePath("marked.png");
  // The answer must be ready before Save As asks for a name. PNG is lossless, so the colour read
  // back can be compared exactly.
  prompts.fileAnswers = {file};
  TChildForm* c = White();
  Tool("MenuMarkupLine");
  Act("MarkupPalette0000FF")->trigger();
  Drag(c, QPoint(20, 30), QPoint(120, 30));
  Act("MenuSaveAs")->trigger();
  QVERIFY(!c->Modified);
  QCOMPARE(c->Markup.Objects().size(), size_t(1));
  const quorv::TBitmap saved = quorv::LoadImageFile(file.toStdString());
  QCOMPARE(saved.ColorAt(70, 30), kBlue);
  // Only the file has the line drawn in. The window's own pixels stay white beneath it, which is
  // why the line can still be moved.
  QCOMPARE(c->Image1->Bitmap().ColorAt(70, 30), kWhite);
  // Still editable after saving, and a change counts again.
  Tool("MenuMarkupSelect");
  Drag(c, QPoint(70, 30), QPoint(70, 60));
  QCOMPARE(c->Markup.Objects()[0].points[0].y, 60.0);
  QVERIFY(c->Modified);
}

void MarkupTest::pixelCommandTakesTheMarkupInAsOneUndoStep() {
  TChildForm* c = White();
  Tool("MenuMarkupFill");
  Act("MarkupPalette0000FF")->trigger();
  Drag(c, QPoint(10, 10), QPoint(30, 30));
  Act("MenuNP")->trigger();  // negative
  QVERIFY(c->Markup.Objects().empty());
  // The negative is taken from the picture with the object drawn in: blue (0,0,255) turns into
  // yellow (255,255,0), and the white around it into black.
  QCOMPARE(c->Image1->Bitmap().ColorAt(20, 20), quorv::MakeColor(255, 255, 0));
  QCOMPARE(c->Image1->Bitmap().ColorAt(50, 50), quorv::MakeColor(0, 0, 0));
  Act("MenuUndo")->trigger();
  QCOMPARE(c->Image1->Bitmap(), Filled(200, 150, kWhite));
  // One undo restores both halves of the step, the white pixels and the object.
  QCOMPARE(c->Markup.Objects().size(), size_t(1));
  // A turn takes the markup along with the pixels.
  Act("MenuRotateL")->trigger();
  QVERIFY(c->Markup.Objects().empty());
  // A left turn of a picture 200 wide sends (x,y) to (y, 199 - x), so (20,20) lands at (20,179).
  QCOMPARE(c->Image1->Bitmap().ColorAt(20, 200 - 1 - 20), kBlue);
}

void MarkupTest::copiesAndCutsSeeTheMarkup() {
  TChildForm* c = White();
  Tool("MenuMarkupFill");
  Act("MarkupPalette0000FF")->trigger();
  Drag(c, QPoint(10, 10), QPoint(30, 30));
  Act("MenuCut")->trigger();
  Drag(c, QPoint(5, 5), QPoint(25, 25));
  const TChildForm* cut = frame->form->ActiveChild();
  QVERIFY(cut != c);
  // The piece starts at (5,5) of the source: its (10,10) was (15,15), inside the filled box, and
  // its (2,2) was (7,7), outside it.
  QCOMPARE(cut->Image1->Bitmap().ColorAt(10, 10), kBlue);
  QCOMPARE(cut->Image1->Bitmap().ColorAt(2, 2), kWhite);
}

void MarkupTest::choicesAreKept() {
  Act("MarkupPalette00A000")->trigger();
  frame->form->findChild<QSpinBox*>("MarkupWidth")->setValue(7);
  frame->form->findChild<QSpinBox*>("MarkupFontSize")->setValue(31);
  auto* bar = frame->form->findChild<QToolBar*>("TBMarkup");
  QVERIFY(bar->isVisible());
  QVERIFY(Act("MenuMarkupBar")->isChecked());
  Act("MenuMarkupBar")->trigger();
  QVERIFY(!bar->isVisible());
  // Read while the frame is still open, so the choices must be stored as they are made, not when
  // the program closes.
  const quorv::TMarkupOptions stored = quorv::ReadMarkupOptions(frame->form->Ini);
  QCOMPARE(stored.style, (quorv::TMarkupStyle{0x00A000, 7, 31}));
  QVERIFY(!stored.toolbar);
  // A new frame starts with them.
  frame = std::make_unique<Frame>();
  QCOMPARE(frame->form->findChild<QSpinBox*>("MarkupWidth")->value(), 7);
  // Looked up again, because bar pointed into the frame that has just been replaced.
  QVERIFY(!frame->form->findChild<QToolBar*>("TBMarkup")->isVisible());
  QVERIFY(!Act("MenuMarkupBar")->isChecked());
  // The bar is shown again because this choice is kept too, and init() resets only colour, width
  // and font size.
  Act("MenuMarkupBar")->trigger();
}

void MarkupTest::markupStepsUndoAndRedo() {
  TChildForm* c = White();
  Tool("MenuMarkupLine");
  // states[i] holds a copy of the objects after i steps, from none at 0 to the moved line at 3.
  std::vector<TMarkupLayer::TObjects> states{c->Markup.Objects()};
  Drag(c, QPoint(10, 10), QPoint(90, 10));
  states.push_back(c->Markup.Objects());
  Drag(c, QPoint(10, 40), QPoint(90, 40));
  states.push_back(c->Markup.Objects());
  Tool("MenuMarkupSelect");
  Drag(c, QPoint(50, 40), QPoint(50, 70));  // a move
  states.push_back(c->Markup.Objects());
  Act("MenuNP")->trigger();  // drawn in with the negative, one step
  const quorv::TBitmap negated = c->Image1->Bitmap();
  QVERIFY(c->Markup.Objects().empty());
  Act("MenuUndo")->trigger();
  QCOMPARE(c->Image1->Bitmap(), Filled(200, 150, kWhite));
  // Compares before each undo, from 3 down to 1. Stopping above 0 keeps the unsigned index from
  // wrapping; states[0] is checked after the loop.
  for (size_t i = states.size() - 1; i > 0; --i) {
    QCOMPARE(c->Markup.Objects(), states[i]);
    Act("MenuUndo")->trigger();
  }
  QCOMPARE(c->Markup.Objects(), states[0]);
  QVERIFY(!Act("MenuUndo")->isEnabled());
  for (size_t i = 1; i < states.size(); ++i) {
    Act("MenuRedo")->trigger();
    QCOMPARE(c->Markup.Objects(), states[i]);
  }
  // The fourth redo repeats the negative, which takes the objects into the pixels again.
  Act("MenuRedo")->trigger();
  QVERIFY(c->Markup.Objects().empty());
  QCOMPARE(c->Image1->Bitmap(), negated);
  QVERIFY(!Act("MenuRedo")->isEnabled());
}

// Builds the QApplication that widgets need and runs the slots. The moc file is included after it
// because a Q_OBJECT class defined in a .cpp file needs its generated code there.
QTEST_MAIN(MarkupTest)
#include "MarkupTest.moc"
