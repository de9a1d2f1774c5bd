/*
 * Runs Tesseract on grey pictures and turns its results into blocks, lines and symbols. A caller
 * takes an engine with BorrowEngine, calls FindBlocks for the layout or Read for the text, and
 * hands it back with GiveBackEngine; in between the engine is out of the pool, so no other
 * borrower can get it. The pool's mutex guards the list of kept engines, not their use. During
 * Read a TMonitor links Tesseract's callbacks to the caller's cancel flag and progress function.
 */
#include "core/ocr/OcrEngine.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <stdexcept>

namespace quorv {

namespace {

// The engine's monitor with the watch it reports to.
struct TMonitor : tesseract::ETEXT_DESC {
  const TOcrWatch* watch = nullptr;
  // Starts at -1 so that the first report goes out even at 0 percent.
  int reported = -1;
};

// Tesseract passes in the monitor's cancel_this and stops when this returns true. The cast holds
// only because Read stores a TMonitor pointer there.
bool CancelRead(void* monitor, int /*words*/) {
  const TOcrWatch& watch = *static_cast<TMonitor*>(monitor)->watch;
  return watch.cancel != nullptr && watch.cancel->load();
}

bool ReportProgress(tesseract::ETEXT_DESC* description, int, int, int, int) {
  auto* monitor = static_cast<TMonitor*>(description);
  // An unchanged percentage is dropped: 40, 40, 41 reaches the watch as 40, 41.
  if (monitor->watch->progress && monitor->progress != monitor->reported) {
    monitor->reported = monitor->progress;
    monitor->watch->progress(monitor->progress);
  }
  return true;
}

tesseract::PageSegMode SegMode(TOcrLayout layout) {
  switch (layout) {
    case TOcrLayout::Block:
      return tesseract::PSM_SINGLE_BLOCK;
    case TOcrLayout::VerticalBlock:
      return tesseract::PSM_SINGLE_BLOCK_VERT_TEXT;
    case TOcrLayout::Page:
      break;
  }
  // Page, and any value without a case, ends here.
  return tesseract::PSM_AUTO;
}

TRect SymbolBox(const tesseract::ResultIterator& it) {
  TRect box;
  it.BoundingBox(tesseract::RIL_SYMBOL, &box.left, &box.top, &box.right, &box.bottom);
  return box;
}

bool IsVerticalBlock(const tesseract::PageIterator& it) {
  tesseract::Orientation orientation;
  tesseract::WritingDirection direction;
  tesseract::TextlineOrder order;
  float deskew = 0;
  it.Orientation(&orientation, &direction, &order, &deskew);
  return direction == tesseract::WRITING_DIRECTION_TOP_TO_BOTTOM;
}

// The engine's symbols grouped in its blocks and lines.
// A lone vertical bar is the edge of a button or a separator, not text.
bool IsDrawing(const tesseract::ResultIterator& it) {
  // GetUTF8Text returns a new array that the caller must free. A null result counts as an empty
  // word, so not as a drawing.
  const std::unique_ptr<char[]> word(it.GetUTF8Text(tesseract::RIL_WORD));
  const std::string_view text = word ? word.get() : "";
  return text == "|" || text == "｜";
}

void CollectSymbols(tesseract::TessBaseAPI& api, std::vector<TOcrBlock>& blocks) {
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return;
  // The two new-flags stay raised until a symbol is kept. A line that opens with a skipped bar
  // still gets its entry from its first real symbol, and a block of nothing but skipped symbols
  // gets none.
  bool newBlock = true, newLine = true, drawing = false;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) newBlock = true;
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) newLine = true;
    if (it->IsAtBeginningOf(tesseract::RIL_WORD)) drawing = IsDrawing(*it);
    // In a do-while, continue jumps to the condition, so Next still moves on.
    if (drawing) continue;
    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
    if (!text || std::string_view(text.get()).find_first_not_of(" \t\n") == std::string_view::npos)
      continue;
    if (newBlock) blocks.push_back({{}, IsVerticalBlock(*it)});
    // A new block gets its first line in the same step, so lines.back() below has something to
    // refer to.
    if (newBlock || newLine) {
      TRect& box = blocks.back().lines.emplace_back().box;
      it->BoundingBox(tesseract::RIL_TEXTLINE, &box.left, &box.top, &box.right, &box.bottom);
    }
    newBlock = newLine = false;
    blocks.back().lines.back().symbols.push_back({text.get(), SymbolBox(*it)});
  } while (it->Next(tesseract::RIL_SYMBOL));
}

// The block at the iterator: its box, and its lines' shape and size.
TLayoutBlock LayoutBlock(const tesseract::PageIterator& block) {
  TLayoutBlock result;
  TRect& b = result.box;
  block.BoundingBox(tesseract::RIL_BLOCK, &b.left, &b.top, &b.right, &b.bottom);
  std::vector<int> heights, widths;
  // A copy walks the lines, so the caller's iterator stays on its block. The loop checks for the
  // block's last line before calling Next, which would otherwise run on into the following block.
  tesseract::PageIterator line(block);
  do {
    TRect l;
    if (line.BoundingBox(tesseract::RIL_TEXTLINE, &l.left, &l.top, &l.right, &l.bottom)) {
      heights.push_back(l.Height());
      widths.push_back(l.Width());
    }
  } while (!line.IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_TEXTLINE) &&
           line.Next(tesseract::RIL_TEXTLINE));
  // Without line boxes the thickness stays 0, and FindBlocks drops the block.
  if (heights.empty()) return result;
  std::sort(heights.begin(), heights.end());
  std::sort(widths.begin(), widths.end());
  // Heights and widths are sorted separately, so the two medians may come from different lines.
  const int height = heights[heights.size() / 2], width = widths[widths.size() / 2];
  // Columns are tall and narrow; the engine's layout says so too where it found them.
  result.vertical = height > 2 * width || (height > width && IsVerticalBlock(block));
  result.lineThickness = result.vertical ? width : height;
  return result;
}

