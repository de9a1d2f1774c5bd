// The picker's blinking frame as the screen shows it, with and without a compositing
// manager: a second connection samples the strips' pixels in a loop while the picker
// runs with its own timer, and the share of time the frame is whole, gone or half
// drawn is measured.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "X11Fixture.h"
#include "core/capture/PickerPoll.h"
#include "features/capture/DesktopUnit.h"
#include "gui/GuiTestSupport.h"

namespace quorv::test {
namespace {

using Clock = std::chrono::steady_clock;

enum class FrameState { kGone, kWhole, kPartial };

struct Sample {
  Clock::time_point t;
  FrameState state;
};

// What a run of samples shows: the share of time in each state and the lengths of
// the phases in which the frame stayed whole or gone.
struct BlinkFigures {
  double whole = 0, gone = 0, partial = 0;  // shares of the sampled time
  std::vector<double> wholeMs, goneMs;      // phase lengths, first and last left out
  int samples = 0;

  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::string Text() const {
    char s[256];
    std::snprintf(s, sizeof s,
                  "%d samples: whole %.1f %%, gone %.1f %%, partial %.1f %%; %zu whole phases "
                  "(median %.1f ms), %zu gone phases (median %.1f ms)",
                  samples, whole * 100, gone * 100, partial * 100, wholeMs.size(), Median(wholeMs),
                  goneMs.size(), Median(goneMs));
    return s;
  }
};

BlinkFigures Figures(const std::vector<Sample>& samples) {
  BlinkFigures f;
  f.samples = int(samples.size());
  if (samples.size() < 2) return f;
  double total = 0;
  size_t runStart = 0;
  bool firstRun = true;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    // A longer gap is a stall of the sampler (a loaded machine), which tells nothing.
    const double held = std::min(ms(samples[i + 1].t - samples[i].t), 5.0);
    total += held;
    (samples[i].state == FrameState::kWhole  ? f.whole
     : samples[i].state == FrameState::kGone ? f.gone
                                             : f.partial) += held;
    if (samples[i + 1].state != samples[runStart].state) {
      const double length = ms(samples[i + 1].t - samples[runStart].t);
      if (!firstRun && samples[runStart].state == FrameState::kWhole) f.wholeMs.push_back(length);
      if (!firstRun && samples[runStart].state == FrameState::kGone) f.goneMs.push_back(length);
      firstRun = false;
      runStart = i + 1;
    }
  }
  f.whole /= total;
  f.gone /= total;
  f.partial /= total;
  return f;
}

// Reads the screen in `area` through shared memory on a connection of its own, in a
// loop on a thread of its own, and classifies each reading by the strips' pixels.
class StripSampler {
 public:
  StripSampler(const TRect& area, const TBitmap& before, const TRect& frame)
      : area_(area), before_(before), strips_(FrameStrips(frame)) {}
  ~StripSampler() { Stop(); }

  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  // How often the frame has come whole or gone so far.
  int Changes() const { return changes_; }
  std::vector<Sample> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return samples_;
  }

