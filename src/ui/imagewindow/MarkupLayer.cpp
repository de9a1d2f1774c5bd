/*
 * Turns mouse, key and input method events into edits of a list of markup objects and reports each
 * finished edit once. An edit first copies the list into before_, then changes it (or the separate
 * drawn_) with a repaint at each step, and ends in Finish, which calls onStep if the list differs
 * from the copy. A mouse gesture does this between press and release, while a text edit stays open
 * over many events until EndEditing. selected_ and editing_ are indices into the list with -1 for
 * none, so whatever removes or replaces objects must reset them.
 */
#include "ui/imagewindow/MarkupLayer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <cmath>

#include "ui/markup/MarkupRenderer.h"

using quorv::TMarkupKind;
using quorv::TMarkupObject;
using quorv::TMarkupPoint;

namespace {

// How near (in units of the style) a click must come to pick an object or a handle.
constexpr double kPickSlack = 4;
constexpr double kHandleReach = 6;

// Floors rather than truncates, so that a drag past the left or top edge stays even: -0.5 gives
// -1, not 0.
TMarkupPoint Pixel(QPointF p) { return {std::floor(p.x()), std::floor(p.y())}; }

// Covers the tools that draw by dragging. MouseDown deals with the others before it dereferences
// the result.
std::optional<TMarkupKind> KindOf(TMarkupTool tool) {
  switch (tool) {
    case TMarkupTool::Pen:
      return TMarkupKind::Pen;
    case TMarkupTool::Line:
      return TMarkupKind::Line;
    case TMarkupTool::Arrow:
      return TMarkupKind::Arrow;
    case TMarkupTool::Rect:
      return TMarkupKind::Rect;
    case TMarkupTool::Ellipse:
      return TMarkupKind::Ellipse;
    case TMarkupTool::Marker:
      return TMarkupKind::Marker;
    case TMarkupTool::Fill:
      return TMarkupKind::Fill;
    default:
      return std::nullopt;
  }
}

// Sizes are rounded to whole pixels and kept at 1 or more: width 3 at scale 1.5 is 4.5 and becomes
// 5.
quorv::TMarkupStyle Scaled(quorv::TMarkupStyle style, double scale) {
  style.width = std::max(1, int(std::lround(style.width * scale)));
  style.fontSize = std::max(1, int(std::lround(style.fontSize * scale)));
  return style;
}

// Shift's constraint for the kind: 45 degrees for strokes, squares for boxes.
TMarkupPoint Constrained(TMarkupKind kind, TMarkupPoint from, TMarkupPoint to, bool shift) {
  if (!shift) return to;
  switch (kind) {
    case TMarkupKind::Line:
    case TMarkupKind::Arrow:
    case TMarkupKind::Marker:
      return quorv::ConstrainTo45(from, to);
    case TMarkupKind::Rect:
    case TMarkupKind::Ellipse:
    case TMarkupKind::Fill:
      return quorv::ConstrainToSquare(from, to);
    default:
      return to;
  }
}

// A gesture that leaves nothing to see makes no object.
bool Visible(const TMarkupObject& o) {
  // A pen click without a move still leaves a dot, whereas the other kinds need two different
  // points.
  if (o.kind == TMarkupKind::Pen) return !o.points.empty();
  return o.points.size() == 2 && o.points[0] != o.points[1];
}

}  // namespace

// Indices and a running gesture refer to the old list, so they are all dropped with it. onStep is
// not called, which lets undo and redo come through here.
void TMarkupLayer::SetObjects(TObjects objects) {
  objects_ = std::move(objects);
  editing_ = -1;
  preedit_.clear();
  gesture_ = TGesture::None;
  selected_ = -1;
  Repaint();
}

void TMarkupLayer::Select(int index) {
  selected_ = index >= 0 && index < int(objects_.size()) ? index : -1;
  Repaint();
}

void TMarkupLayer::Repaint() const {
  if (onRepaint) onRepaint();
}

void TMarkupLayer::Begin(TGesture gesture) {
  before_ = objects_;
  gesture_ = gesture;
}

void TMarkupLayer::Finish() {
  gesture_ = TGesture::None;
  // A click that only selects runs a Move gesture too; the comparison keeps it from becoming an
  // undo step.
  if (objects_ != before_ && onStep) onStep(before_);
  Repaint();
}

int TMarkupLayer::ObjectAt(TMarkupPoint p) const {
  // Searches from the back because Paint draws in list order, so the topmost object wins.
  for (int i = int(objects_.size()) - 1; i >= 0; --i)
    if (quorv::Hits(objects_[size_t(i)], p, kPickSlack * scale_)) return i;
  return -1;
}

std::optional<size_t> TMarkupLayer::HandleAt(TMarkupPoint p) const {
  if (selected_ < 0 || !quorv::HasHandles(objects_[size_t(selected_)])) return std::nullopt;
  const TMarkupObject& o = objects_[size_t(selected_)];
  // The index returned is that of the point itself, which MouseMove later overwrites. At scale 2
  // the reach is 12 pixels.
  for (size_t i = 0; i < o.points.size(); ++i)
    if (std::hypot(o.points[i].x - p.x, o.points[i].y - p.y) <= kHandleReach * scale_) return i;
  return std::nullopt;
}

