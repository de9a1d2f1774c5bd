/*
 * Builds a fixed-size dialog that asks for an X and a Y value in two spin boxes and ends through
 * accept or reject. It hands nothing back itself: the caller sets the spin boxes before showing it
 * and reads them after an accept. Placement and focus wait until the dialog is shown.
 */
#include "features/documents/CutSizeUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "ui/controls/SpinEdit.h"
#include "ui/controls/WindowPlacement.h"

TCutSize::TCutSize(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("CutSize");
  setWindowTitle("切り取りサイズ設定");
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  // 193 holds the controls, as YValue ends at 113 + 64 = 177; a larger TitleFitWidth only adds
  // room on the right.
  setFixedSize(std::max(193, TitleFitWidth(*this)), 76);

  Label1 = new QLabel("X", this);
  Label1->move(12, 11);
  XValue = new TSpinEdit(4, 500, this);
  XValue->setObjectName("XValue");
  XValue->setGeometry(24, 8, 65, 22);
  XValue->SetValue(32);
  Label2 = new QLabel("Y", this);
  Label2->move(101, 11);
  YValue = new TSpinEdit(4, 500, this);
  YValue->setObjectName("YValue");
  YValue->setGeometry(113, 8, 64, 22);
  YValue->SetValue(32);
  Button1 = new QPushButton("&OK", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(20, 43, 75, 25);
  Button2 = new QPushButton("中止(&C)", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(101, 43, 75, 25);
  Button2->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(Button2, Button1);
  setTabOrder(Button1, XValue);
  setTabOrder(XValue, YValue);
}

void TCutSize::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore, and must not move the
  // dialog or take the focus again.
  if (!event->spontaneous()) FormShow();
}

void TCutSize::FormShow() {
  if (QWidget* frame = parentWidget()) PlaceFrameAt(*this, frame->pos() + QPoint(4, 4), *frame);
  Button2->setFocus();
}
