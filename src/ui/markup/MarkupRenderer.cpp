/*
 * Paints markup objects with QPainter and measures the ones that hold text. PaintMarkupObject does
 * the drawing for the screen and, through DrawMarkupInto, for the bitmap itself, so both show the
 * same shapes. The bounds and hit tests are handed a text box measured here, because it depends on
 * font metrics. Measuring and painting must keep using the same font, page size and flags, or
 * clicks and selection boxes would no longer match the visible text.
 */
#include "ui/markup/MarkupRenderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "core/bitmap/Canvas.h"

namespace quorv {

namespace {

// Text boxes are measured against a page this large; text does not wrap.
constexpr int kTextPage = 1 << 20;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 gives 255, 128, 0. Higher
// bits are ignored; opacity comes from alpha alone.
QColor ColorOf(TMarkupColor c, int alpha = 255) {
  return QColor(int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF, alpha);
}

QPointF PointOf(TMarkupPoint p) { return {p.x, p.y}; }

// Strokes run through the centres of the pixels their points name.
QPointF Centre(TMarkupPoint p) { return {p.x + 0.5, p.y + 0.5}; }

QRectF CentreRect(TMarkupPoint a, TMarkupPoint b) {
  return QRectF(Centre(a), Centre(b)).normalized();
}

QPen StrokePen(const TMarkupObject& o, QColor colour) {
  QPen pen(colour, StrokeWidth(o));
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(o.kind == TMarkupKind::Marker ? Qt::SquareCap : Qt::RoundCap);
  return pen;
}

void PaintArrow(QPainter& p, const TMarkupObject& o) {
  const TArrowHead head = ArrowHeadOf(o.points.front(), o.points.back(), o.style.width);
  const QColor colour = ColorOf(o.style.color);
  QPen pen = StrokePen(o, colour);
  pen.setCapStyle(Qt::FlatCap);  // the shaft ends inside the head
  p.setPen(pen);
  // The shaft stops at the base of the head, so a thick line cannot blunt the tip.
  p.drawLine(Centre(o.points.front()), Centre(head.base));
  // The head is filled without an outline, which would make it larger than ArrowHeadOf computed.
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(QPolygonF({Centre(head.tip), Centre(head.left), Centre(head.right)}));
}

void PaintStep(QPainter& p, const TMarkupObject& o) {
  const double r = StepRadius(o.style.fontSize);
  const QPointF centre = Centre(o.points.front());
  const QColor colour = ColorOf(o.style.color);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(centre, r, r);
  // The number in white, or black on a light colour, as large as fits the circle.
  const QString digits = QString::number(o.number);
  QFont font = MarkupFont(std::max(1, int(o.style.fontSize * 0.9)));
  font.setBold(true);
  // The digits may take 1.4 radii, just under the side of the square inscribed in the circle. With
  // r = 10 and digits 28 wide, fits is 14 / 28 = 0.5 and an 18 pixel font shrinks to 9. A number
  // that fits already is not enlarged.
  const double fits = 1.4 * r / std::max(1, QFontMetrics(font).horizontalAdvance(digits));
  if (fits < 1) font.setPixelSize(std::max(1, int(font.pixelSize() * fits)));
  p.setFont(font);
  // Light grey 0xC0C0C0 has lightness 192 and gets black digits; pure red, at about 127, gets
  // white.
  p.setPen(colour.lightness() > 170 ? Qt::black : Qt::white);
  p.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, digits);
}

}  // namespace

