// The frame's whole-image commands on the active image window: rotate, flip,
// colour depth with its radio marks, the monochrome conversions and the negative.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QtTest>
#include <functional>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "features/documents/DocumentCommands.h"
#include "features/imagecommands/ImageCommands.h"

using namespace testimg;
using quorv::MakeColor;
using quorv::TPixelFormat;

namespace {

// Which source pixel lands at (i, j) of a W x H source's result.
using SourceOf = std::function<QPoint(int i, int j, int W, int H)>;

}  // namespace

// Runs the commands that change a whole image on the frame's active window and compares the result
// pixel by pixel with an expectation held in data rows or worked out by hand. Most tests open a
// small bitmap, clear the modified mark, trigger a menu item or call the command object, and then
// check the picture, the mark and the undo. Depth marks are refreshed when a menu is about to
// show, so those tests emit that signal themselves. The two types are made known to Qt's meta-type
// system first, because the data columns carry them.
Q_DECLARE_METATYPE(SourceOf)
Q_DECLARE_METATYPE(TPixelFormat)

class ImageCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  // A new frame for each data row, so no window, mark or undo is carried over from the row before.
  void init() { frame = std::make_unique<Frame>(); }
  void cleanup() { frame.reset(); }

  void rotateAndFlip_data();
  void rotateAndFlip();
  void depthCommandsAndTheirMarks();
  void depthMarksOfOtherFormats_data();
  void depthMarksOfOtherFormats();
  void sameDepthStillTakesUndoAndMarksModified();
  void monochrome_data();
  void monochrome();
  void monochromeIgnoresUnknownCaptions();
  void negative();
  void commandsWithoutWindowDoNothing();

 private:
  std::unique_ptr<Frame> frame;
};

void ImageCommandsTest::rotateAndFlip_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<bool>("turns");
  QTest::addColumn<SourceOf>("sourceOf");
  // For a source 3 wide and 2 high the result is 2 by 3. Its pixel (0, 0) comes from (3 - 1 - 0,
  // 0) = (2, 0), the source's top-right corner, which a left turn brings to the top left.
  const SourceOf left = [](int i, int j, int W, int) { return QPoint(W - 1 - j, i); };
  // Here (0, 0) comes from (0, 2 - 1 - 0) = (0, 1), the bottom-left corner.
  const SourceOf right = [](int i, int j, int, int H) { return QPoint(j, H - 1 - i); };
  // Only the row is mirrored: row 0 shows source row 1 and the columns stay. The function below
  // does the same for columns.
  const SourceOf upsideDown = [](int i, int j, int, int H) { return QPoint(i, H - 1 - j); };
  const SourceOf mirrored = [](int i, int j, int W, int) { return QPoint(W - 1 - i, j); };
  // Each command is reachable through two items, and both are run to catch one that is not
  // connected or is connected to the wrong command.
  QTest::newRow("MenuRotateL") << "MenuRotateL" << true << left;
  QTest::newRow("SMenuRotateL") << "SMenuRotateL" << true << left;
  QTest::newRow("MenuRotateR") << "MenuRotateR" << true << right;
  QTest::newRow("SMenuRotateR") << "SMenuRotateR" << true << right;
  QTest::newRow("MenuReverseV") << "MenuReverseV" << false << upsideDown;
  QTest::newRow("SMenuReverseV") << "SMenuReverseV" << false << upsideDown;
  QTest::newRow("MenuReverseH") << "MenuReverseH" << false << mirrored;
  QTest::newRow("SMenuReverseH") << "SMenuReverseH" << false << mirrored;
}

void ImageCommandsTest::rotateAndFlip() {
  QFETCH(QString, item);
  QFETCH(bool, turns);
  QFETCH(SourceOf, sourceOf);
  // The sides differ, so a turn that forgot to swap them shows up in the size.
  const int W = 3, H = 2;
  const quorv::TBitmap src = Pattern(W, H);
  TChildForm* c = frame->Open(src);
  // Cleared after opening, so the mark checked at the end can only come from the command.
  c->Modified = false;
  Action(*frame->form, item)->trigger();
  const quorv::TBitmap& out = c->Image1->Bitmap();
  const QSize size = turns ? QSize(H, W) : QSize(W, H);
  QCOMPARE(QSize(out.Width(), out.Height()), size);
  // The control has to follow the bitmap's new size, or a turned picture would be cut off.
  QCOMPARE(c->Image1->size(), size);
  for (int j = 0; j < out.Height(); ++j)
    for (int i = 0; i < out.Width(); ++i) {
      // Every result pixel is traced back to its source pixel, so a single misplaced row or column
      // fails.
      const QPoint s = sourceOf(i, j, W, H);
      QCOMPARE(out.ColorAt(i, j), src.ColorAt(s.x(), s.y()));
    }
  QVERIFY(c->Modified);
  QVERIFY(c->CanUndo());
  QVERIFY(FindAction(*frame->form, "MenuUndo")->isEnabled());
  // The undo has to hold the picture from before the command, with its old width and height.
  QCOMPARE(UndoneImage(c), src);
}

