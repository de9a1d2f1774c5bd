/*
 * Connects the copy and paste commands to the clipboard functions. The constructor registers three
 * format names and keeps their ids, which the file-byte copies later pass back to say what they
 * offer.
 */
#include "features/filecommands/ClipboardCommands.h"

#include "core/imagefiles/ImageFiles.h"
#include "features/filecommands/Clipboard.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Frame.h"

TClipboardCommands::TClipboardCommands(TFrame& frame)
    : frame_(frame),
      CID_GIF(quorv::RegisterClipboardFormat("GIF")),
      CID_JPG(quorv::RegisterClipboardFormat("JFIF")),
      CID_PNG(quorv::RegisterClipboardFormat("PNG")) {}

void TClipboardCommands::MenuCopyClick(TChildForm* target) {
  if (const TChildForm* w = target ? target : frame_.ActiveChild())
    quorv::CopyBitmapToClipboard(w->Picture());
  // Outside the condition, so the menu is refreshed even when there was no window to copy.
  frame_.RefreshEditMenu();
}

// The active picture encoded as Save writes a file of the extension, as the only
// content of the clipboard under the registered format.
void TClipboardCommands::CopyAsFile(int formatId, const char* extension) {
  const TChildForm* w = frame_.ActiveChild();
  if (!w) return;
  // The id leads back to its name, so the JPEG bytes are offered as "JFIF" and also as image/jpeg.
  quorv::CopyBytesToClipboard(formatId, quorv::EncodeImage(w->Picture(), extension));
}

void TClipboardCommands::MenuJPGClick() { CopyAsFile(CID_JPG, ".JPG"); }
void TClipboardCommands::MenuPNGClick() { CopyAsFile(CID_PNG, ".PNG"); }
void TClipboardCommands::MenuGIFClick() { CopyAsFile(CID_GIF, ".GIF"); }

// ClipboardBitmap throws when there is no usable image, so no empty window is opened.
void TClipboardCommands::MenuPasteClick() { frame_.NewChildForm(quorv::ClipboardBitmap()); }
