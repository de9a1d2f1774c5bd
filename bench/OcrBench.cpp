// Text recognition of a text-heavy 1920 x 1080 screen: the accuracy set's pictures
// (menus, dialogs, paragraphs, vertical columns; 96 dpi, light and dark) laid out as
// windows over a desktop. Wall time per read, the median of the repetitions.
// QUORV_BENCH_OCR_SCREEN=FILE.png also writes the screen, to look at or to read with
// quorvmini-cli ocr.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/imagefiles/ImageFiles.h"
#include "core/ocr/TextRecognition.h"

namespace quorv::bench {
namespace {

// The set's scale-1 pictures side by side in rows on a grey desktop, as many as fit.
TBitmap TextScreen(int width, int height) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QUORV_OCR_SET))
    if (entry.path().extension() == ".png" &&
        entry.path().string().find("-x1-") != std::string::npos)
      files.push_back(entry.path());
  // Kinds taken in turn: each font, size and theme's menu, dialog, paragraph and columns.
  const auto key = [](const std::filesystem::path& p) {
    const std::string name = p.filename().string();
    const size_t dash = name.find('-');
    return name.substr(dash + 1) + name.substr(0, dash);
  };
  std::sort(files.begin(), files.end(),
            [&](const auto& a, const auto& b) { return key(a) < key(b); });
  TBitmap screen(width, height, TPixelFormat::pf32bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) screen.SetValue(x, y, MakeColor(0x40, 0x58, 0x70));
  int x = 8, y = 8, rowHeight = 0;
  for (const auto& file : files) {
    const TBitmap window = LoadImageFile(file.string());
    if (x + window.Width() > width) {
      x = 8;
      y += rowHeight + 8;
      rowHeight = 0;
    }
    if (y + window.Height() > height) continue;
    for (int wy = 0; wy < window.Height(); ++wy)
      for (int wx = 0; wx < window.Width(); ++wx)
        screen.SetValue(x + wx, y + wy, window.ColorAt(wx, wy));
    x += window.Width() + 8;
    rowHeight = std::max(rowHeight, window.Height());
  }
  return screen;
}

void BM_RecognizeText(benchmark::State& state) {
  const TBitmap screen = TextScreen(1920, 1080);
  if (const char* path = std::getenv("QUORV_BENCH_OCR_SCREEN")) SaveImageFile(screen, path);
  size_t characters = 0;
  for (auto _ : state) {
    const TOcrResult result = RecognizeText(screen, {});
    if (result.status != TOcrStatus::Ok) state.SkipWithError(result.message.c_str());
    characters = result.text.size();
  }
  state.counters["text_bytes"] = double(characters);
}
BENCHMARK(BM_RecognizeText)
    ->Name("RecognizeText/screen/1920x1080")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quorv::bench
