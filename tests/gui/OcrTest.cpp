// Text recognition in the program, with the real engine: the commands' place, the text of
// a picture and of a dragged region in the result dialog, the picture left alone, the
// copy at once, and a reading stopped by 「中止」, by closing its window or the program.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "core/bitmap/Canvas.h"
#include "core/imagefiles/ImageFiles.h"
#include "features/ocr/OcrCommands.h"
#include "features/ocr/OcrProgress.h"
#include "features/ocr/OcrTextForm.h"
#include "features/settingsdialog/PropUnit.h"

using namespace testimg;

namespace {

// Two lines of text, 24 px high, on white; the second begins at y 80.
const QString kPicture = QUORV_FIXTURES "/ocr-program/two-lines.png";
const QString kFirstLine = "画像の文字を読む";
const QString kSecondLine = "Quorvane Lite 2026";
constexpr int kSecondLineTop = 80;
constexpr int kReadingWait = 60000;  // ms; an ended reading shows long before

quorv::TBitmap TwoLines() { return quorv::LoadImageFile(kPicture.toStdString()); }

// The two lines again and again: a picture that takes a while to read.
quorv::TBitmap ManyLines() {
  const quorv::TBitmap tile = TwoLines();
  quorv::TBitmap big(tile.Width() * 8, tile.Height() * 30, quorv::TPixelFormat::pf24bit);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 8; ++x)
      quorv::BitBlt(big, x * tile.Width(), y * tile.Height(), tile.Width(), tile.Height(), tile, 0,
                    0);
  return big;
}

QString Captions(const QMenu* menu) {
  QStringList list;
  for (const QAction* a : menu->actions()) list << (a->isSeparator() ? "-" : a->text());
  return list.join(" | ");
}

bool HasJapanese(const QString& text) {
  return text.contains(QRegularExpression("[\\p{Han}\\p{Hiragana}\\p{Katakana}]"));
}

}  // namespace

class OcrTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
    prompter = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    frame.reset();
    QCOMPARE(prompter->unexpected, 0);
    prompter.reset();
    config.reset();
  }

  void commandsFollowTheThreeLevels();
  void optionsForTheEngine();
  void wholePictureWithItsMarkupEndsInTheDialog();
  void regionReadsOnlyTheDraggedPart();
  void copyAtOnceAndTheCopyButton();
  void cancelStopsTheReading();
  void closingTheWindowStopsTheReading();
  void closingTheProgramStopsTheReading();
  void missingLanguageSaysSoInJapanese();

 private:
  void WriteIni(const QString& text) {
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString path = config->path() + "/" + exe + "/" + exe + ".ini";
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  // Runs the command on the window and waits for the result dialog; its text, then the
  // dialog is closed with 「閉じる」.
  QString ReadWith(TChildForm* child, const char* item) {
    QString text;
    prompter->modalAnswers.push_back([&](QDialog& dialog) {
      auto& form = dynamic_cast<TOcrTextForm&>(dialog);
      text = form.Memo1->toPlainText();
      form.BtnClose->click();
      return dialog.result();
    });
    frame->form->MdiArea->setActiveSubWindow(child);
    Action(*frame->form, item)->trigger();
    [&] {
      QTRY_VERIFY_WITH_TIMEOUT(prompter->modalAnswers.empty() || !prompter->messages.isEmpty(),
                               kReadingWait);
      QVERIFY2(prompter->messages.isEmpty(), qPrintable(prompter->messages.value(0).text));
    }();
    return text;
  }
  // Starts reading a big picture and waits until the progress window shows.
  TChildForm* StartLongReading() {
    TChildForm* child = frame->Open(ManyLines());
    Action(*frame->form, "MenuOCRRead")->trigger();
    TOcrProgress* progress = TOcrProgress::Of(*child);
    [&] {
      QVERIFY(progress);
      QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);
      QCOMPARE(progress->windowTitle(), QString("文字認識"));
      QCOMPARE(progress->BtnCancel->text(), QString("中止"));
    }();
    return child;
  }
  // Nothing of a stopped reading arrives: no dialog, no message.
  void VerifyNothingArrives() {
    QTest::qWait(1500);
    QVERIFY(prompter->messages.isEmpty());
    QCOMPARE(prompter->unexpected, 0);
  }

  std::unique_ptr<QTemporaryDir> config;
  std::unique_ptr<ScriptedPrompter> prompter;
  std::unique_ptr<Frame> frame;
};

