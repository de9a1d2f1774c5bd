#include "ui/imagewindow/ChildUnit.h"

#include <QCloseEvent>
#include <QEvent>
#include <QScrollArea>
#include <utility>

#include "core/history/PixelStep.h"
#include "ui/markup/MarkupRenderer.h"
#include "ui/seams/CommandPictures.h"
#include "ui/seams/Dialogs.h"

TChildForm::TChildForm(quorv::THistoryBudget& budget, int undoDepth, QWidget* parent)
    : QMdiSubWindow(parent), history_(budget, undoDepth) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kUntitledPrefix);
  setWindowIcon(ProgramIcon());
  resize(444, 300);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setBackgroundRole(QPalette::Dark);  // the application workspace colour
  ScrollBox1->setWidgetResizable(false);
  // Image1 sits at left -2, top 0 of the scroll box, as designed; the host widget
  // carries the scroll range.
  imageHost_ = new QWidget;
  Image1 = new TImageControl(imageHost_);
  Image1->setObjectName("Image1");
  Image1->SetPixelSize(105, 105);
  Image1->installEventFilter(this);
  // A cut or mosaic that fails is reported like any failed command.
  Image1->onMouseDown = [this](Qt::MouseButton b, QPoint p) {
    Guarded(window(), [&] {
      if (b == Qt::LeftButton && MarkupTakesMouse())
        MarkupMouseDown(p);
      else
        FormMouseDown(b, p.x(), p.y());
    });
  };
  Image1->onMouseUp = [this](Qt::MouseButton b, QPoint p) {
    Guarded(window(), [&] {
      if (Markup.InGesture())
        Markup.MouseUp(p, Image1->Modifiers() & Qt::ShiftModifier);
      else
        FormMouseUp(b, p.x(), p.y());
    });
  };
  Image1->onMouseMove = [this](QPoint p) {
    Guarded(window(), [&] {
      if (Markup.InGesture())
        Markup.MouseMove(p, Image1->Modifiers() & Qt::ShiftModifier);
      else
        FormMouseMove(p.x(), p.y());
    });
  };
  Image1->onPaintOverlay = [this](QPainter& painter) {
    Markup.Paint(painter);
    PaintOutline(painter);
  };
  ConnectMarkup();
  PlaceImage1();
  ScrollBox1->setWidget(imageHost_);
  setWidget(ScrollBox1);
  FormCreate();
}

void TChildForm::FormCreate() {
  Cutting = false;
  ForceClose = false;
  Modified = true;
}

void TChildForm::PlaceImage1() {
  // Two screen pixels left of the scroll box's edge, as near as the scale allows.
  Image1->move(-qRound(2 / Image1->devicePixelRatioF()), 0);
  imageHost_->resize(std::max(0, Image1->width() + Image1->x()), Image1->height());
}

bool TChildForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::Resize) PlaceImage1();
  return QMdiSubWindow::eventFilter(watched, event);
}

void TChildForm::FitImageToBitmap() {
  Image1->SetPixelSize(Image1->Bitmap().Width(), Image1->Bitmap().Height());
}

void TChildForm::FormActivate() { ReportHistory(); }

bool TChildForm::IsUntitled() const { return windowTitle().startsWith(kUntitledPrefix); }

// --- undo and redo ---

void TChildForm::ReportHistory() { emit historyChanged(CanUndo(), CanRedo()); }

void TChildForm::HistoryMoved() {
  Image1->Changed();
  FitImageToBitmap();
  // The picture is no longer the one saved last (or it is again, which nothing tracks):
  // closing asks, so no state reached by undo or redo is lost unasked.
  Modified = true;
  ReportHistory();
}

void TChildForm::DoUndo() {
  if (!CanUndo()) return;
  history_.Undo();
  HistoryMoved();
}

void TChildForm::DoRedo() {
  if (!CanRedo()) return;
  history_.Redo();
  HistoryMoved();
}

quorv::TBitmap TChildForm::Picture() const {
  quorv::TBitmap picture = Image1->Bitmap();
  quorv::DrawMarkupInto(picture, Markup.Objects());
  return picture;
}

void TChildForm::ReplaceImage(quorv::TBitmap image) {
  quorv::TBitmap& shown = Image1->Bitmap();
  std::swap(shown, image);  // image: the picture before the change
  std::unique_ptr<quorv::TEditStep> step;
  try {
    step = quorv::PixelChangeStep(shown, std::move(image));
  } catch (...) {
    std::swap(shown, image);
    throw;
  }
  try {
    // The markup is in the new picture: its objects go in the same step.
    if (!Markup.Objects().empty()) {
      auto group = std::make_unique<quorv::TStepGroup>();
      group->Add(MarkupChangeStep(Markup, Markup.Objects(), {}));
      group->Add(std::move(step));
      step = std::move(group);
      Markup.SetObjects({});
    }
    history_.Record(std::move(step));
  } catch (...) {
    if (step) step->Undo();
    throw;
  }
  Image1->Changed();
  FitImageToBitmap();
  Modified = true;
  ReportHistory();
}

void TChildForm::RecordStep(std::unique_ptr<quorv::TEditStep> step) {
  history_.Record(std::move(step));
  Modified = true;
  ReportHistory();
}

// --- closing ---

bool TChildForm::FormCloseQuery() {
  // In task-tray residence nothing is asked and nothing changes.
  if (InTrayResidence && InTrayResidence()) return true;
  ForceClose = true;
  if (!Modified) return true;
  const auto answer =
      MessageDlg(this, "[" + windowTitle() + "] は保存されていません.保存しますか?",
                 QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort);
  if (answer == QMessageBox::Yes) {
    // A cancelled or failed save keeps the window open.
    emit saveAsNeeded(this);
    if (IsUntitled() || Modified) {
      ForceClose = false;
      return false;
    }
    return true;
  }
  if (answer == QMessageBox::No) return true;
  ForceClose = false;  // Abort, or the box closed without an answer
  return false;
}

void TChildForm::FormClose(QCloseEvent* event) {
  if (ForceClose) {
    emit closing();
    QMdiSubWindow::closeEvent(event);  // destroyed with its history (delete on close)
    return;
  }
  event->ignore();
  showMinimized();
}

void TChildForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose(event);
}
