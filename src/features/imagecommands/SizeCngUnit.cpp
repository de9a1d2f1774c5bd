/*
 * Runs the resize dialog from the menu command to the finished image. On showing, FormShow takes
 * the active window's picture and its size; an edit of one field then recalculates the other two
 * from that original size and stretches the window's image control as a preview. Pixels are
 * resampled only when one of the two working buttons is pressed, from the picture taken and not
 * from the preview. Every button ends in done, which undoes the preview unless the image was
 * replaced.
 */
#include "features/imagecommands/SizeCngUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

#include "core/pixelops/PictFilters.h"
#include "features/imagecommands/ImageCommands.h"
#include "ui/controls/SpinEdit.h"
#include "ui/controls/WindowPlacement.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Dialogs.h"
#include "ui/seams/Frame.h"

namespace {

// Truncation toward zero into the range of the fields (an image of width or height
// 0 gives infinite or undefined ratios, which must not reach the integer cast).
int Truncate(double v) {
  // Tested first because the comparisons below are false for NaN, so 0/0 would slip past both
  // limits to the cast.
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(std::trunc(v));
}

}  // namespace

TSizeChange::TSizeChange(QWidget* owner, TFrame& frame)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      frame_(frame) {
  setObjectName("SizeChange");
  setWindowTitle("サイズ変更");
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(std::max(256, TitleFitWidth(*this)), 86);

  Label1 = new QLabel("倍率(%)", this);
  Label1->move(8, 8);
  Label2 = new QLabel("幅", this);
  Label2->move(96, 8);
  Label3 = new QLabel("高さ", this);
  Label3->move(180, 8);
  PictScale = new TSpinEdit(1, 300, this);
  PictScale->setObjectName("PictScale");
  PictScale->setGeometry(8, 22, 57, 22);
  PictScale->SetValue(100);
  PictWidth = new TSpinEdit(0, 0, this);
  PictWidth->setObjectName("PictWidth");
  PictWidth->setGeometry(96, 22, 65, 22);
  PictWidth->SetValue(0);
  PictHeight = new TSpinEdit(0, 0, this);
  PictHeight->setObjectName("PictHeight");
  PictHeight->setGeometry(180, 22, 65, 22);
  PictHeight->SetValue(0);
  BtnCopyNew = new QPushButton("コピー(&Y)", this);
  BtnCopyNew->setObjectName("BtnCopyNew");
  BtnCopyNew->setGeometry(8, 52, 75, 25);
  BtnOverwrite = new QPushButton("置換(&O)", this);
  BtnOverwrite->setObjectName("BtnOverwrite");
  BtnOverwrite->setGeometry(89, 52, 75, 25);
  BtnCancel = new QPushButton("中止(&C)", this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(173, 52, 75, 25);
  BtnCancel->setDefault(true);

  // Connected after all three fields exist and hold their first values, because each handler
  // writes to the other two.
  auto onChange = [this](TSpinEdit* box, void (TSizeChange::*handler)()) {
    connect(box, &TSpinEdit::Change, this,
            [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); });
  };
  onChange(PictScale, &TSizeChange::PictScaleChange);
  onChange(PictWidth, &TSizeChange::PictWidthChange);
  onChange(PictHeight, &TSizeChange::PictHeightChange);
  connect(BtnCopyNew, &QPushButton::clicked, this, &TSizeChange::BtnCopyNewClick);
  connect(BtnOverwrite, &QPushButton::clicked, this, &TSizeChange::BtnOverwriteClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSizeChange::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, as after minimising; reading the picture
  // again then would throw away the size entered.
  if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

void TSizeChange::FormShow() {
  Bmp = quorv::TBitmap();
  replaced_ = false;
  TargetForm = frame_.ActiveChild();
  if (!TargetForm) return;
  Bmp = TargetForm->Picture();
  // Must be set before the fields are filled, since the fields' handlers divide by these two.
  OrgWidth = Bmp.Width();
  OrgHeight = Bmp.Height();
  PictWidth->SetValue(OrgWidth);
  PictHeight->SetValue(OrgHeight);
}

void TSizeChange::PictScaleChange() {
  const double s = PictScale->Value() / 100.0;
  {
    // Without the blockers the width's handler would recalculate the scale from a truncated width:
    // 50% of 33 gives 16, and 16/33 would turn the 50 into 48.
    const QSignalBlocker w(PictWidth), h(PictHeight);
    PictWidth->SetValue(Truncate(OrgWidth * s));
    PictHeight->SetValue(Truncate(OrgHeight * s));
  }
  PreviewSize();
}

void TSizeChange::PictWidthChange() {
  FollowRatio(double(PictWidth->Value()) / OrgWidth, PictHeight, OrgHeight);
}

void TSizeChange::PictHeightChange() {
  FollowRatio(double(PictHeight->Value()) / OrgHeight, PictWidth, OrgWidth);
}

void TSizeChange::FollowRatio(double r, TSpinEdit* other, int32_t otherOrg) {
  {
    const QSignalBlocker o(other), s(PictScale);
    other->SetValue(Truncate(otherOrg * r));
    // For a width of 500 in an 800 x 600 image r is 0.625: the height becomes 375 and the scale
    // shows 62. The lost fraction does not reach the result, as Resampled reads only width and
    // height.
    PictScale->SetValue(Truncate(r * 100));
  }
  PreviewSize();
}

void TSizeChange::PreviewSize() {
  // The image control stretches the unchanged picture to the proposed size.
  if (TargetForm) TargetForm->Image1->SetPixelSize(PictWidth->Value(), PictHeight->Value());
}

quorv::TBitmap TSizeChange::Resampled() {
  // A target below one pixel is refused by Resample before anything changes.
  quorv::TBitmap result =
      quorv::TBitmap::Uninitialized(std::max(0, PictWidth->Value()),
                                    std::max(0, PictHeight->Value()), quorv::TPixelFormat::pf24bit);
  quorv::Resample(Bmp, result, quorv::Lanczos3Filter, quorv::kLanczos3Support);
  return result;
}

void TSizeChange::EndPreview() {
  if (TargetForm) TargetForm->Image1->SetPixelSize(OrgWidth, OrgHeight);
}

void TSizeChange::BtnOverwriteClick() {
  if (TargetForm) {
    try {
      TargetForm->ReplaceImage(Resampled());
      // Reached only when neither the resampling nor the replacement threw, so after an error done
      // still restores the size.
      replaced_ = true;
    } catch (const std::exception& e) {
      EndPreview();
      ShowError(this, QString::fromUtf8(e.what()));
    }
  }
  // Also reached after a caught error or without a target, so mrOk alone does not mean that the
  // image changed.
  done(mrOk);
}

void TSizeChange::BtnCopyNewClick() {
  if (TargetForm) {
    try {
      const quorv::TBitmap resized = Resampled();
      EndPreview();
      frame_.NewChildForm(resized);
    } catch (const std::exception& e) {
      EndPreview();
      ShowError(this, QString::fromUtf8(e.what()));
    }
  }
  done(mrYes);
}

void TSizeChange::done(int result) {
  // After a replacement OrgWidth and OrgHeight describe the old image, and applying them would
  // stretch the new one to the old size.
  if (!replaced_) EndPreview();
  Bmp = quorv::TBitmap();
  QDialog::done(result);
}

void TImageCommands::MenuResizeClick() {
  QWidget& owner = *frame_.Window();
  const auto dialog = std::make_unique<TSizeChange>(&owner, frame_);
  // The dialog's top right corner sits 6 pixels inside the frame's.
  PlaceFrameAt(*dialog,
               QPoint(owner.x() + owner.frameGeometry().width() - FrameWidth(*dialog, owner) - 6,
                      owner.y() + 6),
               owner);
  // The target image is chosen only now, by the show event, not when the dialog is constructed.
  Prompter().ShowModal(*dialog);
}
