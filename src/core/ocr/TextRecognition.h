// Reading text out of a picture: Japanese and English, horizontal and vertical, with
// Tesseract. The picture is prepared with our own pixel operations first (see
// OcrPrepare.h), and the engine's words are joined into clean text (OcrText.h).
// Plain C++: the program runs it on a worker thread, the CLI on its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/desktop/DesktopServices.h"
#include "core/ocr/OcrControl.h"

namespace quorv {

struct TOcrOptions {
  // Tesseract language names joined with '+', e.g. "jpn+eng".
  std::string languages = "jpn+eng";
  TOcrDirection direction = TOcrDirection::Auto;
  // Only this part of the picture is read (device pixels); nullopt: all of it.
  std::optional<TRect> region;
  // The folder of the language data (<name>.traineddata); empty: the system's.
  std::string dataFolder;
};

enum class TOcrStatus {
  Ok,          // text holds what was read
  Empty,       // nothing readable was found
  NoLanguage,  // the language data is not installed (message names it)
  BadRegion,   // the region lies outside the picture or is empty
  Cancelled,   // the cancel flag was raised
  Failed       // the engine could not start or failed
};

struct TOcrResult {
  TOcrStatus status = TOcrStatus::Failed;
  std::string text;     // UTF-8, lines separated by '\n', no trailing newline
  std::string message;  // a one-line message in Japanese when status is not Ok
};

// Reads the text of `picture` (any pixel format). Blocks until done or cancelled;
// safe to call from several threads at once, each with its own call.
TOcrResult RecognizeText(const TBitmap& picture, const TOcrOptions& options,
                         const TOcrControl& control = {});

// The language names this machine has data for (e.g. {"eng", "jpn", "jpn_vert"}),
// for the settings dialog.
std::vector<std::string> InstalledOcrLanguages();

}  // namespace quorv