 private:
  void Run() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    const int screen = DefaultScreen(dpy);
    XShmSegmentInfo shm{};
    XImage* img =
        XShmCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)),
                        ZPixmap, nullptr, &shm, unsigned(area_.Width()), unsigned(area_.Height()));
    if (img)
      shm.shmid =
          shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(img->height), IPC_CREAT | 0600);
    if (!img || shm.shmid < 0) {  // no samples: the test reports too few phases
      if (img) XDestroyImage(img);
      XCloseDisplay(dpy);
      return;
    }
    shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shmctl(shm.shmid, IPC_RMID, nullptr);
    XShmAttach(dpy, &shm);
    FrameState settled = FrameState::kPartial;  // the last whole or gone state seen
    while (!stop_) {
      XShmGetImage(dpy, RootWindow(dpy, screen), img, area_.left, area_.top, AllPlanes);
      samples_.push_back({Clock::now(), Classify(img)});
      if (samples_.back().state != FrameState::kPartial && samples_.back().state != settled) {
        settled = samples_.back().state;
        ++changes_;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    XShmDetach(dpy, &shm);
    XSync(dpy, False);
    shmdt(shm.shmaddr);
    img->data = nullptr;
    XDestroyImage(img);
    XCloseDisplay(dpy);
  }

  // A strip is shown when all its pixels are inverted and gone when none is; the
  // two pixels at each end, shared with the strips across, are left out.
  FrameState Classify(XImage* img) const {
    int shown = 0, gone = 0;
    for (const TRect& s : strips_) {
      const bool upright = s.Height() > s.Width();
      const TRect inner{s.left + (upright ? 0 : 2), s.top + (upright ? 2 : 0),
                        s.right - (upright ? 0 : 2), s.bottom - (upright ? 2 : 0)};
      int inverted = 0, plain = 0;
      for (int y = inner.top; y < inner.bottom; ++y)
        for (int x = inner.left; x < inner.right; ++x) {
          const TColorValue was = before_.ColorAt(x - area_.left, y - area_.top);
          const TColorValue is = Rgb(XGetPixel(img, x - area_.left, y - area_.top) & 0xFFFFFF);
          if (is == was)
            ++plain;
          else if (is == (~was & 0xFFFFFF))
            ++inverted;
        }
      const int all = inner.Width() * inner.Height();
      shown += inverted == all;
      gone += plain == all;
    }
    return shown == 4 ? FrameState::kWhole : gone == 4 ? FrameState::kGone : FrameState::kPartial;
  }

  TRect area_;
  TBitmap before_;
  std::array<TRect, 4> strips_;
  std::atomic<bool> stop_ = false;
  std::atomic<int> changes_ = 0;
  std::thread thread_;
  std::vector<Sample> samples_;
};

using Blinking = TwoWindowsOnPaintedRoot;

// The frame blinks on and off at each poll, 100 ms apart: on the screen it must be
// whole about half the time and gone the other half, as the root drawing without a
// compositor shows it, and half drawn only in passing. (Run under each compositor
// set-up that CMakeLists.txt registers it with.)
TEST_F(Blinking, FrameIsWholeHalfTheTimeAndGoneTheOtherHalf) {
  ASSERT_EQ(RunProgram("xdotool", {"mousemove", "150", "150"}), 0);
  Activate(a);
  desk.SetTopmost(a, true);
  const TRect frame = desk.WindowRect(a);
  const TRect around{frame.left - 4, frame.top - 4, frame.right + 4, frame.bottom + 4};

  TDeskTop picker(desk);
  picker.HookPath = QStringLiteral("/nonexistent/quorvhook.so");
  picker.resize(0, 0);
  picker.show();
  // The screen without the frame is taken once the picker has raised the window and
  // a compositor has dimmed or lit what it does: the polls stop meanwhile, with the
  // frame gone (inside the window, the frame's pixel then matches the one two
  // further in).
  QTest::qWait(1000);
  picker.Timer1.stop();
  TBitmap before = Settled(around);
  const int x = frame.left - around.left, y = frame.Height() / 2 + frame.top - around.top;
  if (before.ColorAt(x, y) != before.ColorAt(x + 2, y)) {
    QMetaObject::invokeMethod(&picker.Timer1, "timeout");
    before = Settled(around);
  }
  ASSERT_EQ(before.ColorAt(x, y), before.ColorAt(x + 2, y));
  picker.Timer1.start();
  StripSampler sampler(around, before, frame);
  sampler.Start();
  // Some 40 phases of each kind: 8 s, or longer where the machine stalls.
  QElapsedTimer waited;
  waited.start();
  while (sampler.Changes() < 80 && waited.elapsed() < 40000) QTest::qWait(200);
  const BlinkFigures f = Figures(sampler.Stop());
  picker.close();
  desk.SetTopmost(a, false);
  std::printf("blink: %s\n", f.Text().c_str());

  EXPECT_GE(f.wholeMs.size(), 20u) << f.Text();
  EXPECT_GE(f.goneMs.size(), 20u) << f.Text();
  // Generous margins on the shares: one stall of a loaded machine lengthens a
  // phase; it never half draws the frame.
  EXPECT_NEAR(f.whole, 0.5, 0.15) << f.Text();
  EXPECT_NEAR(f.gone, 0.5, 0.15) << f.Text();
  EXPECT_LT(f.partial, 0.03) << f.Text();
}

}  // namespace
}  // namespace quorv::test
