// The frame's commands of the image documents: undo, the rubber-band and
// fixed-size cuts, and the region mosaic. Each acts on the active image window and
// does nothing when there is none.
#include <QAction>
#include <memory>

#include "controls/SpinEdit.h"
#include "documents/ChildUnit.h"
#include "documents/CutSizeUnit.h"
#include "imageops/Mosaic.h"
#include "shell/Dialogs.h"
#include "shell/MainUnit.h"

// Each command has two actions that lead to the same handler, so both ways of giving it behave
// alike.
void TMainForm::ConnectDocumentCommands() {
  On(MenuUndo, &TMainForm::MenuUndoClick);
  On(BtnUndo, &TMainForm::MenuUndoClick);
  On(MenuCut, &TMainForm::MenuCutClick);
  On(BtnCut, &TMainForm::MenuCutClick);
  On(MenuCut16, &TMainForm::MenuCut16Click);
  On(SMenuCut16, &TMainForm::MenuCut16Click);
  On(MenuCut24, &TMainForm::MenuCut24Click);
  On(SMenuCut24, &TMainForm::MenuCut24Click);
  On(MenuCut32, &TMainForm::MenuCut32Click);
  On(SMenuCut32, &TMainForm::MenuCut32Click);
  On(MenuCutAs, &TMainForm::MenuCutAsClick);
  On(SMenuCutAs, &TMainForm::MenuCutAsClick);
  On(menuMozRough, &TMainForm::menuMozRoughClick);
  On(SMenuMozRough, &TMainForm::menuMozRoughClick);
  On(menuMozFine, &TMainForm::menuMozFineClick);
  On(SMenuMozFine, &TMainForm::menuMozFineClick);
  On(MenuBlue, &TMainForm::MenuBlueClick);
  On(SMenuBlue, &TMainForm::MenuBlueClick);
  On(MenuBlueS, &TMainForm::MenuBlueSClick);
  On(S1, &TMainForm::MenuBlueSClick);
}

void TMainForm::MenuUndoClick() {
  if (TChildForm* child = ActiveChild()) child->DoUndo();
}

void TMainForm::MenuCutClick() {
  if (TChildForm* child = ActiveChild()) child->CutMode();
}

// Starts a square cut. CX and CY are set before CutSizeMode, which gets no size as an argument.
// CutSizeX and CutSizeY stay as they are: after 40 by 30 was accepted in the dialog, a 24 cut
// gives the child 24 by 24, and the dialog still opens with 40 and 30.
void TMainForm::CutFixedSize(int size) {
  TChildForm* child = ActiveChild();
  if (!child) return;
  child->CX = size;
  child->CY = size;
  child->CutSizeMode();
}

void TMainForm::MenuCut16Click() { CutFixedSize(16); }
void TMainForm::MenuCut24Click() { CutFixedSize(24); }
void TMainForm::MenuCut32Click() { CutFixedSize(32); }

void TMainForm::MenuCutAsClick() {
  TChildForm* child = ActiveChild();
  // Checked before the dialog, so that no size is asked for when there is no image window to cut.
  if (!child) return;
  const auto dialog = std::make_unique<TCutSize>(this);
  dialog->XValue->SetValue(CutSizeX);
  dialog->YValue->SetValue(CutSizeY);
  // A cancelled dialog leaves both the remembered size and the child's size unchanged.
  if (Prompter().ShowModal(*dialog) != QDialog::Accepted) return;
  CutSizeX = dialog->XValue->Value();
  CutSizeY = dialog->YValue->Value();
  child->CX = CutSizeX;
  child->CY = CutSizeY;
  child->CutSizeMode();
}

// This and the next three handlers differ only in the kind, which MosaicMode takes as an int,
// hence the casts.
void TMainForm::menuMozRoughClick() {
  if (TChildForm* child = ActiveChild()) child->MosaicMode(int(quorv::TMosaicKind::Rough));
}

void TMainForm::menuMozFineClick() {
  if (TChildForm* child = ActiveChild()) child->MosaicMode(int(quorv::TMosaicKind::Fine));
}

// The name says blue, but the kind is the blur; MenuBlueSClick starts the strong one.
void TMainForm::MenuBlueClick() {
  if (TChildForm* child = ActiveChild()) child->MosaicMode(int(quorv::TMosaicKind::Blur));
}

void TMainForm::MenuBlueSClick() {
  if (TChildForm* child = ActiveChild()) child->MosaicMode(int(quorv::TMosaicKind::StrongBlur));
}
