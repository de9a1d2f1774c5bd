#include "core/ocr/OcrEngine.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <stdexcept>

namespace quorv {

namespace {

// The engine's monitor with the watch it reports to.
struct TMonitor : tesseract::ETEXT_DESC {
  const TOcrWatch* watch = nullptr;
  int reported = -1;
};

bool CancelRead(void* monitor, int /*words*/) {
  const TOcrWatch& watch = *static_cast<TMonitor*>(monitor)->watch;
  return watch.cancel != nullptr && watch.cancel->load();
}

bool ReportProgress(tesseract::ETEXT_DESC* description, int, int, int, int) {
  auto* monitor = static_cast<TMonitor*>(description);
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
  return tesseract::PSM_AUTO;
}

TRect SymbolBox(const tesseract::ResultIterator& it) {
  TRect box;
  it.BoundingBox(tesseract::RIL_SYMBOL, &box.left, &box.top, &box.right, &box.bottom);
  return box;
}

bool IsVerticalBlock(const tesseract::ResultIterator& it) {
  tesseract::Orientation orientation;
  tesseract::WritingDirection direction;
  tesseract::TextlineOrder order;
  float deskew = 0;
  it.Orientation(&orientation, &direction, &order, &deskew);
  return direction == tesseract::WRITING_DIRECTION_TOP_TO_BOTTOM;
}

// The engine's symbols grouped in its blocks and lines.
void CollectSymbols(tesseract::TessBaseAPI& api, std::vector<TOcrBlock>& blocks) {
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return;
  bool newBlock = true, newLine = true;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) newBlock = true;
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) newLine = true;
    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
    if (!text || text[0] == '\0') continue;
    if (newBlock) blocks.push_back({{}, IsVerticalBlock(*it)});
    if (newBlock || newLine) blocks.back().lines.emplace_back();
    newBlock = newLine = false;
    blocks.back().lines.back().symbols.push_back({text.get(), SymbolBox(*it)});
  } while (it->Next(tesseract::RIL_SYMBOL));
}

}  // namespace

TOcrEngine::TOcrEngine(const std::string& dataFolder, const std::string& languages)
    : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  // The engine's own messages would reach standard error; the caller reports instead.
  const std::vector<std::string> names = {"debug_file"};
  const std::vector<std::string> values = {"/dev/null"};
  if (api_->Init(dataFolder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                 &names, &values, false) != 0)
    throw std::runtime_error("the text recognition engine did not start");
  // Light-on-dark text has been inverted before it gets here.
  api_->SetVariable("tessedit_do_invert", "0");
}

TOcrEngine::~TOcrEngine() { api_->End(); }

bool TOcrEngine::Read(const TGreyImage& picture, TOcrLayout layout, const TOcrWatch& watch,
                      std::vector<TOcrBlock>& blocks) {
  api_->SetPageSegMode(SegMode(layout));
  api_->SetImage(picture.pixels.data(), picture.width, picture.height, 1, picture.width);
  api_->SetSourceResolution(96);
  TMonitor monitor;
  monitor.watch = &watch;
  monitor.cancel = CancelRead;
  monitor.cancel_this = &monitor;
  monitor.progress_callback2 = ReportProgress;
  const bool done = api_->Recognize(&monitor) == 0;
  if (watch.cancel != nullptr && watch.cancel->load()) return false;
  if (!done) throw std::runtime_error("the text recognition engine failed");
  CollectSymbols(*api_, blocks);
  api_->Clear();
  return true;
}

}  // namespace quorv