void TMarkupLayer::MouseDown(const TMarkupChoice& choice, QPointF at, bool shift, double scale) {
  const TMarkupPoint p = Pixel(at);
  scale_ = scale;
  start_ = last_ = p;
  // Read before EndEditing clears it: with the text tool, a click beside the text being edited
  // only ends that edit and starts no new text.
  const bool wasEditing = Editing();
  // Must come before any hit test, since ending the edit may erase an empty text and shift the
  // indices. It also records the old edit before before_ is reused.
  EndEditing();
  switch (choice.tool) {
    case TMarkupTool::None:
      return;
    case TMarkupTool::Select: {
      // Handles lie on the object itself, so they are tried first; otherwise the press would start
      // a move.
      if (const std::optional<size_t> h = HandleAt(p)) {
        handle_ = *h;
        Begin(TGesture::Resize);
        return;
      }
      Select(ObjectAt(p));
      if (selected_ >= 0) Begin(TGesture::Move);
      return;
    }
    case TMarkupTool::Text: {
      const int hit = ObjectAt(p);
      if (hit >= 0 && objects_[size_t(hit)].kind == TMarkupKind::Text) {
        // Takes the snapshot without a gesture, so MouseUp returns early and before_ stands until
        // EndEditing.
        before_ = objects_;
        editing_ = selected_ = hit;
        Repaint();
      } else if (!wasEditing) {
        StartText(choice, p, scale);
      }
      return;
    }
    case TMarkupTool::Step: {
      // Only the snapshot is wanted here: the object is complete at the press, and the release
      // finds no gesture.
      Begin(TGesture::None);
      TMarkupObject step;
      step.kind = TMarkupKind::Step;
      step.style = Scaled(choice.style, scale);
      step.points = {p};
      step.number = quorv::NextStepNumber(objects_);
      objects_.push_back(step);
      selected_ = -1;
      Finish();
      return;
    }
    default:
      break;
  }
  drawn_ = TMarkupObject();
  drawn_.kind = *KindOf(choice.tool);
  drawn_.style = Scaled(choice.style, scale);
  // A pen stroke grows from one point. The other kinds keep two, the fixed start and an end that
  // each move replaces.
  drawn_.points = drawn_.kind == TMarkupKind::Pen ? std::vector{p} : std::vector{p, p};
  selected_ = -1;
  Begin(TGesture::Draw);
  MouseMove(at, shift);
}

void TMarkupLayer::MouseMove(QPointF at, bool shift) {
  const TMarkupPoint p = Pixel(at);
  switch (gesture_) {
    case TGesture::None:
      return;
    case TGesture::Draw:
      if (drawn_.kind == TMarkupKind::Pen) {
        if (drawn_.points.back() != p) drawn_.points.push_back(p);
      } else {
        drawn_.points[1] = Constrained(drawn_.kind, drawn_.points[0], p, shift);
      }
      break;
    case TGesture::Move:
      // Moves by the distance since the last event: x going 10, 13, 15 shifts the object by 3 and
      // then 2.
      quorv::MoveObject(objects_[size_t(selected_)], p.x - last_.x, p.y - last_.y);
      break;
    case TGesture::Resize: {
      TMarkupObject& o = objects_[size_t(selected_)];
      // The opposite end is the anchor for Shift; 1 - handle_ works only for objects with two
      // points.
      o.points[handle_] = Constrained(o.kind, o.points[1 - handle_], p, shift);
      break;
    }
  }
  last_ = p;
  Repaint();
}

void TMarkupLayer::MouseUp(QPointF at, bool shift) {
  if (gesture_ == TGesture::None) return;
  MouseMove(at, shift);
  // drawn_ joins the list only now, so a gesture too small to see leaves the list unchanged and
  // records no step.
  if (gesture_ == TGesture::Draw && Visible(drawn_)) objects_.push_back(drawn_);
  Finish();
}

void TMarkupLayer::StartText(const TMarkupChoice& choice, TMarkupPoint at, double scale) {
  before_ = objects_;
  TMarkupObject text;
  text.kind = TMarkupKind::Text;
  text.style = Scaled(choice.style, scale);
  text.points = {at};
  // The empty object is added at once, after the snapshot. If nothing is typed, EndEditing erases
  // it and the list equals before_ again.
  objects_.push_back(text);
  editing_ = selected_ = int(objects_.size()) - 1;
  Repaint();
}

// Closes the edit as one step, however many keys it took. An uncommitted preedit is discarded.
// Emptying an existing text removes the object, and that deletion is what gets recorded.
void TMarkupLayer::EndEditing() {
  if (!Editing()) return;
  preedit_.clear();
  // A text left empty goes again.
  if (objects_[size_t(editing_)].text.empty()) {
    objects_.erase(objects_.begin() + editing_);
    selected_ = -1;
  }
  editing_ = -1;
  Finish();
}