void OcrTest::commandsFollowTheThreeLevels() {
  frame = std::make_unique<Frame>();
  const QString expected =
      "濃いめ(&D) | 中間(&M) | 薄め(&L) | - | 文字認識(&R) | 範囲を文字認識(&A)";
  QCOMPARE(Captions(FindMenu(*frame->form, "MenuOCR")), expected);
  QCOMPARE(Captions(FindMenu(*frame->form, "OCR1")), expected);
  // The drop-down's items run the same commands as the menu's.
  for (const char* item : {"SMenuOCRRead", "SMenuOCRRegion"})
    QVERIFY2(FindMenu(*frame->form, "OCR1")->actions().contains(FindAction(*frame->form, item)),
             item);
}

void OcrTest::optionsForTheEngine() {
  const quorv::TOcrSettings settings{"jpn_vert+eng", quorv::TOcrSettings::Vertical, false};
  struct Case {
    std::optional<quorv::TRect> region, expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {quorv::TRect{10, 20, 50, 60}, quorv::TRect{10, 20, 50, 60}},
      // Dragged past the edges: the part on the picture.
      {quorv::TRect{-5, 90, 120, 300}, quorv::TRect{0, 90, 100, 200}},
      // Wholly outside: nothing, which the engine refuses.
      {quorv::TRect{150, 20, 180, 60}, quorv::TRect{}},
  };
  for (const Case& c : cases) {
    const quorv::TOcrOptions o = quorv::OcrOptionsFor(settings, 100, 200, c.region);
    QCOMPARE(o.languages, std::string("jpn_vert+eng"));
    QCOMPARE(o.direction, quorv::TOcrDirection::Vertical);
    QCOMPARE(o.region, c.expected);
  }
  QCOMPARE(quorv::OcrOptionsFor({}, 1, 1, {}).direction, quorv::TOcrDirection::Auto);
  QCOMPARE(quorv::OcrOptionsFor({"eng", quorv::TOcrSettings::Horizontal, true}, 1, 1, {}).direction,
           quorv::TOcrDirection::Horizontal);
}

// The picture read has its markup drawn in: a white box over the first line hides it.
// The window's picture, markup and history stay as they were.
void OcrTest::wholePictureWithItsMarkupEndsInTheDialog() {
  frame = std::make_unique<Frame>();
  TChildForm* child = frame->Open(TwoLines());
  QCOMPARE(ReadWith(child, "MenuOCRRead"), kFirstLine + "\n" + kSecondLine);

  quorv::TMarkupObject box;
  box.kind = quorv::TMarkupKind::Fill;
  box.points = {{0, 0}, {360, kSecondLineTop - 10}};
  box.style.color = 0xFFFFFF;
  child->Markup.SetObjects({box});
  const quorv::TBitmap before = child->Image1->Bitmap();
  QCOMPARE(ReadWith(child, "SMenuOCRRead"), kSecondLine);
  QVERIFY(child->Image1->Bitmap() == before);
  QCOMPARE(child->Markup.Objects().size(), size_t(1));
  QVERIFY(!child->CanUndo());
  QVERIFY(!child->CanRedo());
}

void OcrTest::regionReadsOnlyTheDraggedPart() {
  frame = std::make_unique<Frame>();
  TChildForm* child = frame->Open(TwoLines());
  QString text;
  prompter->modalAnswers.push_back([&](QDialog& dialog) {
    text = dynamic_cast<TOcrTextForm&>(dialog).Memo1->toPlainText();
    return int(QDialog::Accepted);
  });
  Action(*frame->form, "MenuOCRRegion")->trigger();
  QVERIFY(child->Cutting);
  QVERIFY(!TOcrProgress::Of(*child));               // nothing is read before the drag
  Drag(child, {300, kSecondLineTop - 15}, {5, 5});  // around the first line, either way
  QTRY_VERIFY_WITH_TIMEOUT(prompter->modalAnswers.empty() || !prompter->messages.isEmpty(),
                           kReadingWait);
  QVERIFY(prompter->messages.isEmpty());
  QCOMPARE(text, kFirstLine);
  QVERIFY(!child->CanUndo());
  // The mode ends with the drag: a second drag reads nothing.
  QVERIFY(!child->Cutting);
  Drag(child, {5, kSecondLineTop - 10}, {300, 125});
  QVERIFY(!TOcrProgress::Of(*child));
}

