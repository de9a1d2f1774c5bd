/*
 * Moves pictures between the program's bitmaps and the system clipboard by way of Qt's QMimeData
 * and QImage. Callers first register a format name and then pass the id they got to
 * CopyBytesToClipboard, which turns it back into the name. Pasting ends in FromQImage whether Qt
 * or the program's own decoder read the data, so the result has one pixel format.
 */
#include "files/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "files/ImageFiles.h"
#include "platform/graphics/Canvas.h"

namespace quorv {

namespace {

struct StandardType {
  const char* format;
  const char* mimeType;
  TImageFormat decoder;
};
// The order is a preference: when the clipboard offers several of these types, PictureBytesIn
// picks the earliest.
constexpr StandardType kStandardTypes[] = {{"JFIF", "image/jpeg", TImageFormat::Jpeg},
                                           {"PNG", "image/png", TImageFormat::Png},
                                           {"GIF", "image/gif", TImageFormat::Gif}};

// The first standard picture type the data holds, if any.
const StandardType* PictureBytesIn(const QMimeData* data) {
  if (!data) return nullptr;
  for (const StandardType& t : kStandardTypes)
    if (data->hasFormat(t.mimeType)) return &t;
  return nullptr;
}

// Registered format names; the id of a name is its index + 1.
std::vector<QString>& RegisteredNames() {
  static std::vector<QString> names;
  return names;
}

}  // namespace

// Registering a name again returns its first id. Ids start at 1, which leaves 0 free to mean no
// format, and they hold only for the current run.
int RegisterClipboardFormat(const QString& name) {
  std::vector<QString>& names = RegisteredNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i + 1);
  names.push_back(name);
  return int(names.size());
}

QString ClipboardFormatName(int id) {
  const std::vector<QString>& names = RegisteredNames();
  if (id < 1 || size_t(id) > names.size())
    throw std::invalid_argument("unknown clipboard format id " + std::to_string(id));
  return names[size_t(id - 1)];
}

void CopyBitmapToClipboard(const TBitmap& bmp) {
  auto* data = new QMimeData;
  data->setImageData(ToQImage(bmp));
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  QApplication::clipboard()->setMimeData(data);
}

QString StandardImageType(const QString& formatName) {
  for (const StandardType& t : kStandardTypes)
    if (formatName == t.format) return t.mimeType;
  return {};
}

void CopyBytesToClipboard(int formatId, std::span<const uint8_t> bytes) {
  // An unknown id throws here, before the clipboard's content is touched.
  const QString name = ClipboardFormatName(formatId);
  const QByteArray payload(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  auto* data = new QMimeData;
  data->setData(name, payload);
  // "JFIF" bytes are also offered as "image/jpeg", so programs that know only the MIME type can
  // read them. Other names are stored just under themselves.
  if (const QString type = StandardImageType(name); !type.isEmpty()) data->setData(type, payload);
  QApplication::clipboard()->setMimeData(data);
}

bool ClipboardHasBitmap() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && (data->hasImage() || PictureBytesIn(data));
}

// What Qt offers as an image is taken as Qt decodes it; picture bytes that Qt does
// not see as an image (our own copies under a standard type) go through the
// program's decoders.
TBitmap ClipboardBitmap() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  QImage image = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
  if (image.isNull()) {
    if (const StandardType* t = PictureBytesIn(data)) {
      const QByteArray bytes = data->data(t->mimeType);
      const auto* first = reinterpret_cast<const uint8_t*>(bytes.constData());
      // The decoder reads straight from the byte array's memory, so the array has to live until
      // decoding is done.
      image = ToQImage(DecodeImage({first, size_t(bytes.size())}, t->decoder));
    }
  }
  if (image.isNull()) throw std::runtime_error(kUnsupportedClipboardFormat.toStdString());
  return FromQImage(image);
}

QImage ToQImage(const TBitmap& bmp) {
  QImage image(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
  // QImage is null both for a zero size and for failed memory; only a bitmap that is not empty
  // points to the latter.
  if (image.isNull() && !bmp.Empty()) throw std::bad_alloc();
  ToRgb32(bmp, image.bits(), size_t(image.bytesPerLine()));
  return image;
}

TBitmap FromQImage(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  TBitmap bmp(rgb.width(), rgb.height(), TPixelFormat::pfDevice);
  for (int y = 0; y < rgb.height(); ++y) {
    uint8_t* row = bmp.ScanLine(y);
    // Copied row by row because the two images may pad their rows differently; a row of 3 pixels
    // copies 12 bytes.
    std::memcpy(row, rgb.constScanLine(y), size_t(rgb.width()) * 4);
    // Format_RGB32 keeps 0xFF in the fourth byte, which is cleared here to 0.
    for (int x = 0; x < rgb.width(); ++x) row[x * 4 + 3] = 0;
  }
  return bmp;
}

}  // namespace quorv
