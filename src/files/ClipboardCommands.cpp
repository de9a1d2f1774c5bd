// The frame's clipboard commands: copy as a bitmap, copy as JPEG, PNG or GIF file
// bytes, and paste into a new image window.
#include "documents/ChildUnit.h"
#include "files/Clipboard.h"
#include "files/ImageFiles.h"
#include "shell/MainUnit.h"

void TMainForm::ConnectClipboardCommands() {
  On(MenuCopy, &TMainForm::MenuCopyClick);
  On(BtnCopy, &TMainForm::MenuCopyClick);
  On(MenuJPG, &TMainForm::MenuJPGClick);
  On(MenuPNG, &TMainForm::MenuPNGClick);
  On(MenuGIF, &TMainForm::MenuGIFClick);
  On(MenuPaste, &TMainForm::MenuPasteClick);
  On(BtnPaste, &TMainForm::MenuPasteClick);
}

void TMainForm::RegisterClipboardFormats() {
  CID_GIF = quorv::RegisterClipboardFormat("GIF");
  CID_JPG = quorv::RegisterClipboardFormat("JFIF");
  CID_PNG = quorv::RegisterClipboardFormat("PNG");
  MenuGIF->setEnabled(CID_GIF != 0);
  MenuJPG->setEnabled(CID_JPG != 0);
  MenuPNG->setEnabled(CID_PNG != 0);
}

void TMainForm::MenuCopyClick() {
  if (const TChildForm* w = ActiveChild()) quorv::CopyBitmapToClipboard(w->Image1->Bitmap());
  E1Click();
}

// The active picture encoded as Save writes a file of the extension, as the only
// content of the clipboard under the registered format.
void TMainForm::CopyAsFile(int formatId, const char* extension) {
  const TChildForm* w = ActiveChild();
  if (!w) return;
  quorv::CopyBytesToClipboard(formatId, quorv::EncodeImage(w->Image1->Bitmap(), extension));
}

void TMainForm::MenuJPGClick() { CopyAsFile(CID_JPG, ".JPG"); }
void TMainForm::MenuPNGClick() { CopyAsFile(CID_PNG, ".PNG"); }
void TMainForm::MenuGIFClick() { CopyAsFile(CID_GIF, ".GIF"); }

void TMainForm::MenuPasteClick() { NewChildForm(quorv::ClipboardBitmap()); }
