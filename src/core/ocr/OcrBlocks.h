// Reading a page block by block: the page layout once, then each block enlarged to the
// size the engine reads best, inverted where its text is light on dark, and read in
// its own direction, on two threads with an engine set each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/ocr/OcrControl.h"
#include "core/ocr/OcrEngine.h"

namespace quorv {

// "jpn+eng" as {"jpn", "eng"}; empty names stay in the list.
std::vector<std::string> SplitLanguages(const std::string& languages);

// The languages read with: horizontal text with the given ones, vertical text with the
// vertical data of those that have it (jpn_vert for jpn).
struct TOcrLanguages {
  std::string horizontal;
  std::string vertical;
};
TOcrLanguages LanguagesFor(const std::string& languages);

// Reads the prepared page (grey, 24 bits, dark text on light) in the given direction;
// boxes come back in the page's pixels. Nothing when the control's flag stopped it.
std::optional<std::vector<TOcrBlock>> ReadBlocks(const TBitmap& page, const std::string& dataFolder,
                                                 const TOcrLanguages& languages,
                                                 TOcrDirection direction,
                                                 const TOcrControl& control);

}  // namespace quorv
