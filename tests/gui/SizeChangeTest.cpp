// The resize dialog: its layout, the linked scale, width and height, the live
// preview, Replace, Copy, Cancel and failures.
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "core/pixelops/PictFilters.h"
#include "features/imagecommands/SizeCngUnit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/controls/WindowPlacement.h"

using namespace testimg;

// Drives the resize dialog through the frame's own command, so that target window, preview and
// undo take part as in the program. init() builds the frame, each test makes its prompter and
// opens an image, and Run() then opens the dialog and lets a callback work it. Whatever holds only
// while the dialog is open must be read inside that callback; the lasting effect is checked after
// Run() returns.
class SizeChangeTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { frame = std::make_unique<Frame>(); }
  void cleanup() {
    // The frame goes first, so the prompter is still there while the windows are torn down.
    frame.reset();
    prompter.reset();
  }

  void opensOnTheActiveImage();
  void linkedFields_data();
  void linkedFields();
  void replace();
  void copyIntoNewWindow();
  void cancelEndsThePreview_data();
  void cancelEndsThePreview();
  void targetBelowOnePixelFails_data();
  void targetBelowOnePixelFails();

 private:
  // Runs the resize command; operate works the shown dialog like a user.
  int Run(const std::function<void(TSizeChange&)>& operate) {
    int result = -1;
    // The lambda refers to locals of Run, which is sound because the trigger below runs the dialog
    // to its end before returning.
    prompter->modalAnswers.push_back([&](QDialog& d) {
      auto& dlg = static_cast<TSizeChange&>(d);
      // Makes the dialog the active window, so that typed keys and focus changes go to its fields.
      QApplication::setActiveWindow(&dlg);
      operate(dlg);
      result = dlg.isVisible() ? -1 : dlg.result();
      return result;
    });
    FindAction(*frame->form, "BtnResize")->trigger();
    return result;
  }

  std::unique_ptr<Frame> frame;
  std::unique_ptr<ScriptedPrompter> prompter;
};

void SizeChangeTest::opensOnTheActiveImage() {
  prompter = std::make_unique<ScriptedPrompter>();
  TChildForm* c = frame->Open(Pattern(640, 480));
  // Kept apart from the callback on purpose: QCOMPARE returns from the function it stands in, so a
  // failure leaves check() only and the dialog is still rejected.
  auto check = [&](TSizeChange& d) {
    QCOMPARE(d.TargetForm.data(), c);
    QCOMPARE(d.PictScale->Value(), 100);
    QCOMPARE(d.PictWidth->Value(), 640);
    QCOMPARE(d.PictHeight->Value(), 480);
    QCOMPARE(d.OrgWidth, 640);
    QCOMPARE(d.OrgHeight, 480);
    QCOMPARE(c->Image1->size(), QSize(640, 480));
    QCOMPARE(d.windowTitle(), QString("サイズ変更"));
    // The width is 256 unless the title needs more room; the height is fixed.
    QCOMPARE(d.size(), QSize(std::max(256, TitleFitWidth(d)), 86));
    QCOMPARE(d.windowType(), Qt::Dialog);
    QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
    const QWidget& f = *frame->form;
    // The dialog sits in the frame's upper right corner, 6 pixels in from both edges. With a frame
    // at x = 0, 800 wide, and a dialog 256 wide, x is 800 - 256 - 6 = 538.
    QCOMPARE(d.pos(),
             QPoint(f.x() + f.frameGeometry().width() - d.frameGeometry().width() - 6, f.y() + 6));
    QCOMPARE(d.Label1->text(), QString("倍率(%)"));
    QCOMPARE(d.Label1->pos(), QPoint(8, 8));
    QCOMPARE(d.Label2->text(), QString("幅"));
    QCOMPARE(d.Label2->pos(), QPoint(96, 8));
    QCOMPARE(d.Label3->text(), QString("高さ"));
    QCOMPARE(d.Label3->pos(), QPoint(180, 8));
    QCOMPARE(d.PictScale->geometry(), QRect(8, 22, 57, 22));
    QCOMPARE(d.PictWidth->geometry(), QRect(96, 22, 65, 22));
    QCOMPARE(d.PictHeight->geometry(), QRect(180, 22, 65, 22));
    QCOMPARE(d.BtnCopyNew->text(), QString("コピー(&Y)"));
    QCOMPARE(d.BtnCopyNew->geometry(), QRect(8, 52, 75, 25));
    QCOMPARE(d.BtnOverwrite->text(), QString("置換(&O)"));
    QCOMPARE(d.BtnOverwrite->geometry(), QRect(89, 52, 75, 25));
    QCOMPARE(d.BtnCancel->text(), QString("中止(&C)"));
    QCOMPARE(d.BtnCancel->geometry(), QRect(173, 52, 75, 25));
    // Enter therefore cancels, which cancelEndsThePreview relies on.
    QVERIFY(d.BtnCancel->isDefault());
    QVERIFY(d.PictScale->Bounded());
    QCOMPARE(d.PictScale->minimum(), 1);
    QCOMPARE(d.PictScale->maximum(), 300);
    // Width and height accept values out of range; this is what lets the tests below type 2000, 0
    // and -5.
    QVERIFY(!d.PictWidth->Bounded());
    QVERIFY(!d.PictHeight->Bounded());
  };
  Run([&](TSizeChange& d) {
    check(d);
    d.reject();
  });
  QCOMPARE(c->Image1->size(), QSize(640, 480));
  QCOMPARE(prompter->unexpected, 0);
}

