// Recording an edit as a history step: finding the changed rectangle of a picture and
// keeping it, and undoing it (a swap of the kept pixels), for a region mosaic of 300 x 200
// pixels and for a negative of the whole picture, on screenshot-like pictures.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "ScreenImage.h"
#include "core/history/PixelStep.h"
#include "core/pixelops/Mosaic.h"
#include "core/pixelops/Negative.h"

namespace quorv::bench {
namespace {

const TBitmap& Screen(int width, int height) {
  static std::map<int, std::unique_ptr<TBitmap>> cache;
  auto& slot = cache[width];
  if (!slot) slot = std::make_unique<TBitmap>(ScreenImage(width, height));
  return *slot;
}

// The edit itself is not timed: only the step made from the pictures before and after.
template <bool Whole>
void RecordStep(benchmark::State& state) {
  const TBitmap& before = Screen(int(state.range(0)), int(state.range(1)));
  TBitmap after = before;
  if (Whole)
    NegateImage(after);
  else
    MosaicRegion(after, 100, 100, 300, 200, TMosaicKind::Rough);
  for (auto _ : state) {
    state.PauseTiming();
    TBitmap copy = before;  // the picture the window held, handed over
    state.ResumeTiming();
    auto step = PixelChangeStep(after, std::move(copy));
    benchmark::DoNotOptimize(step.get());
    state.PauseTiming();
    step.reset();
    state.ResumeTiming();
  }
}

template <bool Whole>
void UndoRedo(benchmark::State& state) {
  TBitmap picture = Screen(int(state.range(0)), int(state.range(1)));
  TBitmap before = picture;
  if (Whole)
    NegateImage(picture);
  else
    MosaicRegion(picture, 100, 100, 300, 200, TMosaicKind::Rough);
  auto step = PixelChangeStep(picture, std::move(before));
  for (auto _ : state) {
    step->Undo();
    step->Redo();
    benchmark::DoNotOptimize(picture.Bits());
  }
}

#define SIZES \
  Args({1920, 1080})->Args({3840, 2160})->Args({7680, 4320})->Unit(benchmark::kMillisecond)
BENCHMARK(RecordStep<false>)->Name("RecordStep/mosaic300x200")->SIZES;
BENCHMARK(RecordStep<true>)->Name("RecordStep/negative")->SIZES;
BENCHMARK(UndoRedo<false>)->Name("UndoRedo/mosaic300x200")->SIZES;
BENCHMARK(UndoRedo<true>)->Name("UndoRedo/negative")->SIZES;

}  // namespace
}  // namespace quorv::bench