void ImageCommandsTest::depthCommandsAndTheirMarks() {
  TMainForm& f = *frame->form;
  TChildForm* c = frame->Open(Pattern(20, 10));
  // One run: the item to trigger, the format it must give, the two marks that must then be set,
  // and the menu whose opening refreshes them.
  struct Step {
    QAction* item;
    TPixelFormat format;
    QAction* menuMark;
    QAction* popMark;
    QMenu* opened;
  };
  // The steps share one window, so each converts the previous result: to 4 bits, then 8, then 24.
  // Between them they open both menus, and either one has to refresh the marks of both.
  for (const Step& s :
       {Step{FindAction(f, "MenuC4bit"), TPixelFormat::pf4bit, FindAction(f, "MenuC4bit"),
             FindAction(f, "PopC4bit"), FindMenu(f, "E1")},
        Step{FindAction(f, "PopC8bit"), TPixelFormat::pf8bit, FindAction(f, "MenuC8bit"),
             FindAction(f, "PopC8bit"), FindMenu(f, "PopupColDepth")},
        Step{FindAction(f, "MenuC24bit"), TPixelFormat::pf24bit, FindAction(f, "MenuC24bit"),
             FindAction(f, "PopC24bit"), FindMenu(f, "E1")}}) {
    s.item->trigger();
    QCOMPARE(c->Image1->Bitmap().PixelFormat(), s.format);
    // Clicking elsewhere can leave the marks anywhere; opening a menu puts them right.
    for (QAction* a :
         {FindAction(f, "MenuC4bit"), FindAction(f, "MenuC8bit"), FindAction(f, "MenuC24bit"),
          FindAction(f, "PopC4bit"), FindAction(f, "PopC8bit"), FindAction(f, "PopC24bit")})
      a->setChecked(false);
    // The signal is emitted by hand, which runs the refresh without a menu appearing on the
    // screen.
    emit s.opened->aboutToShow();
    QVERIFY(s.menuMark->isChecked());
    QVERIFY(s.popMark->isChecked());
    // The four other marks must stay clear, since a refresh that only adds marks would show two
    // depths at once.
    for (QAction* a :
         {FindAction(f, "MenuC4bit"), FindAction(f, "MenuC8bit"), FindAction(f, "MenuC24bit"),
          FindAction(f, "PopC4bit"), FindAction(f, "PopC8bit"), FindAction(f, "PopC24bit")})
      if (a != s.menuMark && a != s.popMark) QVERIFY2(!a->isChecked(), qPrintable(a->objectName()));
  }
  QVERIFY(c->CanUndo());
}

void ImageCommandsTest::depthMarksOfOtherFormats_data() {
  QTest::addColumn<TPixelFormat>("format");
  QTest::addColumn<bool>("marks24");
  // No item stands for 1 or 32 bits, so the refresh has nothing to set and the earlier mark stays.
  QTest::newRow("1 bit leaves the marks") << TPixelFormat::pf1bit << false;
  QTest::newRow("32 bit leaves the marks") << TPixelFormat::pf32bit << false;
  // A bitmap in the display's format is marked as 24 bits here, although a plain 32-bit one is
  // not.
  QTest::newRow("display format on a 32-bit display") << TPixelFormat::pfDevice << true;
}

void ImageCommandsTest::depthMarksOfOtherFormats() {
  QFETCH(TPixelFormat, format);
  QFETCH(bool, marks24);
  TMainForm& f = *frame->form;
  // An 8-bit image marks "&8bit" first.
  frame->Open(Pattern(8, 8));
  TImageCommands(f).MenuC8bitClick();
  // Sets the 8-bit marks that the second image will either leave or replace.
  emit FindMenu(f, "E1")->aboutToShow();
  QVERIFY(FindAction(f, "MenuC8bit")->isChecked() && FindAction(f, "PopC8bit")->isChecked());
  // The fake display has 32 bits per pixel.
  quorv::TBitmap other(8, 8, format);
  // A 1-bit pixel is an index into the palette, so the bitmap gets its two entries, black and
  // white, before it is opened.
  if (format == TPixelFormat::pf1bit) other.Palette() = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // The new window becomes the active one, so the marks now answer for it and no longer for the
  // 8-bit image.
  frame->Open(other);
  emit FindMenu(f, "E1")->aboutToShow();
  emit FindMenu(f, "PopupColDepth")->aboutToShow();
  QCOMPARE(FindAction(f, "MenuC24bit")->isChecked(), marks24);
  QCOMPARE(FindAction(f, "PopC24bit")->isChecked(), marks24);
  // Exactly one depth is marked in either case: 24 bits when the format maps to it, otherwise
  // still 8. The old mark is therefore kept, not cleared.
  QCOMPARE(FindAction(f, "MenuC8bit")->isChecked(), !marks24);
  QCOMPARE(FindAction(f, "PopC8bit")->isChecked(), !marks24);
}

