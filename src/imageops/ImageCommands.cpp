// The frame's commands that change the whole image of the active image window:
// rotate, flip, colour depth, the monochrome conversions and the negative. The
// pixel work is done by the core; here it is put on screen as one undoable edit.
#include <QAction>
#include <functional>

#include "documents/ChildUnit.h"
#include "imageops/ColorDepth.h"
#include "imageops/Monochrome.h"
#include "imageops/Negative.h"
#include "imageops/RotateFlip.h"
#include "shell/MainUnit.h"

namespace {

// Works on a copy of the active window's image; only when the work succeeded is
// the undo copy taken and the image replaced.
void TransformActive(TChildForm* child, const std::function<void(quorv::TBitmap&)>& work) {
  if (!child) return;
  quorv::TBitmap result = child->Image1->Bitmap();
  work(result);
  child->ReplaceImage(result);
}

}  // namespace

void TMainForm::ConnectImageCommands() {
  On(MenuResize, &TMainForm::MenuResizeClick);
  On(BtnResize, &TMainForm::MenuResizeClick);
  On(MenuRotateL, &TMainForm::MenuRotateLClick);
  On(SMenuRotateL, &TMainForm::MenuRotateLClick);
  On(MenuRotateR, &TMainForm::MenuRotateRClick);
  On(SMenuRotateR, &TMainForm::MenuRotateRClick);
  On(MenuReverseV, &TMainForm::MenuReverseVClick);
  On(SMenuReverseV, &TMainForm::MenuReverseVClick);
  On(MenuReverseH, &TMainForm::MenuReverseHClick);
  On(SMenuReverseH, &TMainForm::MenuReverseHClick);
  On(MenuC4bit, &TMainForm::MenuC4bitClick);
  On(PopC4bit, &TMainForm::MenuC4bitClick);
  On(MenuC8bit, &TMainForm::MenuC8bitClick);
  On(PopC8bit, &TMainForm::MenuC8bitClick);
  On(MenuC24bit, &TMainForm::MenuC24bitClick);
  On(PopC24bit, &TMainForm::MenuC24bitClick);
  for (QAction* item :
       {MenuGrayScale, MenuDither, N2B1, MenuOCRDark, MenuOCRNormal, MenuOCRLite, SMenuGrayScale,
        SMenuDither, SMenuMono, SMenuOCRDark, SMEnuOCRNormal, SMenuOCRLite})
    connect(item, &QAction::triggered, this,
            [this, item] { Guarded([this, item] { MenuGrayScaleClick(item); }); });
  On(MenuNP, &TMainForm::MenuNegaPosiClick);
}

void TMainForm::RotateImage(int Direction) {
  const auto dir = Direction == 1 ? quorv::TRotation::Left : quorv::TRotation::Right;
  TransformActive(ActiveChild(), [dir](quorv::TBitmap& b) { quorv::RotateImage(b, dir); });
}

void TMainForm::FlipImage(int Direction) {
  const auto how = Direction == 1 ? quorv::TFlip::Vertical : quorv::TFlip::Horizontal;
  TransformActive(ActiveChild(), [how](quorv::TBitmap& b) { quorv::FlipImage(b, how); });
}

void TMainForm::MenuRotateLClick() { RotateImage(1); }
void TMainForm::MenuRotateRClick() { RotateImage(0); }
void TMainForm::MenuReverseVClick() { FlipImage(1); }
void TMainForm::MenuReverseHClick() { FlipImage(0); }

void TMainForm::ChangeDepth(quorv::TNkPixelFormat depth) {
  TransformActive(ActiveChild(), [depth](quorv::TBitmap& b) { quorv::ChangeColorDepth(b, depth); });
}

void TMainForm::MenuC4bitClick() { ChangeDepth(quorv::TNkPixelFormat::nkPf4Bit); }
void TMainForm::MenuC8bitClick() { ChangeDepth(quorv::TNkPixelFormat::nkPf8Bit); }
void TMainForm::MenuC24bitClick() { ChangeDepth(quorv::TNkPixelFormat::nkPf24Bit); }

void TMainForm::MenuGrayScaleClick(QAction* Sender) {
  TChildForm* child = ActiveChild();
  if (!child || !Sender) return;
  const auto command = quorv::MonoCommandForCaption(Sender->text().toStdString());
  if (!command) return;
  TransformActive(child, [&](quorv::TBitmap& b) { quorv::ApplyMonochrome(b, *command); });
}

void TMainForm::MenuNegaPosiClick() {
  TChildForm* child = ActiveChild();
  if (!child) return;
  // The undo copy comes first here: a failure leaves it holding the unchanged image.
  child->SetUndo();
  quorv::TBitmap result = child->Image1->Bitmap();
  quorv::NegateImage(result);
  child->ReplaceImage(result, TChildForm::TUndoCopy::Taken);
}
