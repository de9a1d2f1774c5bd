// The clipboard commands on the offscreen platform's clipboard (inside this process);
// the real X clipboard with a foreign client is tested in tests/x11.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestSupport.h"
#include "core/capture/FakeDesktop.h"
#include "core/imagefiles/ImageFiles.h"
#include "features/filecommands/Clipboard.h"
#include "features/filecommands/ClipboardCommands.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

using quorv::TPixelFormat;
using quorv::test::FakeDesktop;

// Lets the pixel format travel through QVariant, which addColumn and QFETCH need; the macro has to
// stand outside every namespace.
Q_DECLARE_METATYPE(quorv::TPixelFormat)

namespace {

// A picture in the pixel format whose neighbouring pixels differ; palette formats
// get a palette of distinct colours filled to their size.
quorv::TBitmap Picture(TPixelFormat pf, int w = 11, int h = 7) {
  quorv::TBitmap b(w, h, pf);
  // An indexed format gets the full palette, 16 entries for 4 bits; 0 marks a format that stores
  // colours directly and leaves the palette loop without a round.
  const int colours = quorv::IsIndexed(pf) ? 1 << quorv::BitsPerPixel(pf) : 0;
  for (int i = 0; i < colours; ++i)
    b.Palette().push_back({uint8_t(255 - i * 7), uint8_t(i * 31), uint8_t(i * 3 + 40), 0});
  // For palette formats one step right changes the index by 1 and one step down by 3. Both are
  // odd, so neighbours differ even with two colours, and a shifted or flipped copy can't pass
  // unnoticed.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetValue(x, y,
                 colours ? uint32_t((x + 3 * y) % colours)
                         : quorv::MakeColor(uint8_t(x * 23), uint8_t(y * 37), uint8_t(x ^ y)));
  return b;
}

// ColorAt gives colours rather than palette indexes, so pictures of every format can be compared
// with what the clipboard holds.
QImage ImageOf(const quorv::TBitmap& b) {
  QImage img(b.Width(), b.Height(), QImage::Format_RGB32);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const quorv::TColorValue c = b.ColorAt(x, y);
      img.setPixel(x, y, qRgb(quorv::RedOf(c), quorv::GreenOf(c), quorv::BlueOf(c)));
    }
  return img;
}

// The first pixel where the image and the bitmap differ in colour, or an empty string.
QString Difference(const QImage& img, const quorv::TBitmap& b) {
  // Comes first because the loops below read both pictures up to the bitmap's size.
  if (img.size() != QSize(b.Width(), b.Height()))
    return QString("size %1x%2 vs %3x%4")
        .arg(img.width())
        .arg(img.height())
        .arg(b.Width())
        .arg(b.Height());
  // Its pixels are opaque, so the alpha byte of the other image is set to FF before comparing;
  // only red, green and blue count.
  const QImage want = ImageOf(b);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (want.pixel(x, y) != (img.pixel(x, y) | 0xFF000000u))
        return QString("pixel %1,%2").arg(x).arg(y);
  return {};
}

QClipboard& Clipboard() { return *QApplication::clipboard(); }

// A picture offered by another program: the bytes of a PNG file, which Qt turns into an
// image on request as it does for the X11 clipboard.
class ForeignImageData : public QMimeData {
 public:
  explicit ForeignImageData(QByteArray png) : png_(std::move(png)) {}
  // The second name is Qt's own type for a decoded image, the one imageData() asks for.
  QStringList formats() const override { return {"image/png", "application/x-qt-image"}; }

 protected:
  // Answers one type with the file bytes as they are and the other by decoding them at the time of
  // the request. A picture Qt refuses to decode therefore gives a null image while its PNG bytes
  // can still be had.
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type == "image/png") return png_;
    if (type == "application/x-qt-image") return QImage::fromData(png_);
    return {};
  }

 private:
  QByteArray png_;
};

