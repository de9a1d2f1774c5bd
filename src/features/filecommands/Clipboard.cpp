#include "features/filecommands/Clipboard.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QMimeData>
#include <QRegularExpression>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/bitmap/Canvas.h"
#include "core/imagefiles/ImageFiles.h"
#include "core/imagefiles/ImageLimits.h"

namespace quorv {

namespace {

struct StandardType {
  const char* format;
  const char* mimeType;
  TImageFormat decoder;
};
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

// Decodes the bytes of an image file from the clipboard; a null image when Qt cannot read
// them. Pictures above the program's pixel limit are refused with its message.
QImage DecodeClipboardImage(QByteArray bytes) {
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid()) return QImage();
  CheckImageSize(size.width(), size.height());
  // Up to 8 bytes a pixel (16-bit RGBA) for a picture at the pixel limit.
  const int limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(int(kMaxPixels * 8 >> 20));
  const QImage image = reader.read();
  QImageReader::setAllocationLimit(limit);
  return image;
}

}  // namespace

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
  QApplication::clipboard()->setMimeData(data);
}

QString StandardImageType(const QString& formatName) {
  for (const StandardType& t : kStandardTypes)
    if (formatName == t.format) return t.mimeType;
  return {};
}

void CopyBytesToClipboard(int formatId, std::span<const uint8_t> bytes) {
  const QString name = ClipboardFormatName(formatId);
  const QByteArray payload(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  auto* data = new QMimeData;
  data->setData(name, payload);
  if (const QString type = StandardImageType(name); !type.isEmpty()) data->setData(type, payload);
  QApplication::clipboard()->setMimeData(data);
}

bool ClipboardHasBitmap() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && (data->hasImage() || PictureBytesIn(data));
}

TBitmap ClipboardBitmap() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // Picture bytes that Qt does not see as an image (this program's own copies under a
  // standard type) go through the program's decoders.
  if (data && !data->hasImage()) {
    if (const StandardType* t = PictureBytesIn(data)) {
      const QByteArray bytes = data->data(t->mimeType);
      const auto* first = reinterpret_cast<const uint8_t*>(bytes.constData());
      const TBitmap picture = DecodeImage({first, size_t(bytes.size())}, t->decoder);
      if (!picture.Empty()) return FromQImage(ToQImage(picture));
    }
  }
  if (!data || !data->hasImage())
    throw std::runtime_error(kUnsupportedClipboardFormat.toStdString());
  // Another program's picture arrives as the bytes of an image file. Qt would refuse to
  // decode one above its own allocation limit, so the program decodes it up to its own.
  QStringList formats = data->formats().filter(QRegularExpression("^image/"));
  if (formats.removeOne("image/png")) formats.prepend("image/png");
  for (const QString& format : formats) {
    const QImage image = DecodeClipboardImage(data->data(format));
    if (!image.isNull()) return FromQImage(image);
  }
  const QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull()) throw std::runtime_error(kUnsupportedClipboardFormat.toStdString());
  return FromQImage(image);
}

QImage ToQImage(const TBitmap& bmp) {
  QImage image(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
  if (image.isNull() && !bmp.Empty()) throw std::bad_alloc();
  ToRgb32(bmp, image.bits(), size_t(image.bytesPerLine()));
  return image;
}

TBitmap FromQImage(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  TBitmap bmp = TBitmap::Uninitialized(rgb.width(), rgb.height(), TPixelFormat::pfDevice);
  for (int y = 0; y < rgb.height(); ++y) {
    uint8_t* row = bmp.ScanLine(y);
    std::memcpy(row, rgb.constScanLine(y), size_t(rgb.width()) * 4);
    for (int x = 0; x < rgb.width(); ++x) row[x * 4 + 3] = 0;
  }
  return bmp;
}

}  // namespace quorv