// The setting, chosen in the settings dialog, puts the text on the clipboard as soon as it
// is read; 「コピー」 puts the field's text there, as edited.
void OcrTest::copyAtOnceAndTheCopyButton() {
  frame = std::make_unique<Frame>();
  prompter->modalAnswers.push_back([](QDialog& dialog) {
    auto& d = dynamic_cast<TProperties&>(dialog);
    if (d.OcrCopyText->isChecked()) return int(QDialog::Rejected);  // off by default
    d.OcrCopyText->setChecked(true);
    d.Button2->click();
    return d.result();
  });
  Action(*frame->form, "MenuProperty")->trigger();
  QVERIFY(prompter->modalAnswers.empty());

  TChildForm* child = frame->Open(TwoLines());
  QApplication::clipboard()->setText("before");
  QString atDialog;
  prompter->modalAnswers.push_back([&](QDialog& dialog) {
    auto& form = dynamic_cast<TOcrTextForm&>(dialog);
    atDialog = QApplication::clipboard()->text();
    form.Memo1->setPlainText("edited");
    form.BtnCopy->click();
    return int(QDialog::Accepted);
  });
  Action(*frame->form, "MenuOCRRead")->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(prompter->modalAnswers.empty() || !prompter->messages.isEmpty(),
                           kReadingWait);
  QVERIFY(prompter->messages.isEmpty());
  QCOMPARE(atDialog, kFirstLine + "\n" + kSecondLine);
  QCOMPARE(QApplication::clipboard()->text(), QString("edited"));

  // Off, the clipboard stays as it was until 「コピー」.
  prompter->modalAnswers.push_back([](QDialog& dialog) {
    dynamic_cast<TProperties&>(dialog).OcrCopyText->setChecked(false);
    dynamic_cast<TProperties&>(dialog).Button2->click();
    return dialog.result();
  });
  Action(*frame->form, "MenuProperty")->trigger();
  QApplication::clipboard()->setText("before");
  QCOMPARE(ReadWith(child, "MenuOCRRead"), kFirstLine + "\n" + kSecondLine);
  QCOMPARE(QApplication::clipboard()->text(), QString("before"));
}

void OcrTest::cancelStopsTheReading() {
  frame = std::make_unique<Frame>();
  TChildForm* child = StartLongReading();
  TOcrProgress::Of(*child)->BtnCancel->click();
  QVERIFY(!TOcrProgress::Of(*child)->isVisible());
  // The reading ends soon after, without a result.
  QTRY_VERIFY_WITH_TIMEOUT(!TOcrProgress::Of(*child), 10000);
  VerifyNothingArrives();
  // The next reading goes on as usual.
  QCOMPARE(ReadWith(frame->Open(TwoLines()), "MenuOCRRead"), kFirstLine + "\n" + kSecondLine);
}

void OcrTest::closingTheWindowStopsTheReading() {
  frame = std::make_unique<Frame>();
  TChildForm* child = StartLongReading();
  QPointer<TChildForm> window = child;
  child->Modified = false;
  QVERIFY(child->close());
  // Stopped with the close, before the window goes.
  QVERIFY(window);
  QVERIFY(!TOcrProgress::Of(*child));
  QTRY_VERIFY(!window);
  VerifyNothingArrives();
}

void OcrTest::closingTheProgramStopsTheReading() {
  frame = std::make_unique<Frame>();
  StartLongReading();
  StartLongReading();  // two windows, each with its reading
  QCOMPARE(frame->form->findChildren<TOcrProgress*>().size(), qsizetype(2));
  frame.reset();
  VerifyNothingArrives();
}

void OcrTest::missingLanguageSaysSoInJapanese() {
  WriteIni("[Option]\nOcrLanguages=xyz\n");
  frame = std::make_unique<Frame>();
  TChildForm* child = frame->Open(TwoLines());
  prompter->messageAnswers.push_back(QMessageBox::Ok);
  Action(*frame->form, "MenuOCRRead")->trigger();
  QTRY_COMPARE_WITH_TIMEOUT(prompter->messages.size(), qsizetype(1), kReadingWait);
  const auto& message = prompter->messages.front();
  QVERIFY2(HasJapanese(message.text) && message.text.contains("xyz"), qPrintable(message.text));
  QCOMPARE(message.icon, QMessageBox::Warning);
  QVERIFY(prompter->modalAnswers.empty());
  QVERIFY(!TOcrProgress::Of(*child));
}

QTEST_MAIN(OcrTest)
#include "OcrTest.moc"
