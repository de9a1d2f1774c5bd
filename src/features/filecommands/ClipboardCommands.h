// The clipboard commands: copy as a bitmap, copy as JPEG, PNG or GIF file bytes,
// and paste into a new image window.
#pragma once

class TChildForm;
class TFrame;

class TClipboardCommands {
 public:
  // Registers the clipboard formats "GIF", "JFIF" and "PNG".
  explicit TClipboardCommands(TFrame& frame);

  // Copies the given image window (the active one when none is given).
  void MenuCopyClick(TChildForm* target = nullptr);
  void MenuJPGClick();
  void MenuPNGClick();
  void MenuGIFClick();
  void MenuPasteClick();

 private:
  void CopyAsFile(int formatId, const char* extension);

  TFrame& frame_;
  // Ids of the registered clipboard formats.
  int CID_GIF = 0, CID_JPG = 0, CID_PNG = 0;
};
