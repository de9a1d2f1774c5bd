// The region modes of an image window: the rubber-band cut, the fixed-size cut, the
// rubber-band mosaic and the rubber band that hands its rectangle to a command, driven
// by the image control's mouse events.
//
// Outlines are never drawn into the picture: the window keeps the one outline now
// shown and the image control inverts the pixels under it on screen, after painting
// the picture. So nothing that saves, copies or undoes the image ever sees one.
#include <QPainter>
#include <QString>
#include <algorithm>
#include <utility>

#include "core/pixelops/Mosaic.h"
#include "core/pixelops/RegionCut.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Dialogs.h"

namespace {

// The pixels that a one-pixel outline through both corners covers.
QRect BandOutline(int a, int b, int c, int d) {
  return QRect(QPoint(std::min(a, c), std::min(b, d)), QPoint(std::max(a, c), std::max(b, d)));
}

QString PointText(int x, int y) { return QString("座標(%1, %2)").arg(x).arg(y); }

}  // namespace

void TChildForm::Arm(bool fixedSize, bool mosaic) {
  // An outline of an earlier mode goes: nothing would ever take it away again.
  SetOutline(std::nullopt);
  Cutting = true;
  CutStart = false;
  CMode = fixedSize;
  CSStart = fixedSize;
  Mosaic = mosaic;
  takeRegion_ = nullptr;
  Image1->setCursor(Qt::CrossCursor);
}

void TChildForm::Disarm() {
  Cutting = false;
  CutStart = false;
  Image1->unsetCursor();
}

void TChildForm::CutMode() { Arm(false, false); }
void TChildForm::CutSizeMode() { Arm(true, false); }

void TChildForm::MosaicMode(int Mode) {
  Arm(false, true);
  MosaicKind = Mode;
}

void TChildForm::RegionMode(std::function<void(const QRect&)> take) {
  Arm(false, false);
  takeRegion_ = std::move(take);
}

void TChildForm::FormMouseMove(int X, int Y) {
  if (!Cutting) return;
  if (CMode) {
    CSStart = false;
    SetOutline(QRect(X, Y, CX + 1, CY + 1));
    emit statusText(PointText(X, Y));
  } else if (CutStart) {
    SetOutline(BandOutline(SX, SY, X, Y));
    emit statusText(PointText(SX, SY) + " - " + QString("(%1, %2)").arg(X).arg(Y));
  } else {
    emit statusText(PointText(X, Y));
  }
  OX = X;
  OY = Y;
}

void TChildForm::FormMouseDown(Qt::MouseButton Button, int X, int Y) {
  if (Button != Qt::LeftButton || !Cutting) return;
  if (CutStart) {
    FinishDrag(X, Y);
    return;
  }
  SX = X;
  SY = Y;
  OX = X;
  OY = Y;
  if (CMode) {
    SetOutline(std::nullopt);
    Disarm();
    OX = X + CX;
    OY = Y + CY;
    CreateCutBmp();
  } else {
    CutStart = true;
    emit statusText(PointText(X, Y));
  }
}

void TChildForm::FormMouseUp(Qt::MouseButton Button, int X, int Y) {
  if (Button == Qt::LeftButton && Cutting && CutStart) FinishDrag(X, Y);
}

void TChildForm::FinishDrag(int X, int Y) {
  // No move since the start corner: the band stays started and follows the pointer.
  if (SX == OX && SY == OY) return;
  SetOutline(std::nullopt);
  OX = X;
  OY = Y;
  Disarm();
  if (OX < SX) std::swap(SX, OX);
  if (OY < SY) std::swap(SY, OY);
  if (takeRegion_)
    std::exchange(takeRegion_, nullptr)(QRect(SX, SY, OX - SX, OY - SY));
  else if (Mosaic)
    CreateMosaic();
  else
    CreateCutBmp();
}

void TChildForm::CreateCutBmp() {
  emit openAsNew(quorv::CutRegion(Picture(), SX, SY, OX - SX, OY - SY));
}

void TChildForm::CreateMosaic() {
  const int w = OX - SX, h = OY - SY;
  if (!quorv::MosaicSizeAccepted(w, h)) {
    MessageDlg(this,
               QString::fromUtf8(quorv::kMosaicTooSmallMessage.data(),
                                 qsizetype(quorv::kMosaicTooSmallMessage.size())),
               QMessageBox::Warning, QMessageBox::Ok);
    return;
  }
  quorv::TBitmap result = Picture();
  quorv::MosaicRegion(result, SX, SY, w, h, quorv::TMosaicKind(MosaicKind));
  ReplaceImage(std::move(result));
}

void TChildForm::SetOutline(std::optional<QRect> outline) {
  if (outline_ == outline) return;
  outline_ = outline;
  Image1->update();
}

void TChildForm::PaintOutline(QPainter& painter) const {
  if (!outline_) return;
  // White in difference mode inverts every pixel under the line.
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  const QRect r = *outline_;
  const QRect edges[] = {
      QRect(r.left(), r.top(), r.width(), 1),
      QRect(r.left(), r.bottom(), r.width(), r.height() > 1 ? 1 : 0),
      QRect(r.left(), r.top() + 1, 1, r.height() - 2),
      QRect(r.right(), r.top() + 1, r.width() > 1 ? 1 : 0, r.height() - 2),
  };
  for (const QRect& e : edges)
    if (e.isValid()) painter.fillRect(e, Qt::white);
  painter.restore();
}
