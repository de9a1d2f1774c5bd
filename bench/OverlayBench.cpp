// From the region hotkey to the overlay on the screen: freezing every monitor, finding
// the windows to offer, and showing the overlay's windows until the window system has
// drawn them. Needs an X display with a window manager, e.g.
//   QUORV_XVFB_SCREEN=3840x2160x24 tests/x11/run-under-xvfb.sh build/bench/quorv_bench_overlay
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "core/region/RegionView.h"
#include "platform/x11/X11Desktop.h"
#include "ui/overlay/RegionOverlay.h"

namespace {

bool OverlayExposed() {
  int shown = 0, exposed = 0;
  for (const QWindow* w : QGuiApplication::topLevelWindows())
    if (w->objectName() == "RegionOverlay" && w->isVisible()) {
      ++shown;
      exposed += w->isExposed();
    }
  return shown > 0 && shown == exposed;
}

// Whether the screen shows the frozen picture's pixel at `at` dimmed, as the overlay
// does away from the pointer and the selection.
bool ShowsDimmed(quorv::X11Desktop& desk, const TRegionOverlay& overlay, quorv::TPoint at) {
  const quorv::TRect& b = overlay.Bounds();
  const quorv::TColorValue frozen = overlay.Picture().ColorAt(at.x - b.left, at.y - b.top);
  const quorv::TColorValue shown = desk.GrabScreen({at.x, at.y, at.x + 1, at.y + 1}).ColorAt(0, 0);
  const auto near = [](int screen, int picture) {
    return std::abs(screen - picture * (255 - 120) / 255) <= 1;
  };
  return near(quorv::RedOf(shown), quorv::RedOf(frozen)) &&
         near(quorv::GreenOf(shown), quorv::GreenOf(frozen)) &&
         near(quorv::BlueOf(shown), quorv::BlueOf(frozen));
}

// Times the hotkey's steps, from freezing the screen to the overlay on it, once per
// iteration: freezing, making the windows, showing them until drawn.
void HotKeyToOverlay(benchmark::State& state) {
  quorv::X11Desktop desk;
  using Clock = std::chrono::steady_clock;
  double freeze = 0, make = 0, show = 0;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const quorv::TRect bounds = desk.WindowRect(desk.DesktopWindow());
    quorv::TBitmap picture = desk.GrabScreen(bounds);
    const Clock::time_point t1 = Clock::now();
    auto overlay =
        std::make_unique<TRegionOverlay>(std::move(picture), bounds, quorv::OfferedFrames(desk));
    const Clock::time_point t2 = Clock::now();
    overlay->Show();
    // A window is exposed once its first paint is done and sent; the server has drawn
    // it once it has answered a request sent after it on the same connection.
    while (!OverlayExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    desk.Sync();
    freeze += ms(t1 - t0);
    make += ms(t2 - t1);
    show += ms(Clock::now() - t2);
    state.PauseTiming();
    if (!ShowsDimmed(desk, *overlay, {bounds.right - 1, bounds.bottom - 1}))
      return state.SkipWithError("the overlay's last pixel is not on the screen");
    overlay.reset();
    QCoreApplication::processEvents();
    desk.Sync();
    state.ResumeTiming();
  }
  state.counters["freeze_ms"] = benchmark::Counter(freeze, benchmark::Counter::kAvgIterations);
  state.counters["make_ms"] = benchmark::Counter(make, benchmark::Counter::kAvgIterations);
  state.counters["show_ms"] = benchmark::Counter(show, benchmark::Counter::kAvgIterations);
  state.counters["pixels"] = double(desk.WindowRect(desk.DesktopWindow()).Width()) *
                             desk.WindowRect(desk.DesktopWindow()).Height();
}

// The first overlay of a process: its windows, their buffers and the frozen picture's
// memory are new (every `quorvmini-cli capture region --select` is such a one). One
// sample per run of the program: run it several times for the spread, e.g.
//   for i in 1 2 3 4 5; do ... quorv_bench_overlay --benchmark_filter=First; done
void BM_FirstHotKeyToOverlay(benchmark::State& state) { HotKeyToOverlay(state); }
BENCHMARK(BM_FirstHotKeyToOverlay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// Every later hotkey in the running program, which shows the overlay in the windows the
// last one left.
void BM_HotKeyToOverlay(benchmark::State& state) { HotKeyToOverlay(state); }
BENCHMARK(BM_HotKeyToOverlay)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);

// The first step alone: the whole screen read into the frozen picture.
void BM_FreezeScreen(benchmark::State& state) {
  quorv::X11Desktop desk;
  const quorv::TRect bounds = desk.WindowRect(desk.DesktopWindow());
  for (auto _ : state) benchmark::DoNotOptimize(desk.GrabScreen(bounds));
}
BENCHMARK(BM_FreezeScreen)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