QByteArray AsBytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// A 1 x 1 PNG file whose header claims width x height pixels: enough to ask its size.
QByteArray PngHeader(uint32_t width, uint32_t height) {
  // A real encoded file serves as the base, so the signature and chunk layout are right and only
  // the size has to be changed.
  std::vector<uint8_t> png =
      quorv::EncodeImage(quorv::TBitmap(1, 1, TPixelFormat::pf24bit), ".PNG");
  // Width and height stand at bytes 16 and 20, behind the 8-byte signature and the length and type
  // of the first chunk, highest byte first. 20000 is 0x4E20 and gives 00 00 4E 20.
  for (int i = 0; i < 4; ++i) {
    png[size_t(16 + i)] = uint8_t(width >> (24 - 8 * i));
    png[size_t(20 + i)] = uint8_t(height >> (24 - 8 * i));
  }
  // The changed size makes the chunk's checksum wrong, and a decoder may refuse the file for that
  // before it looks at the size. The CRC-32 is worked out again over bytes 12 to 28, the 4 of the
  // type and the 13 of the data, and stored behind them at 29.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 12; i < 29; ++i) {
    crc ^= png[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i) png[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
  return AsBytes(png);
}

// Gives a null image when the clipboard holds nothing or nothing Qt can decode.
QImage ClipboardImage() {
  const QMimeData* d = Clipboard().mimeData();
  return d ? qvariant_cast<QImage>(d->imageData()) : QImage();
}

}  // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it, and once for
// each row if a slot of the same name ending in _data exists. Every test so gets a new main
// window, while the clipboard is one for the whole process.
class ClipboardCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    // Contents left by the test before would otherwise decide the new frame's Paste state.
    Clipboard().clear();
    desktop = std::make_unique<FakeDesktop>();
    form = std::make_unique<TMainForm>(*desktop);
    prompts = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    // Fails a test in which a message or dialog came up that it had not planned an answer for.
    QCOMPARE(prompts->unexpected, 0);
    prompts.reset();
    // The form was given a reference to the desktop, so it goes first.
    form.reset();
    desktop.reset();
  }

  void formatsAreRegisteredByName();
  void copyPlacesTheColoursAndRefreshesPaste_data();
  void copyPlacesTheColoursAndRefreshesPaste();
  void copyWithoutAWindowOnlyRefreshesPaste_data();
  void copyWithoutAWindowOnlyRefreshesPaste();
  void copyAsPlacesExactlyTheSavedFile_data();
  void copyAsPlacesExactlyTheSavedFile();
  void pasteOpensUntitledWindowsOnTheSharedCounter();
  void pasteWorksWithoutAnImageWindow();
  void pasteWithoutAnImageReportsAndOpensNothing_data();
  void pasteWithoutAnImageReportsAndOpensNothing();
  void pasteOfBrokenPictureBytesReportsAndOpensNothing();
  void pastesAboveQtsImageLimitUpToTheProgramsOwn();

 private:
  std::unique_ptr<FakeDesktop> desktop;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<ScriptedPrompter> prompts;
};

void ClipboardCommandsTest::formatsAreRegisteredByName() {
  for (QAction* a :
       {FindAction(*form, "MenuGIF"), FindAction(*form, "MenuJPG"), FindAction(*form, "MenuPNG")})
    QVERIFY(a->isEnabled());
  // The ids are compared only with each other and with 0; their values are not fixed.
  const int gif = quorv::RegisterClipboardFormat("GIF");
  const int jfif = quorv::RegisterClipboardFormat("JFIF");
  const int png = quorv::RegisterClipboardFormat("PNG");
  QVERIFY(gif != 0 && jfif != 0 && png != 0);
  QVERIFY(gif != jfif && jfif != png && gif != png);
  QCOMPARE(quorv::ClipboardFormatName(jfif), QString("JFIF"));
  QCOMPARE(quorv::RegisterClipboardFormat("JFIF"), jfif);  // a second frame gets the same ids
  // 0 is no format's id, and asking for its name throws.
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, quorv::ClipboardFormatName(0));
}

void ClipboardCommandsTest::copyPlacesTheColoursAndRefreshesPaste_data() {
  QTest::addColumn<TPixelFormat>("pf");
  QTest::newRow("1 bit") << TPixelFormat::pf1bit;
  QTest::newRow("4 bit") << TPixelFormat::pf4bit;
  QTest::newRow("8 bit") << TPixelFormat::pf8bit;
  QTest::newRow("24 bit") << TPixelFormat::pf24bit;
  QTest::newRow("device") << TPixelFormat::pfDevice;
}

