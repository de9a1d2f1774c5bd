// From the region hotkey to the overlay on the screen: freezing every monitor, finding
// the windows to offer, and showing the overlay's windows until the window system has
// drawn them. Needs an X display with a window manager, e.g.
//   QUORV_XVFB_SCREEN=3840x2160x24 tests/x11/run-under-xvfb.sh build/bench/quorv_bench_overlay
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QWindow>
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

void BM_HotKeyToOverlay(benchmark::State& state) {
  quorv::X11Desktop desk;
  for (auto _ : state) {
    const quorv::TRect bounds = desk.WindowRect(desk.DesktopWindow());
    quorv::TBitmap picture = desk.GrabScreen(bounds);
    auto overlay =
        std::make_unique<TRegionOverlay>(std::move(picture), bounds, quorv::OfferedFrames(desk));
    overlay->Show();
    // A window is exposed once its first paint is done; the server has drawn it
    // once it has taken every request.
    while (!OverlayExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    desk.Sync();
    state.PauseTiming();
    overlay.reset();
    QCoreApplication::processEvents();
    desk.Sync();
    state.ResumeTiming();
  }
  state.counters["pixels"] = double(desk.WindowRect(desk.DesktopWindow()).Width()) *
                             desk.WindowRect(desk.DesktopWindow()).Height();
}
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
