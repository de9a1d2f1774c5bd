// What happens after a capture: the options in the settings dialog, the copy to the
// clipboard (offscreen: this process's clipboard) and the automatic save under the
// file-name pattern, its free names and its failures.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "core/imagefiles/ImageFiles.h"
#include "features/capture/CaptureCommands.h"
#include "features/settingsdialog/PropUnit.h"
#include "shell/MainUnit.h"
#include "ui/controls/EllipsEd.h"
#include "ui/imagewindow/ChildUnit.h"

using quorv::test::FakeWindow;

namespace {

constexpr quorv::WindowId kWindow = 7;
const quorv::TRect kWindowRect{5, 6, 25, 20};

// The first pixel where the colours differ, or an empty string.
QString Difference(const quorv::TBitmap& a, const quorv::TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.ColorAt(x, y) != b.ColorAt(x, y)) return QString("pixel %1,%2").arg(x).arg(y);
  return {};
}

// The part of the fake screen the window covers.
quorv::TBitmap ScreenPart(const quorv::TBitmap& screen, const quorv::TRect& r) {
  quorv::TBitmap part(r.Width(), r.Height(), quorv::TPixelFormat::pf24bit);
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) part.SetValue(x, y, screen.ColorAt(r.left + x, r.top + y));
  return part;
}

quorv::TBitmap FromImage(const QImage& image) {
  quorv::TBitmap b(image.width(), image.height(), quorv::TPixelFormat::pf24bit);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      b.SetValue(x, y, quorv::MakeColor(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))));
    }
  return b;
}

}  // namespace

class AfterCaptureTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    frame = std::make_unique<testimg::Frame>();
    form = frame->form.get();
    frame->desktop.Add(FakeWindow(kWindow, kWindowRect).Frame(kWindowRect));
    prompter = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    QCOMPARE(prompter->unexpected, 0);
    prompter.reset();
    frame.reset();
  }

  void dialogShowsAndTakesTheOptions();
  void offByDefault();
  void copyPutsThePictureOnTheClipboard();
  void saveWritesThePatternsNameAndNeverOverwrites();
  void failedSaveKeepsTheWindowAndSaysWhy();

 private:
  // Sets the options through the settings dialog and "&OK".
  void SetOptions(bool copy, bool save, const QString& folder, const QString& pattern) {
    prompter->modalAnswers.push_back([=](QDialog& dialog) {
      auto& d = dynamic_cast<TProperties&>(dialog);
      d.CopyAfterCapture->setChecked(copy);
      d.SaveAfterCapture->setChecked(save);
      d.AutoSaveFolder->setText(folder);
      d.AutoSavePattern->setText(pattern);
      return int(QDialog::Accepted);
    });
    FindAction(*form, "MenuProperty")->trigger();
    QVERIFY(prompter->modalAnswers.empty());
  }
  TChildForm* CaptureTheWindow() {
    form->CaptureCommands().CaptureWindow(kWindow);
    return form->ActiveChild();
  }
  quorv::TBitmap Expected() const { return ScreenPart(frame->desktop.screen, kWindowRect); }

  std::unique_ptr<testimg::Frame> frame;
  TMainForm* form = nullptr;
  std::unique_ptr<ScriptedPrompter> prompter;
};

void AfterCaptureTest::dialogShowsAndTakesTheOptions() {
  QTemporaryDir dir;
  SetOptions(true, true, dir.path(), "a%3#.jpg");
  prompter->modalAnswers.push_back([&](QDialog& dialog) {
    auto& d = dynamic_cast<TProperties&>(dialog);
    [&] {
      QCOMPARE(d.CopyAfterCapture->text(), QString("キャプチャ後にクリップボードへコピー"));
      QCOMPARE(d.SaveAfterCapture->text(), QString("キャプチャ後に自動保存"));
      QVERIFY(d.CopyAfterCapture->isChecked());
      QVERIFY(d.SaveAfterCapture->isChecked());
      QCOMPARE(d.AutoSaveFolder->text(), dir.path());
      QCOMPARE(d.AutoSavePattern->text(), QString("a%3#.jpg"));
      QVERIFY(d.AutoSavePattern->isEnabled());
      // The folder and the name follow the switch of the automatic save.
      d.SaveAfterCapture->setChecked(false);
      QVERIFY(!d.AutoSaveFolder->isEnabled());
      QVERIFY(!d.AutoSavePattern->isEnabled());
      // Everything lies inside the dialog, the buttons below the panel.
      QVERIFY(d.AutoSavePattern->geometry().bottom() < d.Panel1->height());
      QVERIFY(d.Panel1->geometry().bottom() < d.Button2->geometry().top());
      QVERIFY(d.Button2->geometry().bottom() < d.height());
    }();
    return int(QDialog::Rejected);  // cancel keeps what the frame has
  });
  FindAction(*form, "MenuProperty")->trigger();
  TChildForm* child = CaptureTheWindow();
  QVERIFY(QFileInfo::exists(dir.filePath("a001.jpg")));
  QCOMPARE(child->windowTitle(), QString("a001.jpg"));
}