// Each row types one text into one field and gives the values that all three fields must show
// afterwards.
void SizeChangeTest::linkedFields_data() {
  QTest::addColumn<QSize>("image");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("scale");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  // Half of 641 is 320.5 and is truncated to 320.
  QTest::newRow("scale 50 on 641 x 480") << QSize(641, 480) << "scale"
                                         << "50" << 50 << 320 << 240;
  // 100 x 0.57 is just below 57 in double precision, and the result is truncated.
  QTest::newRow("scale 57 on width 100") << QSize(100, 30) << "scale"
                                         << "57" << 57 << 56 << 17;
  QTest::newRow("width 1280 on 640 x 480") << QSize(640, 480) << "width"
                                           << "1280" << 200 << 1280 << 960;
  // 2000 / 640 is 312.5 %, shown as 300. The height follows the true ratio, 480 x 3.125 = 1500,
  // and not the clamped scale, which would give 1440.
  QTest::newRow("width 2000: scale clamped") << QSize(640, 480) << "width"
                                             << "2000" << 300 << 2000 << 1500;
  QTest::newRow("height 240") << QSize(640, 480) << "height"
                              << "240" << 50 << 320 << 240;
  // 1 / 480 is about 0.2 %, raised to 1 in the scale field. The width again uses the true ratio:
  // 640 / 480 = 1.33, truncated to 1.
  QTest::newRow("height 1: scale clamped to 1") << QSize(640, 480) << "height"
                                                << "1" << 1 << 1 << 1;
  // One percent of 640 x 480 is 6.4 x 4.8, truncated to 6 x 4.
  QTest::newRow("cleared scale reads as 1 %") << QSize(640, 480) << "scale"
                                              << "" << 1 << 6 << 4;
  // The height becomes 0 with the width, although the scale shows 1 %, which alone would give 4.
  QTest::newRow("cleared width reads as 0") << QSize(640, 480) << "width"
                                            << "" << 1 << 0 << 0;
}

void SizeChangeTest::linkedFields() {
  QFETCH(QSize, image);
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(int, scale);
  QFETCH(int, width);
  QFETCH(int, height);
  prompter = std::make_unique<ScriptedPrompter>();
  const quorv::TBitmap src = Pattern(image.width(), image.height());
  TChildForm* c = frame->Open(src);
  // Starts as an invalid size, so if a check in the callback fails before it is set, the
  // comparison after Run() fails too.
  QSize preview;
  Run([&](TSizeChange& d) {
    TSpinEdit* box = field == "scale" ? d.PictScale : field == "width" ? d.PictWidth : d.PictHeight;
    TypeInto(box, typed);
    QCOMPARE(d.PictScale->Value(), scale);
    QCOMPARE(d.PictWidth->Value(), width);
    QCOMPARE(d.PictHeight->Value(), height);
    // Has to be read before reject(), which puts the window back to the image's own size.
    preview = c->Image1->size();
    d.reject();
  });
  // The window showed the unchanged picture at the proposed size meanwhile.
  QCOMPARE(preview, QSize(width, height));
  QCOMPARE(c->Image1->size(), image);
  QCOMPARE(c->Image1->Bitmap(), src);
}

void SizeChangeTest::replace() {
  prompter = std::make_unique<ScriptedPrompter>();
  // An 8-bit picture comes back 24-bit.
  quorv::TBitmap src(41, 30, quorv::TPixelFormat::pf8bit);
  // The palette needs all 256 entries because the pixel values below are taken modulo 256: the
  // last pixel is 40 x 13 + 29 x 7 = 723, which gives index 211.
  for (int i = 0; i < 256; ++i)
    src.Palette().push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 41; ++x) src.SetValue(x, y, uint32_t((x * 13 + y * 7) % 256));
  TChildForm* c = frame->Open(src);
  // Cleared first, so that the flag found set later comes from the replacement and not from
  // opening the image.
  c->Modified = false;
  const int result = Run([](TSizeChange& d) {
    TypeInto(d.PictScale, "50");
    QTest::mouseClick(d.BtnOverwrite, Qt::LeftButton);
  });
  QCOMPARE(result, TSizeChange::mrOk);
  // 50 % of 41 x 30 is 20.5 x 15, truncated to 20 x 15.
  quorv::TBitmap expected(20, 15);
  // Resample works on a copy, so src stays untouched as the reference for undo.
  quorv::TBitmap source = src;
  quorv::Resample(source, expected, quorv::Lanczos3Filter, quorv::kLanczos3Support);
  QCOMPARE(c->Image1->Bitmap(), expected);
  QCOMPARE(c->Image1->Bitmap().PixelFormat(), quorv::TPixelFormat::pf24bit);
  QCOMPARE(c->Image1->size(), QSize(20, 15));
  QVERIFY(c->Modified);
  QVERIFY(FindAction(*frame->form, "MenuUndo")->isEnabled());
  // One undo brings back the pixels, the 8-bit format with its palette, and the shown size.
  FindAction(*frame->form, "MenuUndo")->trigger();
  QCOMPARE(c->Image1->Bitmap(), src);
  QCOMPARE(c->Image1->size(), QSize(41, 30));
  QCOMPARE(frame->form->Children().size(), 1);
}