QString TMarkupLayer::EditedText() const {
  return Editing() ? quorv::TextOf(objects_[size_t(editing_)]) : QString();
}

void TMarkupLayer::InputMethod(const QString& commit, const QString& preedit) {
  if (!Editing()) return;
  // Only committed text enters the object; the preedit is replaced at each event and kept apart,
  // so it never reaches an undo step.
  objects_[size_t(editing_)].text += commit.toStdString();
  preedit_ = preedit;
  Repaint();
}

bool TMarkupLayer::KeyPress(int key, const QString& text) {
  if (!Editing()) {
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && selected_ >= 0) {
      DeleteSelected();
      return true;
    }
    return false;
  }
  QString edited = EditedText();
  if (key == Qt::Key_Escape) {
    EndEditing();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    edited += '\n';
  } else if (key == Qt::Key_Backspace) {
    // Removes both halves of a surrogate pair, such as an emoji, since one half alone is not valid
    // text.
    edited.chop(edited.size() >= 2 && edited.back().isLowSurrogate() ? 2 : 1);
  } else if (!text.isEmpty() && text.at(0).isPrint()) {
    edited += text;
  } else {
    // Arrows, function keys and the like are left to the widget's default handling.
    return false;
  }
  objects_[size_t(editing_)].text = edited.toStdString();
  Repaint();
  return true;
}

void TMarkupLayer::Restyle(const std::function<void(quorv::TMarkupStyle&)>& change) {
  if (selected_ < 0) return;
  // While a text is edited, the edit as a whole is the step.
  if (!Editing()) before_ = objects_;
  change(objects_[size_t(selected_)].style);
  if (!Editing()) Finish();
  Repaint();
}

void TMarkupLayer::DeleteSelected() {
  if (selected_ < 0) return;
  before_ = objects_;
  objects_.erase(objects_.begin() + selected_);
  selected_ = -1;
  Finish();
}

TMarkupObject TMarkupLayer::EditedWithPreedit() const {
  TMarkupObject o = objects_[size_t(editing_)];
  o.text += preedit_.toStdString();
  return o;
}

// The caret follows the last line: for "ab", a line break and "cd" it stands one line spacing down
// and the width of "cd" to the right. An empty text still splits into one empty line, so
// lines.back() exists. The preedit is not counted; Paint adds its width.
QRect TMarkupLayer::CaretRect() const {
  if (!Editing()) return {};
  const TMarkupObject& o = objects_[size_t(editing_)];
  const QFontMetrics metrics(quorv::MarkupFont(o.style.fontSize));
  const QStringList lines = quorv::TextOf(o).split('\n');
  const int x = int(o.points[0].x) + metrics.horizontalAdvance(lines.back());
  const int y = int(o.points[0].y) + int(lines.size() - 1) * metrics.lineSpacing();
  return QRect(x, y, std::max(1, o.style.fontSize / 12), metrics.height());
}

void TMarkupLayer::Paint(QPainter& painter) const {
  for (size_t i = 0; i < objects_.size(); ++i)
    quorv::PaintMarkupObject(painter, int(i) == editing_ ? EditedWithPreedit() : objects_[i]);
  // Drawn last, where it will lie once it is appended to the list.
  if (gesture_ == TGesture::Draw) quorv::PaintMarkupObject(painter, drawn_);
  painter.save();
  if (Editing()) {
    const QRect caret = CaretRect();
    const TMarkupObject& o = objects_[size_t(editing_)];
    if (!preedit_.isEmpty()) {
      // The preedit is underlined where it stands, after the committed text.
      const QFontMetrics metrics(quorv::MarkupFont(o.style.fontSize));
      const int width = metrics.horizontalAdvance(preedit_);
      painter.fillRect(QRect(caret.left(), caret.bottom() + 1, width, caret.width()),
                       QColor(QRgb(o.style.color)));
      painter.fillRect(caret.translated(width, 0), QColor(QRgb(o.style.color)));
    } else {
      painter.fillRect(caret, QColor(QRgb(o.style.color)));
    }
  }
  if (selected_ >= 0 && selected_ != editing_) {
    // A dashed box and the handles, inverted so that they show on any picture.
    const quorv::TMarkupRect b = quorv::BoundsOf(objects_[size_t(selected_)]);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    // The half pixel puts the one-pixel pen on pixel centres: x = 10 and w = 5 run from 10.5 to
    // 14.5, covering pixels 10 to 14.
    painter.drawRect(QRectF(b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1));
    if (quorv::HasHandles(objects_[size_t(selected_)]))
      for (const TMarkupPoint& h : objects_[size_t(selected_)].points)
        painter.fillRect(QRectF(h.x - 3, h.y - 3, 7, 7), Qt::white);
  }
  painter.restore();
}
