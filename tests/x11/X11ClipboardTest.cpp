// The clipboard commands against the real X clipboard, with xclip as the other
// program: what it reads after our copies, and what we paste from it.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

// The program's headers come before Xlib's macros.
#include "core/imagefiles/ImageFiles.h"
#include "features/filecommands/Clipboard.h"
#include "features/settingsdialog/PropUnit.h"
#include "gui/GuiTestSupport.h"
#include "shell/MainUnit.h"
#include "ui/controls/EllipsEd.h"
#include "ui/imagewindow/ChildUnit.h"
// clang-format off
#include "X11Fixture.h"
// clang-format on

namespace quorv::test {
namespace {

QByteArray ReadAll(const QString& fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<uint8_t> Bytes(const QByteArray& a) { return {a.begin(), a.end()}; }

// An 8-bit picture with a palette of 256 distinct colours.
TBitmap PalettePicture(int width, int height) {
  TBitmap b(width, height, TPixelFormat::pf8bit);
  for (int i = 0; i < 256; ++i)
    b.Palette().push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 5), 0});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetValue(x, y, uint32_t((x * 7 + y * 13) % 256));
  return b;
}

// The frame on the real display, as the program runs it.
class X11Clipboard : public X11Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void TearDown() override { EXPECT_EQ(prompts.unexpected, 0); }

  // xclip on the CLIPBOARD selection; returns what it wrote to its standard output.
  // Our side of the transfer is served while we wait.
  static QByteArray XclipOut(const QString& target, int* exitCode = nullptr) {
    QProcess p;
    p.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    EXPECT_TRUE(WaitFor([&] { return p.state() == QProcess::NotRunning; }));
    if (exitCode)
      *exitCode = p.exitCode();
    else
      EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
  }
  static QStringList Targets() {
    QStringList list = QString::fromLatin1(XclipOut("TARGETS")).split('\n', Qt::SkipEmptyParts);
    list.sort();
    return list;
  }
  // xclip takes the CLIPBOARD selection with the file's bytes under the target and
  // keeps serving it from the background.
  void XclipIn(const QString& target, const QString& fileName) {
    ASSERT_EQ(RunProgram("xclip", {"-selection", "clipboard", "-t", target.toStdString(), "-i",
                                   fileName.toStdString()}),
              0);
  }
  void OfferPng(const TBitmap& picture) {
    const QString file = dir.filePath("offered.png");
    SaveImageFile(picture, file.toStdString());
    XclipIn("image/png", file);
    ASSERT_TRUE(WaitFor([] { return ClipboardHasBitmap(); }));
  }
  void OfferText(const QString& text) {
    const QString file = dir.filePath("offered.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    XclipIn("UTF8_STRING", file);
    ASSERT_TRUE(WaitFor([&] { return QApplication::clipboard()->text() == text; }));
  }
  QStringList Titles() const {
    QStringList list;
    for (TChildForm* c : form.Children()) list << c->windowTitle();
    return list;
  }

  QTemporaryDir dir;
  ScriptedPrompter prompts;
  TMainForm form{desk};
};

struct CopyAsCase {
  const char* action;
  const char* target;
  const char* type;  // the desktop's standard name for the same bytes
  const char* file;
};

void PrintTo(const CopyAsCase& c, std::ostream* os) { *os << c.target; }

class X11ClipboardCopyAs : public X11Clipboard, public testing::WithParamInterface<CopyAsCase> {};

// The other program finds exactly the registered target and the standard type
// (besides what the selection protocol itself answers), and under both the file
// Save writes.
TEST_P(X11ClipboardCopyAs, OffersExactlyTheSavedFileUnderItsNameAndType) {
  const TBitmap picture = Pattern(61, 47, 3);
  form.NewChildForm(picture);
  form.findChild<QAction*>(GetParam().action)->trigger();

  QStringList expected = {GetParam().target, GetParam().type, "MULTIPLE",
                          "SAVE_TARGETS",    "TARGETS",       "TIMESTAMP"};
  expected.sort();
  EXPECT_EQ(Targets(), expected);
  const QString saved = dir.filePath(GetParam().file);
  SaveImageFile(picture, saved.toStdString());
  for (const char* target : {GetParam().target, GetParam().type}) {
    const QByteArray offered = XclipOut(target);
    EXPECT_FALSE(offered.isEmpty()) << target;
    EXPECT_TRUE(offered == ReadAll(saved))
        << target << ": " << offered.size() << " bytes offered, file has " << ReadAll(saved).size();
  }
}

INSTANTIATE_TEST_SUITE_P(X11, X11ClipboardCopyAs,
                         testing::Values(CopyAsCase{"MenuJPG", "JFIF", "image/jpeg", "saved.jpg"},
                                         CopyAsCase{"MenuPNG", "PNG", "image/png", "saved.png"},
                                         CopyAsCase{"MenuGIF", "GIF", "image/gif", "saved.gif"}),
                         [](const testing::TestParamInfo<CopyAsCase>& i) {
                           return std::string(i.param.target);
                         });

class X11ClipboardCopy : public X11Clipboard, public testing::WithParamInterface<bool> {};

