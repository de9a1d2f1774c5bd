/*
 * Builds the image window from nested widgets: a scroll area, a host that sets its scroll range,
 * and the image control on the host. A resize of the control comes back through the event filter,
 * which fits the host again, so code that changes the picture's size need only resize the control.
 * A close request goes through closeEvent, which first asks FormCloseQuery, and that sets
 * ForceClose.
 */
#include "documents/ChildUnit.h"

#include <QCloseEvent>
#include <QEvent>
#include <QScrollArea>

#include "shell/CommandPictures.h"
#include "shell/MainUnit.h"

TChildForm::TChildForm(QWidget* parent) : QMdiSubWindow(parent) {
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
  Image1->resize(105, 105);
  Image1->installEventFilter(this);
  PlaceImage1();
  ScrollBox1->setWidget(imageHost_);
  setWidget(ScrollBox1);
  FormCreate();
}

void TChildForm::FormCreate() {
  UndoBmp = quorv::TBitmap();
  Cutting = false;
  ForceClose = false;
  CanUndo = false;
  Modified = true;
}

void TChildForm::PlaceImage1() {
  Image1->move(-2, 0);
  // The control's first two columns lie left of the host and are cut off, so the host is two
  // pixels narrower: 105 gives 103, and a width below 2 gives 0.
  imageHost_->resize(std::max(0, Image1->width() - 2), Image1->height());
}

bool TChildForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::Resize) PlaceImage1();
  return QMdiSubWindow::eventFilter(watched, event);
}

void TChildForm::FitImageToBitmap() {
  Image1->resize(Image1->Bitmap().Width(), Image1->Bitmap().Height());
}

void TChildForm::FormActivate() {
  if (MainForm) MainForm->SetUndoEnabled(CanUndo);
}

bool TChildForm::IsUntitled() const { return windowTitle().startsWith(kUntitledPrefix); }

bool TChildForm::FormCloseQuery() {
  ForceClose = true;
  return true;
}

void TChildForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}
