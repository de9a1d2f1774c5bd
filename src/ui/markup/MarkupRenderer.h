// The one renderer of markup objects, shared by the image window and the command
// line: QPainter with antialiasing, in the painter's device pixels (one bitmap pixel
// each), text in a Japanese font of the system. Needs a QGuiApplication (fonts).
#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/markup/MarkupObjects.h"

class QPainter;

namespace quorv {

// The font of text objects and step numbers, pixelSize pixels high.
QFont MarkupFont(int pixelSize);

QString TextOf(const TMarkupObject& object);

// The box a text object's text takes (at least one cursor wide and one line high).
TMarkupRect TextBox(const TMarkupObject& object);
// ObjectBounds with the text measured.
TMarkupRect BoundsOf(const TMarkupObject& object);
// HitsObject with the text measured.
bool Hits(const TMarkupObject& object, TMarkupPoint p, double slack);

void PaintMarkupObject(QPainter& painter, const TMarkupObject& object);
void PaintMarkup(QPainter& painter, const std::vector<TMarkupObject>& objects);

// Draws the objects into the bitmap's pixels. Direct-colour bitmaps keep their format;
// palette bitmaps become 24-bit first, since antialiased colours are not in their
// palettes.
void DrawMarkupInto(TBitmap& bitmap, const std::vector<TMarkupObject>& objects);

}  // namespace quorv