void ClipboardCommandsTest::copyPlacesTheColoursAndRefreshesPaste() {
  QFETCH(TPixelFormat, pf);
  const quorv::TBitmap pic = Picture(pf);
  TChildForm* w = form->NewChildForm(pic);
  // Text on the clipboard turns Paste off first; only then does its being on afterwards show that
  // the copy refreshed it.
  Clipboard().setText("words");
  form->UpdateCommands();
  QVERIFY(!FindAction(*form, "MenuPaste")->isEnabled());
  (pf == TPixelFormat::pf8bit ? FindAction(*form, "BtnCopy") : FindAction(*form, "MenuCopy"))
      ->trigger();
  const QString diff = Difference(ClipboardImage(), pic);
  QVERIFY2(diff.isEmpty(), qPrintable(diff));
  QVERIFY(FindAction(*form, "MenuPaste")->isEnabled());
  QVERIFY(FindAction(*form, "BtnPaste")->isEnabled());
  // Copying must leave the window's picture as it was, pixel format and palette included.
  QVERIFY(w->Image1->Bitmap() == pic);
}

void ClipboardCommandsTest::copyWithoutAWindowOnlyRefreshesPaste_data() {
  QTest::addColumn<bool>("image");
  QTest::newRow("image on the clipboard") << true;
  QTest::newRow("text on the clipboard") << false;
}

// Without an image window the handler leaves the clipboard alone and only refreshes
// Paste (the command itself is disabled then, so the handler is called directly).
void ClipboardCommandsTest::copyWithoutAWindowOnlyRefreshesPaste() {
  QFETCH(bool, image);
  const QImage other = ImageOf(Picture(TPixelFormat::pf24bit, 3, 2));
  // Both start in the state opposite to the expected one, so a handler that refreshes nothing
  // fails in either row.
  FindAction(*form, "MenuPaste")->setEnabled(!image);
  FindAction(*form, "BtnPaste")->setEnabled(!image);
  if (image)
    Clipboard().setImage(other);
  else
    Clipboard().setText("words");
  TClipboardCommands(*form).MenuCopyClick();
  QCOMPARE(FindAction(*form, "MenuPaste")->isEnabled(), image);
  QCOMPARE(FindAction(*form, "BtnPaste")->isEnabled(), image);
  if (image)
    QCOMPARE(ClipboardImage(), other);
  else
    QCOMPARE(Clipboard().text(), QString("words"));
}

// Each row pairs a menu command with the two names its bytes are offered under, and with a file
// name whose extension picks the same encoder for the comparison.
void ClipboardCommandsTest::copyAsPlacesExactlyTheSavedFile_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("file");
  QTest::newRow("&Jpeg") << "MenuJPG"
                         << "JFIF"
                         << "image/jpeg"
                         << "saved.jpg";
  QTest::newRow("&PNG") << "MenuPNG"
                        << "PNG"
                        << "image/png"
                        << "saved.png";
  QTest::newRow("&GIF") << "MenuGIF"
                        << "GIF"
                        << "image/gif"
                        << "saved.gif";
}

