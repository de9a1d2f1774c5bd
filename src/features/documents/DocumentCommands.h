// The commands of the image documents: undo and redo, the rubber-band and fixed-size cuts,
// and the region mosaic. Each acts on the active image window and does nothing
// when there is none.
#pragma once

class TFrame;

class TDocumentCommands {
 public:
  explicit TDocumentCommands(TFrame& frame) : frame_(frame) {}

  void MenuUndoClick();
  void MenuRedoClick();
  void MenuCutClick();
  void MenuCut16Click();
  void MenuCut24Click();
  void MenuCut32Click();
  void MenuCutAsClick();
  void menuMozRoughClick();
  void menuMozFineClick();
  void MenuBlueClick();
  void MenuBlueSClick();

 private:
  // Arms the fixed-size cut of the active image window at size x size.
  void CutFixedSize(int size);

  TFrame& frame_;
  // The last size given to "指定(&N)...".
  int CutSizeX = 32, CutSizeY = 32;
};