void ImageCommandsTest::sameDepthStillTakesUndoAndMarksModified() {
  const quorv::TBitmap src = Pattern(9, 4);
  TChildForm* c = frame->Open(src);
  c->Modified = false;
  FindAction(*frame->form, "PopC24bit")->trigger();
  // Not a pixel changes, yet the command counts as an edit: the next checks want an undo and the
  // modified mark.
  QCOMPARE(c->Image1->Bitmap(), src);
  QVERIFY(c->CanUndo());
  QVERIFY(c->Modified);
  // A capture in the display's format becomes a plain 24-bit bitmap.
  TChildForm* shot = frame->Open(Filled(3, 3, MakeColor(1, 2, 3), TPixelFormat::pfDevice));
  FindAction(*frame->form, "MenuC24bit")->trigger();
  QCOMPARE(shot->Image1->Bitmap().PixelFormat(), TPixelFormat::pf24bit);
  // The change of format must not alter the colour.
  QCOMPARE(shot->Image1->Bitmap().ColorAt(2, 2), MakeColor(1, 2, 3));
}

void ImageCommandsTest::monochrome_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<quorv::TColorValue>("first");
  QTest::addColumn<quorv::TColorValue>("second");
  QTest::addColumn<quorv::TColorValue>("firstAfter");
  QTest::addColumn<quorv::TColorValue>("secondAfter");
  QTest::addColumn<TPixelFormat>("format");
  const quorv::TColorValue black = 0, white = 0xFFFFFF;
  auto grey = [](int v) { return MakeColor(uint8_t(v), uint8_t(v), uint8_t(v)); };
  // Red and green of equal strength get different greys: 0.299 * 255 is 76.2 and 0.587 * 255 is
  // 149.7, rounded to 76 and 150.
  for (const char* item : {"MenuGrayScale", "SMenuGrayScale"})
    QTest::newRow(item) << item << MakeColor(255, 0, 0) << MakeColor(0, 255, 0) << grey(76)
                        << grey(150) << TPixelFormat::pf24bit;
  // Dithering looks at green alone.
  for (const char* item : {"MenuDither", "SMenuDither"})
    QTest::newRow(item) << item << MakeColor(255, 0, 255) << MakeColor(0, 255, 0) << black << white
                        << TPixelFormat::pf1bit;
  // Only full white stays white. One step less in blue alone, 254, already turns the pixel black.
  QTest::newRow("SMenuMono") << "SMenuMono" << MakeColor(255, 255, 254) << white << black << white
                             << TPixelFormat::pf1bit;
  // The two greys sit on either side of the limit: 220 becomes black and 221 white.
  for (const char* item : {"MenuOCRDark", "SMenuOCRDark"})
    QTest::newRow(item) << item << grey(220) << grey(221) << black << white << TPixelFormat::pf1bit;
  // The same with the limit at 190, so a grey of 200 is white here but black under the setting
  // above.
  for (const char* item : {"MenuOCRNormal", "SMEnuOCRNormal"})
    QTest::newRow(item) << item << grey(190) << grey(191) << black << white << TPixelFormat::pf1bit;
  // The lowest limit, 170: a grey of 180 is white here and black under the other two.
  for (const char* item : {"MenuOCRLite", "SMenuOCRLite"})
    QTest::newRow(item) << item << grey(170) << grey(171) << black << white << TPixelFormat::pf1bit;
}

void ImageCommandsTest::monochrome() {
  QFETCH(QString, item);
  QFETCH(quorv::TColorValue, first);
  QFETCH(quorv::TColorValue, second);
  QFETCH(quorv::TColorValue, firstAfter);
  QFETCH(quorv::TColorValue, secondAfter);
  QFETCH(TPixelFormat, format);
  // Two pixels are enough, one for each side of the decision, and they share a row so that both
  // are packed into the same byte of a 1-bit result.
  quorv::TBitmap src(2, 1, TPixelFormat::pf24bit);
  src.SetValue(0, 0, first);
  src.SetValue(1, 0, second);
  TChildForm* c = frame->Open(src);
  c->Modified = false;
  Action(*frame->form, item)->trigger();
  const quorv::TBitmap& out = c->Image1->Bitmap();
  QCOMPARE(out.PixelFormat(), format);
  QCOMPARE(out.ColorAt(0, 0), firstAfter);
  QCOMPARE(out.ColorAt(1, 0), secondAfter);
  // The order counts as well as the colours: index 0 has to be black and index 1 white.
  if (format == TPixelFormat::pf1bit)
    QCOMPARE(out.Palette(), (std::vector<quorv::TRGBQuad>{{0, 0, 0, 0}, {255, 255, 255, 0}}));
  QVERIFY(c->Modified);
  FindAction(*frame->form, "MenuUndo")->trigger();
  // Fetched anew after the undo, and compared whole with the 24-bit source.
  QCOMPARE(c->Image1->Bitmap(), src);
}