void ClipboardCommandsTest::copyAsPlacesExactlyTheSavedFile() {
  QFETCH(QString, action);
  QFETCH(QString, format);
  QFETCH(QString, type);
  QFETCH(QString, file);
  QTemporaryDir dir;
  const quorv::TBitmap pic = Picture(TPixelFormat::pf24bit, 40, 30);
  TChildForm* w = form->NewChildForm(pic);
  Clipboard().setText("words");
  // This click handler refreshes the commands, here to turn Paste off while the clipboard holds
  // text.
  form->E1Click();
  QVERIFY(!FindAction(*form, "MenuPaste")->isEnabled());

  form->findChild<QAction*>(action)->trigger();
  const QMimeData* d = Clipboard().mimeData();
  QStringList formats = d->formats();
  // Capitals sort before small letters, so the program's name comes before the MIME type whatever
  // order they were set in. Comparing the whole list also shows that no third format is offered.
  formats.sort();
  QCOMPARE(formats, QStringList({format, type}));
  // Saving the same picture gives the bytes to expect; both clipboard entries must match the file
  // byte for byte.
  quorv::SaveImageFile(pic, dir.filePath(file).toStdString());
  QFile saved(dir.filePath(file));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  QCOMPARE(d->data(format), bytes);
  QCOMPARE(d->data(type), bytes);
  QVERIFY(w->Image1->Bitmap() == pic);
  // The export leaves the Paste state to the next refresh, which finds the picture
  // under its standard type; Paste opens what Open would open from the saved file.
  QVERIFY(!FindAction(*form, "MenuPaste")->isEnabled());
  form->E1Click();
  QVERIFY(FindAction(*form, "MenuPaste")->isEnabled());
  QVERIFY(FindAction(*form, "BtnPaste")->isEnabled());
  FindAction(*form, "MenuPaste")->trigger();
  QCOMPARE(form->Children().size(), 2);
  // The pasted picture is compared with the file read back and not with the source, because JPEG
  // is lossy and a GIF holds at most 256 colours, fewer than the 1200 pixels here may have.
  const QString diff =
      Difference(quorv::ToQImage(quorv::LoadImageFile(dir.filePath(file).toStdString())),
                 form->ActiveChild()->Image1->Bitmap());
  QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void ClipboardCommandsTest::pasteOpensUntitledWindowsOnTheSharedCounter() {
  const quorv::TBitmap pasted = Picture(TPixelFormat::pf24bit, 5, 3);
  // Takes number 1, so the pasted window must get 2 and the next new one 3; a counter kept apart
  // for pasting would show here.
  QCOMPARE(form->NewChildForm(Picture(TPixelFormat::pfDevice))->windowTitle(), QString("新規1"));
  Clipboard().setImage(ImageOf(pasted));
  form->E1Click();
  QVERIFY(FindAction(*form, "BtnPaste")->isEnabled());
  FindAction(*form, "MenuPaste")->trigger();
  TChildForm* w = form->ActiveChild();
  QCOMPARE(form->Children().size(), 2);
  QCOMPARE(w->windowTitle(), QString("新規2"));
  // The picture exists in no file yet, so the window counts as changed and has no file name.
  QVERIFY(w->Modified);
  QVERIFY(w->FileName.isEmpty());
  QCOMPARE(w->Image1->size(), QSize(5, 3));
  const QString diff = Difference(ImageOf(pasted), w->Image1->Bitmap());
  QVERIFY2(diff.isEmpty(), qPrintable(diff));
  QCOMPARE(form->NewChildForm(Picture(TPixelFormat::pfDevice))->windowTitle(), QString("新規3"));
}

void ClipboardCommandsTest::pasteWorksWithoutAnImageWindow() {
  Clipboard().setImage(ImageOf(Picture(TPixelFormat::pf24bit, 1, 1)));
  form->E1Click();
  FindAction(*form, "BtnPaste")->trigger();
  QCOMPARE(form->Children().size(), 1);
  QCOMPARE(form->ActiveChild()->windowTitle(), QString("新規1"));
  // The counter holds the number for the next window: 1 at the start, 2 after this paste.
  QCOMPARE(form->CldCount, 2);
}

// The rows name what replaces the image before the command runs; the test turns each name into
// clipboard contents.
void ClipboardCommandsTest::pasteWithoutAnImageReportsAndOpensNothing_data() {
  QTest::addColumn<QString>("contents");
  QTest::newRow("text") << "text";
  QTest::newRow("only JFIF") << "JFIF";
  QTest::newRow("empty") << "empty";
}

// The Paste state was refreshed while an image was there; the clipboard changed
// before the command ran.
// Qt decodes no image above its allocation limit (256 MB); the program pastes up to its
// own pixel limit and says when a picture is larger.
void ClipboardCommandsTest::pastesAboveQtsImageLimitUpToTheProgramsOwn() {
  // 8200 x 8200 x 4 is 268960000 bytes, just over Qt's 268435456. The program counts pixels, and
  // 67240000 of them are well within its limit.
  const int side = 8200;  // 269 MB as 32-bit pixels
  Clipboard().setMimeData(new ForeignImageData(
      AsBytes(quorv::EncodeImage(quorv::TBitmap(side, side, TPixelFormat::pf24bit), ".PNG"))));
  // Makes sure the picture really is beyond what Qt decodes; otherwise the paste below would prove
  // nothing.
  QVERIFY(qvariant_cast<QImage>(Clipboard().mimeData()->imageData()).isNull());  // Qt's limit
  form->E1Click();
  FindAction(*form, "MenuPaste")->trigger();
  QCOMPARE(form->Children().size(), 1);
  QCOMPARE(form->ActiveChild()->Image1->Bitmap().Width(), side);
  // The last pixel shows that the picture was decoded to its end; the blank source bitmap is
  // white.
  QCOMPARE(form->ActiveChild()->Image1->Bitmap().ColorAt(side - 1, side - 1),
           quorv::MakeColor(255, 255, 255));
  // Pasting marks the window as changed. The mark is cleared before closing, and the window has to
  // be gone for the count of 0 at the end.
  form->ActiveChild()->Modified = false;
  form->ActiveChild()->close();

  // 400000000 pixels are over the limit. The header alone must be enough for the refusal, since
  // the file holds the data of a single pixel.
  Clipboard().setMimeData(new ForeignImageData(PngHeader(20000, 20000)));
  form->E1Click();
  prompts->messageAnswers = {QMessageBox::Ok};
  FindAction(*form, "MenuPaste")->trigger();
  QCOMPARE(prompts->messages.size(), 1);
  QCOMPARE(prompts->messages[0].text,
           QString("image too large: 20000 x 20000 pixels exceeds the limit of 268435456 pixels"));
  QCOMPARE(form->Children().size(), 0);
}

void ClipboardCommandsTest::pasteWithoutAnImageReportsAndOpensNothing() {
  QFETCH(QString, contents);
  // Paste is turned on by a real image first, since a disabled action would ignore the trigger
  // below.
  Clipboard().setImage(ImageOf(Picture(TPixelFormat::pf24bit)));
  form->E1Click();
  if (contents == "text") {
    Clipboard().setText("words");
  } else if (contents == "JFIF") {  // another program that offers only the name
    // The bytes are a good JPEG, but under this name alone, without image/jpeg, they are not
    // accepted.
    const std::vector<uint8_t> jpeg = quorv::EncodeImage(Picture(TPixelFormat::pf24bit), ".JPG");
    auto* data = new QMimeData;
    data->setData("JFIF",
                  QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())));
    // The clipboard takes ownership of the data, so it is not deleted here.
    Clipboard().setMimeData(data);
  } else {
    Clipboard().clear();
  }
  prompts->messageAnswers = {QMessageBox::Ok};
  FindAction(*form, "MenuPaste")->trigger();
  QCOMPARE(prompts->messages.size(), 1);
  QCOMPARE(prompts->messages[0].text, QString("サポートされていないクリップボード形式です"));
  QCOMPARE(prompts->messages[0].icon, QMessageBox::Critical);
  QCOMPARE(form->Children().size(), 0);
  // A failed paste uses up no window number.
  QCOMPARE(form->CldCount, 1);
  // The next refresh sees that no image is there and turns Paste off.
  form->E1Click();
  QVERIFY(!FindAction(*form, "MenuPaste")->isEnabled());
}

// Picture bytes under a standard type that do not decode: the decoder's message,
// no window.
void ClipboardCommandsTest::pasteOfBrokenPictureBytesReportsAndOpensNothing() {
  auto* data = new QMimeData;
  // The PNG signature is right and what follows is not. The 16 bytes are the 15 written ones and
  // the zero that ends the literal.
  data->setData("image/png", QByteArray("\x89PNG\r\n\x1a\n broken", 16));
  Clipboard().setMimeData(data);
  form->E1Click();
  // Paste goes by the type on offer; whether the bytes decode shows only when the command runs.
  QVERIFY(FindAction(*form, "MenuPaste")->isEnabled());
  prompts->messageAnswers = {QMessageBox::Ok};
  FindAction(*form, "MenuPaste")->trigger();
  QCOMPARE(prompts->messages.size(), 1);
  // The wording is the decoder's own, so only its presence is checked.
  QVERIFY(!prompts->messages[0].text.isEmpty());
  QCOMPARE(form->Children().size(), 0);
  QCOMPARE(form->CldCount, 1);
}

QTEST_MAIN(ClipboardCommandsTest)
#include "ClipboardCommandsTest.moc"
