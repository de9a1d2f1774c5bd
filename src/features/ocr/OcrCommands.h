// Text recognition in the program: 「文字認識(&R)」 reads the whole picture of the active
// image window, 「範囲を文字認識(&A)」 the rectangle dragged on it. The picture read is
// the window's picture with its markup drawn in; it stays as it is and nothing goes
// into the window's history. Reading runs on a thread of its own (OcrProgress.h); the
// text then shows in a small dialog (OcrTextForm.h), and goes to the clipboard at once
// when the settings ask for it.
#pragma once

#include <optional>

#include "core/desktop/DesktopServices.h"
#include "core/ocr/TextRecognition.h"
#include "core/settings/StoredOptions.h"

class TChildForm;
class TFrame;

namespace quorv {

// What the engine is asked for: the settings' languages and direction, and the part of
// a width x height picture that lies in region (all of it for none).
TOcrOptions OcrOptionsFor(const TOcrSettings& settings, int width, int height,
                          const std::optional<TRect>& region);

}  // namespace quorv

class TOcrCommands {
 public:
  explicit TOcrCommands(TFrame& frame) : frame_(frame) {}

  // The settings' choices (the frame reads and writes them with the other options).
  quorv::TOcrSettings Options;

  void MenuOCRReadClick();
  void MenuOCRRegionClick();

 private:
  // Starts reading the window's picture (a reading still running there stops first).
  void Read(TChildForm& child, const std::optional<quorv::TRect>& region);
  // What the reading gave: the text in the dialog, or the reason there is none.
  void Finished(const quorv::TOcrResult& result);

  TFrame& frame_;
};