void SizeChangeTest::copyIntoNewWindow() {
  prompter = std::make_unique<ScriptedPrompter>();
  const quorv::TBitmap src = Pattern(64, 48);
  TChildForm* c = frame->Open(src);
  c->Modified = false;
  const int result = Run([](TSizeChange& d) {
    // 96 / 64 is 1.5, so the linked height becomes 72.
    TypeInto(d.PictWidth, "96");
    QTest::mouseClick(d.BtnCopyNew, Qt::LeftButton);
  });
  // The result tells the two actions apart: mrYes for a copy, mrOk for a replacement.
  QCOMPARE(result, TSizeChange::mrYes);
  QCOMPARE(frame->form->Children().size(), 2);
  TChildForm* copy = frame->form->ActiveChild();
  QCOMPARE(copy->windowTitle(), QString("新規2"));
  QCOMPARE(copy->Image1->size(), QSize(96, 72));
  QCOMPARE(copy->Image1->Bitmap().Width(), 96);
  QCOMPARE(copy->Image1->Bitmap().Height(), 72);
  // The target is as it was, shown at its own size.
  QCOMPARE(c->Image1->Bitmap(), src);
  QCOMPARE(c->Image1->size(), QSize(64, 48));
  // The copy must leave no undo step and no modified mark on the window it was taken from.
  QVERIFY(!c->CanUndo());
  QVERIFY(!c->Modified);
}

void SizeChangeTest::cancelEndsThePreview_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("中止 clicked") << "click";
  QTest::newRow("Enter") << "enter";
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close box") << "close";
}

// Every way out has to end in the same state, as the preview changed the target window while the
// dialog was open.
void SizeChangeTest::cancelEndsThePreview() {
  QFETCH(QString, how);
  prompter = std::make_unique<ScriptedPrompter>();
  const quorv::TBitmap src = Pattern(50, 40);
  TChildForm* c = frame->Open(src);
  Run([&](TSizeChange& d) {
    // Doubles the preview to 100 x 80, so the size check at the end proves that it was taken back.
    TypeInto(d.PictScale, "200");
    if (how == "click")
      QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
    else if (how == "enter")
      QTest::keyClick(d.PictScale, Qt::Key_Return);
    else if (how == "escape")
      QTest::keyClick(&d, Qt::Key_Escape);
    else
      d.close();
  });
  QCOMPARE(c->Image1->size(), QSize(50, 40));
  QCOMPARE(c->Image1->Bitmap(), src);
  QVERIFY(!c->CanUndo());
  QCOMPARE(frame->form->Children().size(), 1);
}

void SizeChangeTest::targetBelowOnePixelFails_data() {
  QTest::addColumn<QString>("typedWidth");
  QTest::addColumn<bool>("copy");
  QTest::newRow("width 0, replace") << "0" << false;
  QTest::newRow("width 0, copy") << "0" << true;
  // Possible because the width field has no lower bound; the size is refused only when a button is
  // pressed.
  QTest::newRow("negative width, replace") << "-5" << false;
}

void SizeChangeTest::targetBelowOnePixelFails() {
  QFETCH(QString, typedWidth);
  QFETCH(bool, copy);
  prompter = std::make_unique<ScriptedPrompter>();
  // Exactly one message is expected. Its answer is queued before the dialog opens, since the
  // message appears while the button click is handled.
  prompter->messageAnswers.push_back(QMessageBox::Ok);
  const quorv::TBitmap src = Pattern(50, 40);
  TChildForm* c = frame->Open(src);
  c->Modified = false;
  const int result = Run([&](TSizeChange& d) {
    TypeInto(d.PictWidth, typedWidth);
    QTest::mouseClick(copy ? d.BtnCopyNew : d.BtnOverwrite, Qt::LeftButton);
  });
  // Only the closing is fixed here, not which result a failed resize gives.
  QVERIFY(result != -1);  // the dialog closed
  QCOMPARE(prompter->messages.size(), 1);
  QCOMPARE(prompter->messages[0].icon, QMessageBox::Critical);
  QVERIFY(!prompter->messages[0].text.isEmpty());
  QCOMPARE(c->Image1->Bitmap(), src);
  QCOMPARE(c->Image1->size(), QSize(50, 40));
  // The failure must come before anything is stored: no undo step, no modified mark and no new
  // window.
  QVERIFY(!c->CanUndo());
  QVERIFY(!c->Modified);
  QCOMPARE(frame->form->Children().size(), 1);
}

QTEST_MAIN(SizeChangeTest)
#include "SizeChangeTest.moc"