void AfterCaptureTest::offByDefault() {
  QTemporaryDir dir;
  QApplication::clipboard()->setText("before");
  prompter->modalAnswers.push_back([&](QDialog& dialog) {
    auto& d = dynamic_cast<TProperties&>(dialog);
    [&] {
      QVERIFY(!d.CopyAfterCapture->isChecked());
      QVERIFY(!d.SaveAfterCapture->isChecked());
      QVERIFY(!d.AutoSaveFolder->isEnabled());
      QCOMPARE(d.AutoSavePattern->text(), QString("%Y%m%d_%H%M%S.png"));
    }();
    return int(QDialog::Rejected);
  });
  FindAction(*form, "MenuProperty")->trigger();
  TChildForm* child = CaptureTheWindow();
  QCOMPARE(child->windowTitle(), QString("新規1"));
  QVERIFY(child->Modified);
  QCOMPARE(QApplication::clipboard()->text(), QString("before"));
}

void AfterCaptureTest::copyPutsThePictureOnTheClipboard() {
  SetOptions(true, false, "", "%Y.png");
  QApplication::clipboard()->setText("before");
  TChildForm* child = CaptureTheWindow();
  QCOMPARE(Difference(FromImage(QApplication::clipboard()->image()), Expected()), QString());
  QCOMPARE(child->windowTitle(), QString("新規1"));
  // Paste follows the new clipboard at once, as after the copy command.
  QVERIFY(FindAction(*form, "MenuPaste")->isEnabled());
}

void AfterCaptureTest::saveWritesThePatternsNameAndNeverOverwrites() {
  QTemporaryDir dir;
  SetOptions(false, true, dir.path(), "%Y%m%d_shot.png");
  const QString day = QDate::currentDate().toString("yyyyMMdd");
  // Someone else's file under the second name is kept.
  QFile other(dir.filePath(day + "_shot_2.png"));
  QVERIFY(other.open(QIODevice::WriteOnly));
  other.write("not ours");
  other.close();

  const QStringList expected = {day + "_shot.png", day + "_shot_3.png"};
  for (const QString& name : expected) {
    TChildForm* child = CaptureTheWindow();
    QCOMPARE(child->windowTitle(), name);
    QCOMPARE(child->FileName, dir.filePath(name));
    QVERIFY(!child->Modified);
    const quorv::TBitmap saved = quorv::LoadImageFile(dir.filePath(name).toStdString());
    QCOMPARE(Difference(saved, Expected()), QString());
  }
  QVERIFY(other.open(QIODevice::ReadOnly));
  QCOMPARE(other.readAll(), QByteArray("not ours"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
  QVERIFY(prompter->messages.isEmpty());
  // Titled now: "上書き保存(&S)" is offered for it.
  QVERIFY(FindAction(*form, "MenuSave")->isEnabled());
}

// Through the desktop capture command: the frame comes back, the window stays untitled
// and unsaved, and the message says which file and why.
void AfterCaptureTest::failedSaveKeepsTheWindowAndSaysWhy() {
  QTemporaryDir dir;
  const QString missing = dir.filePath("gone");
  SetOptions(true, true, missing, "%Y.png");
  prompter->messageAnswers.push_back(QMessageBox::Ok);
  FindAction(*form, "MenuCaptDesktop")->trigger();
  QCOMPARE(form->Children().size(), 1);
  TChildForm* child = form->Children().first();
  QCOMPARE(child->windowTitle(), QString("新規1"));
  QVERIFY(child->Modified);
  QVERIFY(child->FileName.isEmpty());
  QCOMPARE(prompter->messages.size(), 1);
  const QString text = prompter->messages[0].text;
  QVERIFY2(text.startsWith("画像ファイル \"" + missing + "/"), qPrintable(text));
  QVERIFY2(text.contains("を保存できません: フォルダー \"" + missing +
                         "\" を開けません (見つかりません)"),
           qPrintable(text));
  QCOMPARE(prompter->messages[0].icon, QMessageBox::Critical);
  QVERIFY(!form->isMinimized());
  // The copy asked for before the save was still made.
  QCOMPARE(Difference(FromImage(QApplication::clipboard()->image()),
                      ScreenPart(frame->desktop.screen, frame->desktop.desktopRect)),
           QString());
}

QTEST_MAIN(AfterCaptureTest)
#include "AfterCaptureTest.moc"
