// TMarkupLayer: the markup objects of an image window, kept apart from its pixels so
// that they stay editable, and the mouse and keyboard work that draws, selects, moves,
// resizes, restyles and deletes them and types text (through the input method too).
// Coordinates are the window's bitmap pixels; the window shows them 1:1 on device
// pixels, so the sizes chosen in the toolbar are multiplied by the scale factor: the
// same physical size at every scale.
#pragma once

#include <QPointF>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/history/EditHistory.h"
#include "core/markup/MarkupObjects.h"

class QPainter;

enum class TMarkupTool { None, Select, Pen, Line, Arrow, Rect, Ellipse, Marker, Fill, Text, Step };

// What the frame's markup tools have chosen; the style's sizes in device-independent units.
struct TMarkupChoice {
  TMarkupTool tool = TMarkupTool::None;
  quorv::TMarkupStyle style;
};

class TMarkupLayer {
 public:
  using TObjects = std::vector<quorv::TMarkupObject>;

  const TObjects& Objects() const { return objects_; }
  // Replaces the objects (undo, or all drawn into the picture): any edit ends unrecorded.
  void SetObjects(TObjects objects);
  int Selected() const { return selected_; }
  void Select(int index);

  // A gesture: down, moves, up; `scale` is device pixels per unit of the style.
  void MouseDown(const TMarkupChoice& choice, QPointF p, bool shift, double scale);
  void MouseMove(QPointF p, bool shift);
  void MouseUp(QPointF p, bool shift);
  bool InGesture() const { return gesture_ != TGesture::None; }

  // Keys: while a text is edited they type into it (Enter a new line, Esc ends it);
  // otherwise Delete removes the selected object. True when the key was taken.
  bool KeyPress(int key, const QString& text);
  // The input method's commit (typed into the text) and preedit (shown in place).
  void InputMethod(const QString& commit, const QString& preedit);
  bool Editing() const { return editing_ >= 0; }
  QString EditedText() const;
  // Where the next character goes, for the input method's candidate window.
  QRect CaretRect() const;
  void EndEditing();

  // Changes the style of the selected object (its colour, width or font size).
  void Restyle(const std::function<void(quorv::TMarkupStyle&)>& change);
  void DeleteSelected();

  // The objects, the one being drawn, the selection and the text caret.
  void Paint(QPainter& painter) const;

  // A change is complete; `before` holds the objects as they were (one undo step).
  std::function<void(const TObjects& before)> onStep;
  // Something shown changed.
  std::function<void()> onRepaint;

 private:
  enum class TGesture { None, Draw, Move, Resize };

  void Begin(TGesture gesture);
  void Finish();
  void StartText(const TMarkupChoice& choice, quorv::TMarkupPoint at, double scale);
  // The handle of the selected object near p (0 or 1), if any.
  std::optional<size_t> HandleAt(quorv::TMarkupPoint p) const;
  int ObjectAt(quorv::TMarkupPoint p) const;
  quorv::TMarkupObject EditedWithPreedit() const;
  void Repaint() const;

  TObjects objects_;
  TObjects before_;  // at the start of the gesture or the text edit
  int selected_ = -1;
  int editing_ = -1;
  QString preedit_;
  TGesture gesture_ = TGesture::None;
  quorv::TMarkupObject drawn_;  // the object a Draw gesture makes
  quorv::TMarkupPoint start_, last_;
  size_t handle_ = 0;
  double scale_ = 1;  // of the last gesture
};

// A change of the layer's objects from before to after, already made, as a step of the
// window's history.
std::unique_ptr<quorv::TEditStep> MarkupChangeStep(TMarkupLayer& layer,
                                                   TMarkupLayer::TObjects before,
                                                   TMarkupLayer::TObjects after);
