// One Tesseract engine: a set of languages loaded once, then pictures read one after
// another. An engine is used by one thread at a time; threads reading at once each
// have their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ocr/OcrText.h"

namespace tesseract {
class TessBaseAPI;
}

namespace quorv {

// A grey picture, 8 bits a pixel, rows without padding.
struct TGreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t* Row(int y) { return pixels.data() + size_t(y) * width; }
  const uint8_t* Row(int y) const { return pixels.data() + size_t(y) * width; }
};

// How the engine lays out the picture it reads.
enum class TOcrLayout {
  Page,          // find the blocks, lines and their direction itself
  Block,         // one block of horizontal lines
  VerticalBlock  // one block of vertical columns
};

// What a read reports back while it runs.
struct TOcrWatch {
  const std::atomic<bool>* cancel = nullptr;
  std::function<void(int percent)> progress;  // 0..100 of this read
};

// A block of text the page layout found.
struct TLayoutBlock {
  TRect box;              // in the picture's pixels
  bool vertical = false;  // its lines are columns
  int lineThickness = 0;  // the median height of its lines (width of its columns)
};

class TOcrEngine {
 public:
  // Loads `languages` ("jpn+eng") from the data folder. Throws std::runtime_error
  // when the engine does not start.
  TOcrEngine(const std::string& dataFolder, const std::string& languages);
  ~TOcrEngine();
  TOcrEngine(const TOcrEngine&) = delete;
  TOcrEngine& operator=(const TOcrEngine&) = delete;

  // The data folder and languages it was loaded with.
  const std::string& Loaded() const { return loaded_; }

  // The blocks of text of the picture in reading order, from the page layout alone
  // (nothing is read).
  std::vector<TLayoutBlock> FindBlocks(const TGreyImage& picture);

  // Reads the picture; boxes come back in its pixels. False when the watch's cancel
  // flag stopped the read.
  bool Read(const TGreyImage& picture, TOcrLayout layout, const TOcrWatch& watch,
            std::vector<TOcrBlock>& blocks);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  std::string loaded_;
};

// Engines are kept after a reading for the next one, since loading a language's data
// takes a good part of a second: Borrow hands out a kept engine of those languages or
// a new one, GiveBack keeps it (a few at most). Safe from any thread.
std::unique_ptr<TOcrEngine> BorrowEngine(const std::string& dataFolder,
                                         const std::string& languages);
void GiveBackEngine(std::unique_ptr<TOcrEngine> engine);

}  // namespace quorv
