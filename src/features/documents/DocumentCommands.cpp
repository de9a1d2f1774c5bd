/*
 * Passes the edit, cut and mosaic commands on to the active image window. The window is asked from
 * the frame at each click and not kept, so a closed one is never used later. Fixed-size cuts first
 * store their size in the window and then switch its mode, while the mosaic commands differ only
 * in the kind they pass.
 */
#include "features/documents/DocumentCommands.h"

#include <memory>

#include "core/pixelops/Mosaic.h"
#include "features/documents/CutSizeUnit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Dialogs.h"
#include "ui/seams/Frame.h"

void TDocumentCommands::MenuUndoClick() {
  if (TChildForm* child = frame_.ActiveChild()) child->DoUndo();
}

void TDocumentCommands::MenuRedoClick() {
  if (TChildForm* child = frame_.ActiveChild()) child->DoRedo();
}

void TDocumentCommands::MenuCutClick() {
  if (TChildForm* child = frame_.ActiveChild()) child->CutMode();
}

void TDocumentCommands::CutFixedSize(int size) {
  TChildForm* child = frame_.ActiveChild();
  if (!child) return;
  // The size goes in before CutSizeMode, so that the mode starts with it and not with that of an
  // earlier cut.
  child->CX = size;
  child->CY = size;
  child->CutSizeMode();
}

void TDocumentCommands::MenuCut16Click() { CutFixedSize(16); }
void TDocumentCommands::MenuCut24Click() { CutFixedSize(24); }
void TDocumentCommands::MenuCut32Click() { CutFixedSize(32); }

void TDocumentCommands::MenuCutAsClick() {
  TChildForm* child = frame_.ActiveChild();
  if (!child) return;
  const auto dialog = std::make_unique<TCutSize>(frame_.Window());
  // Replaces the dialog's own start values with the last accepted size.
  dialog->XValue->SetValue(CutSizeX);
  dialog->YValue->SetValue(CutSizeY);
  // A cancel leaves both the remembered size and the window untouched. After an accepted 100 by
  // 50, the next dialog opens with 100 and 50.
  if (Prompter().ShowModal(*dialog) != QDialog::Accepted) return;
  CutSizeX = dialog->XValue->Value();
  CutSizeY = dialog->YValue->Value();
  child->CX = CutSizeX;
  child->CY = CutSizeY;
  child->CutSizeMode();
}

void TDocumentCommands::menuMozRoughClick() {
  if (TChildForm* child = frame_.ActiveChild()) child->MosaicMode(int(quorv::TMosaicKind::Rough));
}

void TDocumentCommands::menuMozFineClick() {
  if (TChildForm* child = frame_.ActiveChild()) child->MosaicMode(int(quorv::TMosaicKind::Fine));
}

void TDocumentCommands::MenuBlueClick() {
  if (TChildForm* child = frame_.ActiveChild()) child->MosaicMode(int(quorv::TMosaicKind::Blur));
}

void TDocumentCommands::MenuBlueSClick() {
  if (TChildForm* child = frame_.ActiveChild())
    child->MosaicMode(int(quorv::TMosaicKind::StrongBlur));
}
