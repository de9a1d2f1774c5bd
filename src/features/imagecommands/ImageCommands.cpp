// The pixel work is done by the core; here it is put on screen as one undoable edit.
#include "features/imagecommands/ImageCommands.h"

#include <QAction>
#include <functional>
#include <utility>

#include "core/pixelops/ColorDepth.h"
#include "core/pixelops/Monochrome.h"
#include "core/pixelops/Negative.h"
#include "core/pixelops/RotateFlip.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Frame.h"

namespace {

// Works on a copy of the active window's picture (its markup drawn in); only when the
// work succeeded does the image change, as one step of the window's history.
void TransformActive(TChildForm* child, const std::function<void(quorv::TBitmap&)>& work) {
  if (!child) return;
  quorv::TBitmap result = child->Picture();
  work(result);
  child->ReplaceImage(std::move(result));
}

}  // namespace

void TImageCommands::RotateImage(int Direction) {
  const auto dir = Direction == 1 ? quorv::TRotation::Left : quorv::TRotation::Right;
  TransformActive(frame_.ActiveChild(), [dir](quorv::TBitmap& b) { quorv::RotateImage(b, dir); });
}

void TImageCommands::FlipImage(int Direction) {
  const auto how = Direction == 1 ? quorv::TFlip::Vertical : quorv::TFlip::Horizontal;
  TransformActive(frame_.ActiveChild(), [how](quorv::TBitmap& b) { quorv::FlipImage(b, how); });
}

void TImageCommands::MenuRotateLClick() { RotateImage(1); }
void TImageCommands::MenuRotateRClick() { RotateImage(0); }
void TImageCommands::MenuReverseVClick() { FlipImage(1); }
void TImageCommands::MenuReverseHClick() { FlipImage(0); }

void TImageCommands::ChangeDepth(quorv::TNkPixelFormat depth) {
  TransformActive(frame_.ActiveChild(),
                  [depth](quorv::TBitmap& b) { quorv::ChangeColorDepth(b, depth); });
}

void TImageCommands::MenuC4bitClick() { ChangeDepth(quorv::TNkPixelFormat::nkPf4Bit); }
void TImageCommands::MenuC8bitClick() { ChangeDepth(quorv::TNkPixelFormat::nkPf8Bit); }
void TImageCommands::MenuC24bitClick() { ChangeDepth(quorv::TNkPixelFormat::nkPf24Bit); }

void TImageCommands::MenuGrayScaleClick(QAction* Sender) {
  TChildForm* child = frame_.ActiveChild();
  if (!child || !Sender) return;
  const auto command = quorv::MonoCommandForCaption(Sender->text().toStdString());
  if (!command) return;
  TransformActive(child, [&](quorv::TBitmap& b) { quorv::ApplyMonochrome(b, *command); });
}

void TImageCommands::MenuNegaPosiClick() {
  TransformActive(frame_.ActiveChild(), [](quorv::TBitmap& b) { quorv::NegateImage(b); });
}