// Qt takes the first of these families that is installed. The size is in pixels, not points, so it
// does not vary with the screen's DPI, and it must be above zero for Qt to accept it.
QFont MarkupFont(int pixelSize) {
  QFont font;
  font.setFamilies({"Noto Sans CJK JP", "IPAexGothic", "IPAGothic", "VL Gothic"});
  font.setPixelSize(std::max(1, pixelSize));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QString TextOf(const TMarkupObject& object) { return QString::fromStdString(object.text); }

TMarkupRect TextBox(const TMarkupObject& object) {
  const QFontMetrics metrics(MarkupFont(object.style.fontSize));
  const TMarkupPoint at = object.points.empty() ? TMarkupPoint{} : object.points.front();
  const QRect box = metrics.boundingRect(QRect(int(at.x), int(at.y), kTextPage, kTextPage),
                                         kTextFlags, TextOf(object));
  // The minimum size gives an empty text a box one line high.
  return {box.x(), box.y(), std::max(box.width(), 2), std::max(box.height(), metrics.height())};
}

TMarkupRect BoundsOf(const TMarkupObject& object) {
  return ObjectBounds(object, object.kind == TMarkupKind::Text ? TextBox(object) : TMarkupRect{});
}

bool Hits(const TMarkupObject& object, TMarkupPoint p, double slack) {
  return HitsObject(object, p, slack,
                    object.kind == TMarkupKind::Text ? TextBox(object) : TMarkupRect{});
}

void PaintMarkupObject(QPainter& p, const TMarkupObject& o) {
  // front() and back() are undefined on an empty vector.
  if (o.points.empty()) return;
  p.save();
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  p.setBrush(Qt::NoBrush);
  const TMarkupPoint a = o.points.front(), b = o.points.back();
  switch (o.kind) {
    case TMarkupKind::Pen: {
      p.setPen(StrokePen(o, ColorOf(o.style.color)));
      // A path with no segment would draw nothing; a point with the round cap leaves a dot as wide
      // as the stroke.
      if (o.points.size() == 1) {
        p.drawPoint(Centre(a));
        break;
      }
      QPainterPath path(Centre(a));
      for (size_t i = 1; i < o.points.size(); ++i) path.lineTo(Centre(o.points[i]));
      p.drawPath(path);
      break;
    }
    case TMarkupKind::Line:
      p.setPen(StrokePen(o, ColorOf(o.style.color)));
      p.drawLine(Centre(a), Centre(b));
      break;
    case TMarkupKind::Marker:
      p.setPen(StrokePen(o, ColorOf(o.style.color, kMarkerAlpha)));
      // A single stroke, so the translucent colour does not build up on itself.
      p.drawLine(Centre(a), Centre(b));
      break;
    case TMarkupKind::Arrow:
      PaintArrow(p, o);
      break;
    case TMarkupKind::Rect: {
      QPen pen = StrokePen(o, ColorOf(o.style.color));
      pen.setJoinStyle(Qt::MiterJoin);  // square corners
      p.setPen(pen);
      p.drawRect(CentreRect(a, b));
      break;
    }
    case TMarkupKind::Ellipse:
      p.setPen(StrokePen(o, ColorOf(o.style.color)));
      p.drawEllipse(CentreRect(a, b));
      break;
    case TMarkupKind::Fill: {
      // Whole pixels, no soft edge: what it hides stays hidden.
      const TMarkupRect r = SpannedRect(a, b);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRect(r.x, r.y, r.w, r.h), ColorOf(o.style.color));
      break;
    }
    case TMarkupKind::Text:
      p.setFont(MarkupFont(o.style.fontSize));
      p.setPen(ColorOf(o.style.color));
      p.drawText(QRectF(PointOf(a), QSizeF(kTextPage, kTextPage)), kTextFlags, TextOf(o));
      break;
    case TMarkupKind::Step:
      PaintStep(p, o);
      break;
  }
  // Undoes the pen, brush, font and render hints, so no object affects the next one or the
  // caller's painter.
  p.restore();
}

void PaintMarkup(QPainter& painter, const std::vector<TMarkupObject>& objects) {
  for (const TMarkupObject& o : objects) PaintMarkupObject(painter, o);
}

void DrawMarkupInto(TBitmap& bitmap, const std::vector<TMarkupObject>& objects) {
  // Returning here also keeps an indexed bitmap in its format when there is nothing to draw.
  if (objects.empty() || bitmap.Empty()) return;
  // QPainter cannot draw on indexed images, so such a bitmap comes back as 24 bits.
  if (IsIndexed(bitmap.PixelFormat()))
    bitmap = CopyOfRect(bitmap, 0, 0, bitmap.Width(), bitmap.Height(), TPixelFormat::pf24bit);
  // The painter works on the bitmap's own rows: B, G, R (24 bits) or B, G, R, X.
  const QImage::Format format =
      bitmap.PixelFormat() == TPixelFormat::pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
  // The image wraps the bitmap's memory without copying it, so it must be made after the
  // conversion above replaces the bitmap. The stride is passed because rows may be padded.
  QImage image(bitmap.Bits(), bitmap.Width(), bitmap.Height(), qsizetype(bitmap.Stride()), format);
  // Declared after the image so that it is destroyed first; a painter must end before its device
  // goes.
  QPainter painter(&image);
  PaintMarkup(painter, objects);
}

}  // namespace quorv
