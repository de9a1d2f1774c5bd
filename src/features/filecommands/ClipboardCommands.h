// The clipboard commands: copy as a bitmap, copy as JPEG, PNG or GIF file bytes,
// and paste into a new image window.
#pragma once

class TFrame;

class TClipboardCommands {
 public:
  // Registers the clipboard formats "GIF", "JFIF" and "PNG".
  explicit TClipboardCommands(TFrame& frame);

  void MenuCopyClick();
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
