// The commands that change the whole image of the active image window: resize,
// rotate, flip, colour depth, the monochrome conversions and the negative.
#pragma once

#include "core/bitmap/NkDIB.h"

class QAction;
class TFrame;

class TImageCommands {
 public:
  explicit TImageCommands(TFrame& frame) : frame_(frame) {}

  void MenuResizeClick();
  void MenuRotateLClick();
  void MenuRotateRClick();
  void MenuReverseVClick();
  void MenuReverseHClick();
  void MenuC4bitClick();
  void MenuC8bitClick();
  void MenuC24bitClick();
  // The six monochrome commands, told apart by the caption of the clicked item.
  void MenuGrayScaleClick(QAction* Sender);
  void MenuNegaPosiClick();

 private:
  // Argument 1: left (counter-clockwise), 0: right.
  void RotateImage(int Direction);
  // Argument 1: upside down, 0: mirrored left to right.
  void FlipImage(int Direction);
  void ChangeDepth(quorv::TNkPixelFormat depth);

  TFrame& frame_;
};