// Another program reads the copied picture as a PNG with the image's colours.
TEST_P(X11ClipboardCopy, OtherProgramsReadThePictureAsPng) {
  const TBitmap picture = GetParam() ? PalettePicture(53, 29) : Pattern(53, 29, 5);
  form.NewChildForm(picture);
  FindAction(form, "MenuCopy")->trigger();
  EXPECT_TRUE(FindAction(form, "MenuPaste")->isEnabled());
  EXPECT_TRUE(Targets().contains("image/png"));
  const TBitmap read = DecodeImage(Bytes(XclipOut("image/png")), TImageFormat::Png);
  EXPECT_TRUE(SamePixels(read, picture));
}

INSTANTIATE_TEST_SUITE_P(X11, X11ClipboardCopy, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "Palette" : "DeviceColours";
                         });

TEST_F(X11Clipboard, PastesAnImageFromAnotherProgram) {
  const TBitmap picture = Pattern(37, 23, 7);
  OfferPng(picture);
  form.E1Click();
  ASSERT_TRUE(FindAction(form, "MenuPaste")->isEnabled());
  EXPECT_TRUE(FindAction(form, "BtnPaste")->isEnabled());
  FindAction(form, "MenuPaste")->trigger();
  ASSERT_EQ(Titles(), QStringList({"新規1"}));
  EXPECT_TRUE(SamePixels(form.ActiveChild()->Image1->Bitmap(), picture));
}

TEST_F(X11Clipboard, TextFromAnotherProgramDisablesPaste) {
  OfferPng(Pattern(4, 4, 1));
  form.E1Click();
  ASSERT_TRUE(FindAction(form, "MenuPaste")->isEnabled());
  OfferText("nothing to paste");
  form.E1Click();
  EXPECT_FALSE(FindAction(form, "MenuPaste")->isEnabled());
  EXPECT_FALSE(FindAction(form, "BtnPaste")->isEnabled());
}

// Captures and pastes number their windows from one counter.
TEST_F(X11Clipboard, CapturePasteCaptureCountOnOneCounter) {
  FindAction(form, "MenuCaptDesktop")->trigger();
  OfferPng(Pattern(9, 9, 2));
  form.E1Click();
  FindAction(form, "MenuPaste")->trigger();
  FindAction(form, "MenuCaptDesktop")->trigger();
  EXPECT_EQ(Titles(), QStringList({"新規1", "新規2", "新規3"}));
  EXPECT_EQ(form.Children()[0]->Image1->Bitmap().Width(), 1280);
  EXPECT_EQ(form.Children()[1]->Image1->Bitmap().Width(), 9);
}

// With both after-capture options on, a desktop capture reaches another program through
// the clipboard and lands in the folder under the pattern's name, its window titled so.
TEST_F(X11Clipboard, ACaptureIsCopiedAndSavedWhenAsked) {
  prompts.modalAnswers.push_back([&](QDialog& dialog) {
    auto& d = dynamic_cast<TProperties&>(dialog);
    d.CopyAfterCapture->setChecked(true);
    d.SaveAfterCapture->setChecked(true);
    d.AutoSaveFolder->setText(dir.path());
    d.AutoSavePattern->setText("desk-%2#.png");
    return int(QDialog::Accepted);
  });
  FindAction(form, "MenuProperty")->trigger();
  FindAction(form, "MenuCaptDesktop")->trigger();
  ASSERT_EQ(Titles(), QStringList({"desk-01.png"}));
  const TBitmap& captured = form.ActiveChild()->Image1->Bitmap();
  EXPECT_EQ(captured.Width(), 1280);
  EXPECT_TRUE(SamePixels(LoadImageFile(dir.filePath("desk-01.png").toStdString()), captured));
  const TBitmap read = DecodeImage(Bytes(XclipOut("image/png")), TImageFormat::Png);
  EXPECT_TRUE(SamePixels(read, captured));
  FindAction(form, "MenuCaptDesktop")->trigger();
  EXPECT_EQ(Titles(), QStringList({"desk-01.png", "desk-02.png"}));
  EXPECT_TRUE(prompts.messages.isEmpty());
}

// Text recognition with its copy at once: another program reads the text, Japanese
// included, while the result dialog is still open.
TEST_F(X11Clipboard, RecognisedTextIsOnTheClipboardAtOnce) {
  prompts.modalAnswers.push_back([](QDialog& dialog) {
    dynamic_cast<TProperties&>(dialog).OcrCopyText->setChecked(true);
    return int(QDialog::Accepted);
  });
  FindAction(form, "MenuProperty")->trigger();
  form.NewChildForm(LoadImageFile(QUORV_FIXTURES "/ocr-program/two-lines.png"));
  QByteArray read;
  prompts.modalAnswers.push_back([&](QDialog&) {
    read = XclipOut("UTF8_STRING");
    return int(QDialog::Accepted);
  });
  FindAction(form, "MenuOCRRead")->trigger();
  ASSERT_TRUE(WaitFor([&] { return prompts.modalAnswers.empty(); }, 60000));
  EXPECT_EQ(QString::fromUtf8(read), QString("画像の文字を読む\nQuorvane Lite 2026"));
  EXPECT_TRUE(prompts.messages.isEmpty());
}

}  // namespace
}  // namespace quorv::test