void ImageCommandsTest::monochromeIgnoresUnknownCaptions() {
  // The simple split is hidden in the main menu and offered in the drop-down.
  QVERIFY(!FindAction(*frame->form, "N2B1")->isVisible());
  QVERIFY(FindAction(*frame->form, "SMenuMono")->isVisible());
  const quorv::TBitmap src = Pattern(4, 4);
  TChildForm* c = frame->Open(src);
  c->Modified = false;
  QAction other("グレースケール");  // not one of the six captions
  // The command tells the conversions apart by the caption of the item passed as sender, so an
  // item with any other text must fall through.
  TImageCommands(*frame->form).MenuGrayScaleClick(&other);
  QCOMPARE(c->Image1->Bitmap(), src);
  // No undo may be stored either, so the caption has to be recognised before anything is touched.
  QVERIFY(!c->CanUndo());
  QVERIFY(!c->Modified);
}

void ImageCommandsTest::negative() {
  QVERIFY(!FindAction(*frame->form, "MenuNP")->isVisible());
  quorv::TBitmap src = Filled(3, 2, MakeColor(10, 200, 255));
  src.SetValue(1, 1, 0xFFFFFF);
  TChildForm* c = frame->Open(src);
  c->Modified = false;
  // The menu item is hidden, so the command is called directly.
  TImageCommands(*frame->form).MenuNegaPosiClick();
  // Each channel becomes 255 minus itself: 10 gives 245, 200 gives 55 and 255 gives 0.
  QCOMPARE(c->Image1->Bitmap().ColorAt(0, 0), MakeColor(245, 55, 0));
  QCOMPARE(c->Image1->Bitmap().ColorAt(1, 1), quorv::TColorValue(0));
  QVERIFY(c->Modified);
  QCOMPARE(UndoneImage(c), src);
  // The window still shows the negative after the undo check above, so this copy is the state to
  // which the last undo must return.
  const quorv::TBitmap once = c->Image1->Bitmap();
  TImageCommands(*frame->form).MenuNegaPosiClick();
  // Negating twice gives the source back exactly, as 255 - (255 - v) is v.
  QCOMPARE(c->Image1->Bitmap(), src);
  TDocumentCommands(*frame->form).MenuUndoClick();
  // One undo takes back only the second negation.
  QCOMPARE(c->Image1->Bitmap(), once);
}

void ImageCommandsTest::commandsWithoutWindowDoNothing() {
  TMainForm& f = *frame->form;
  ScriptedPrompter prompter;  // fails the test if anything asks
  TImageCommands image(f);
  // The list works because these handlers share one type, taking no argument. The grey-scale
  // handler needs a sender and is called on its own further down.
  for (auto handler : {&TImageCommands::MenuRotateLClick, &TImageCommands::MenuRotateRClick,
                       &TImageCommands::MenuReverseVClick, &TImageCommands::MenuReverseHClick,
                       &TImageCommands::MenuC4bitClick, &TImageCommands::MenuC8bitClick,
                       &TImageCommands::MenuC24bitClick, &TImageCommands::MenuNegaPosiClick})
    (image.*handler)();
  TDocumentCommands documents(f);
  for (auto handler : {&TDocumentCommands::MenuCutClick, &TDocumentCommands::MenuCut16Click,
                       &TDocumentCommands::MenuCutAsClick, &TDocumentCommands::menuMozRoughClick})
    (documents.*handler)();
  image.MenuGrayScaleClick(FindAction(f, "MenuGrayScale"));
  // The refresh also runs when no window is open and must then leave all three marks clear.
  emit FindMenu(f, "E1")->aboutToShow();
  QVERIFY(f.Children().isEmpty());
  QVERIFY(!FindAction(f, "MenuC4bit")->isChecked() && !FindAction(f, "MenuC8bit")->isChecked() &&
          !FindAction(f, "MenuC24bit")->isChecked());
  // Checked here because this class's cleanup does not look at a prompter.
  QCOMPARE(prompter.unexpected, 0);
}

QTEST_MAIN(ImageCommandsTest)
#include "ImageCommandsTest.moc"
