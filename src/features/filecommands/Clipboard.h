// Image exchange through the system clipboard (on X11 the CLIPBOARD selection).
//
// A bitmap goes on the clipboard as an image: other programs get it as image/png
// and the other image types Qt offers. A registered format is a clipboard format
// of exactly that name (on X11 a selection target of that name) that carries the
// bytes given to it and nothing else. The file formats "JFIF", "PNG" and "GIF" are
// offered under the desktop's standard type for the same bytes as well (image/jpeg,
// image/png, image/gif), which every program, this one's Paste included, reads as
// an ordinary picture.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <span>

#include "core/bitmap/Bitmap.h"

namespace quorv {

// The message of a paste from a clipboard that holds no image.
inline const QString kUnsupportedClipboardFormat =
    QStringLiteral("サポートされていないクリップボード形式です");

// Registers a clipboard format by name and returns its id. Ids are never 0, and a
// name registered again gets the id it got the first time.
int RegisterClipboardFormat(const QString& name);
// The name the format id was registered under; std::invalid_argument for an id
// that was never handed out.
QString ClipboardFormatName(int id);

// Replaces the clipboard's contents by the bitmap as an image. Palette images are
// expanded to their colours.
void CopyBitmapToClipboard(const TBitmap& bmp);
// The desktop's standard type for the bytes of a registered file format ("JFIF" ->
// "image/jpeg", "PNG" -> "image/png", "GIF" -> "image/gif"); empty for other names.
QString StandardImageType(const QString& formatName);

// Replaces the clipboard's contents by exactly these bytes under the registered
// format id and under its standard type, if it has one, and nothing else.
void CopyBytesToClipboard(int formatId, std::span<const uint8_t> bytes);

// The clipboard offers an image, or picture bytes under a standard type (a
// registered format alone does not count).
bool ClipboardHasBitmap();
// The clipboard's image as a device-format bitmap, up to the program's pixel limit
// (kMaxPixels), also where that is beyond Qt's own image size limit. Throws
// std::runtime_error with kUnsupportedClipboardFormat when the clipboard holds no image,
// with the decoders' "image too large" message above the limit, and with the decoder's
// message for picture bytes that do not decode.
TBitmap ClipboardBitmap();

// The bitmap's colours as a 32-bit RGB image.
QImage ToQImage(const TBitmap& bmp);
// The image's colours as a device-format bitmap (B, G, R, 0); alpha is dropped.
TBitmap FromQImage(const QImage& image);

}  // namespace quorv