// The engine's inner loops would start OpenMP threads of their own: on few cores they
// spin against each other and against our second reading thread, and make it slower.
void OneThreadPerReading() { omp_set_max_active_levels(0); }

// The key an engine is found by in the pool; the constructor and BorrowEngine must build it the
// same way.
std::string LoadedName(const std::string& dataFolder, const std::string& languages) {
  return dataFolder + '\n' + languages;
}

// The kept engines; never destroyed, so that no engine outlives the engine library's
// own statics at exit.
struct TEnginePool {
  static constexpr size_t kMostKept = 4;
  std::mutex mutex;
  std::vector<std::unique_ptr<TOcrEngine>> kept;
};
TEnginePool& Pool() {
  static auto* pool = new TEnginePool;
  return *pool;
}

}  // namespace

std::unique_ptr<TOcrEngine> BorrowEngine(const std::string& dataFolder,
                                         const std::string& languages) {
  {
    // The lock covers only the search. A new engine is loaded after it is released, so a slow load
    // does not hold up other threads.
    TEnginePool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    const std::string name = LoadedName(dataFolder, languages);
    const auto it = std::find_if(pool.kept.begin(), pool.kept.end(),
                                 [&](const auto& engine) { return engine->Loaded() == name; });
    if (it != pool.kept.end()) {
      std::unique_ptr<TOcrEngine> engine = std::move(*it);
      pool.kept.erase(it);
      return engine;
    }
  }
  return std::make_unique<TOcrEngine>(dataFolder, languages);
}

// The engine must not be null, since BorrowEngine calls Loaded() on the kept ones. New arrivals go
// to the back, so the one dropped from a full pool is the one given back longest ago.
void GiveBackEngine(std::unique_ptr<TOcrEngine> engine) {
  TEnginePool& pool = Pool();
  std::lock_guard lock(pool.mutex);
  if (pool.kept.size() >= TEnginePool::kMostKept) pool.kept.erase(pool.kept.begin());
  pool.kept.push_back(std::move(engine));
}

TOcrEngine::TOcrEngine(const std::string& dataFolder, const std::string& languages)
    : api_(std::make_unique<tesseract::TessBaseAPI>()), loaded_(LoadedName(dataFolder, languages)) {
  // The engine's own messages would reach standard error; the caller reports instead.
  const std::vector<std::string> names = {"debug_file"};
  // Matched with the names by position.
  const std::vector<std::string> values = {"/dev/null"};
  if (api_->Init(dataFolder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                 &names, &values, false) != 0)
    throw std::runtime_error("the text recognition engine did not start");
  // Light-on-dark text has been inverted before it gets here.
  api_->SetVariable("tessedit_do_invert", "0");
}

TOcrEngine::~TOcrEngine() { api_->End(); }

std::vector<TLayoutBlock> TOcrEngine::FindBlocks(const TGreyImage& picture) {
  OneThreadPerReading();
  api_->SetPageSegMode(tesseract::PSM_AUTO);
  // One byte a pixel and `width` bytes a row, which fits TGreyImage's unpadded rows.
  api_->SetImage(picture.pixels.data(), picture.width, picture.height, 1, picture.width);
  api_->SetSourceResolution(96);
  std::vector<TLayoutBlock> blocks;
  const std::unique_ptr<tesseract::PageIterator> it(api_->AnalyseLayout());
  if (it) {
    do {
      if (!tesseract::PTIsTextType(it->BlockType())) continue;
      const TLayoutBlock block = LayoutBlock(*it);
      // The continue above and this test both leave the iterator to the loop's condition, so a
      // skipped block does not end the search.
      if (block.lineThickness > 0) blocks.push_back(block);

    } while (it->Next(tesseract::RIL_BLOCK));
  }
  api_->Clear();
  return blocks;
}

// Appends to `blocks` and leaves earlier entries alone. A cancelled read returns false and adds
// nothing; a failed one throws.
bool TOcrEngine::Read(const TGreyImage& picture, TOcrLayout layout, const TOcrWatch& watch,
                      std::vector<TOcrBlock>& blocks) {
  OneThreadPerReading();
  api_->SetPageSegMode(SegMode(layout));
  api_->SetImage(picture.pixels.data(), picture.width, picture.height, 1, picture.width);
  api_->SetSourceResolution(96);
  TMonitor monitor;
  monitor.watch = &watch;
  monitor.cancel = CancelRead;
  monitor.cancel_this = &monitor;
  monitor.progress_callback2 = ReportProgress;
  const bool done = api_->Recognize(&monitor) == 0;
  // Checked before the result, so that a cancelled read is not reported as a failure. A flag
  // raised just as the reading ends also discards the text.
  if (watch.cancel != nullptr && watch.cancel->load()) {
    api_->Clear();
    return false;
  }
  if (!done) throw std::runtime_error("the text recognition engine failed");
  const size_t first = blocks.size();
  CollectSymbols(*api_, blocks);
  // One mean value for the whole picture, given to each block added by this call.
  const int confidence = api_->MeanTextConf();
  for (size_t i = first; i < blocks.size(); ++i) blocks[i].confidence = confidence;
  api_->Clear();
  return true;
}

}  // namespace quorv
