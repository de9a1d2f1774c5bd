// The image window's markup: the image control's mouse, keys and input method go to
// the markup layer while a markup tool is chosen, and each finished change is one
// undo step that counts as a change of the picture.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "ui/imagewindow/ChildUnit.h"

namespace {

// One undo step holding whole snapshots of the object list rather than a difference. SetObjects
// takes its list by value, so Undo and Redo hand over copies and the step can be replayed any
// number of times. SetObjects does not call onStep, so replaying records no new step. The layer is
// held by reference and must outlive the step.
class TMarkupStep final : public quorv::TEditStep {
 public:
  TMarkupStep(TMarkupLayer& layer, TMarkupLayer::TObjects before, TMarkupLayer::TObjects after)
      : layer_(layer), before_(std::move(before)), after_(std::move(after)) {}
  void Undo() override { layer_.SetObjects(before_); }
  void Redo() override { layer_.SetObjects(after_); }
  size_t Cost() const override { return sizeof(*this) + Bytes(before_) + Bytes(after_); }

 private:
  static size_t Bytes(const TMarkupLayer::TObjects& objects) {
    // Capacity, not size, is counted, because spare room in the vectors and strings is held in
    // memory too.
    size_t bytes = objects.capacity() * sizeof(quorv::TMarkupObject);
    for (const quorv::TMarkupObject& o : objects)
      bytes += o.points.capacity() * sizeof(quorv::TMarkupPoint) + o.text.capacity();
    return bytes;
  }

  TMarkupLayer& layer_;
  TMarkupLayer::TObjects before_, after_;
};

}  // namespace

std::unique_ptr<quorv::TEditStep> MarkupChangeStep(TMarkupLayer& layer,
                                                   TMarkupLayer::TObjects before,
                                                   TMarkupLayer::TObjects after) {
  return std::make_unique<TMarkupStep>(layer, std::move(before), std::move(after));
}

void TChildForm::ConnectMarkup() {
  Markup.onRepaint = [this] { Image1->update(); };
  Markup.onStep = [this](const TMarkupLayer::TObjects& before) {
    // The change is already in the layer when this runs, so Objects() is the state after it.
    RecordStep(MarkupChangeStep(Markup, before, Markup.Objects()));
  };
  Image1->onKeyPress = [this](QKeyEvent& e) {
    const bool editing = Markup.Editing();
    const bool taken = Markup.KeyPress(e.key(), e.text());
    // Escape can end the edit inside KeyPress; the platform must then ask ImEnabled again.
    if (editing != Markup.Editing()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    return taken;
  };
  Image1->onInputMethod = [this](QInputMethodEvent& e) {
    Markup.InputMethod(e.commitString(), e.preeditString());
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
  };
  Image1->onInputMethodQuery = [this](Qt::InputMethodQuery query) -> QVariant {
    const double dpr = Image1->devicePixelRatioF();
    switch (query) {
      case Qt::ImEnabled:
        return Markup.Editing();
      case Qt::ImCursorRectangle: {
        const QRect caret = Markup.CaretRect();
        // The caret comes in bitmap pixels while Qt expects widget units: at a scale factor of
        // 1.5, x = 300 becomes 200.
        return QRectF(caret.x() / dpr, caret.y() / dpr, caret.width() / dpr, caret.height() / dpr);
      }
      case Qt::ImSurroundingText:
        return Markup.EditedText();
      case Qt::ImCursorPosition:
      case Qt::ImAnchorPosition:
        // The caret stays at the end of the text, and an equal anchor means that nothing is
        // selected.
        return int(Markup.EditedText().size());
      case Qt::ImHints:
        return int(Qt::ImhMultiLine);
      default:
        return {};
    }
  };
  // Without this attribute Qt sends the widget no input method events.
  Image1->setAttribute(Qt::WA_InputMethodEnabled);
}

// Dereferences MarkupChoice, so a choice must exist; MarkupTakesMouse tests for that.
void TChildForm::MarkupMouseDown(QPoint p) {
  Markup.MouseDown(*MarkupChoice, p, Image1->Modifiers() & Qt::ShiftModifier,
                   Image1->devicePixelRatioF());
  // A text may have begun or ended.
  QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

bool TChildForm::MarkupTakesMouse() const {
  return !Cutting && MarkupChoice && MarkupChoice->tool != TMarkupTool::None;
}
