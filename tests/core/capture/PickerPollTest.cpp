/*
 * Drives TPickerPoll one timer tick at a time on a fake desktop and checks what is left on the
 * screen, on the windows and in the host. The fixture is itself the TPickerHost: Poll queues a
 * pointer sample and runs the tick, the poll calls back into the overrides, and these record into
 * fields that the tests read afterwards. Show has to come first in each showing, because it resets
 * the poll and arms the hook and timer flags. Frame checks compare the whole screen with the copy
 * taken in the constructor, so a stray inverted pixel anywhere fails them.
 */
#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "core/capture/PickerPoll.h"

namespace quorv {
namespace {

using test::FakeDesktop;
using test::FakePointer;
using test::FakeWindow;

// Plays the picker form: the close runs CleanUp once while the form is shown,
// the hook is released once per showing, and every call is recorded.
class PickerTest : public testing::Test, public TPickerHost {
 protected:
  // The windows overlap between x 20 and 30 and y 10 and 20. The copy in original is the
  // frame-free baseline for the later comparisons, so it is taken before any poll can draw.
  PickerTest() {
    desk.Add(FakeWindow(10, {4, 4, 30, 20}));
    desk.Add(FakeWindow(20, {20, 10, 50, 40}));
    original = desk.screen;
  }

  void Show() {
    poll.Reset();
    shown = true;
    hookLoaded = true;
    timerRunning = true;
  }
  void Poll(FakePointer p) {
    desk.script.push_back(p);
    poll.Timer1Timer();
  }
  // The screen as it must look with exactly the frames of the given rectangles.
  TBitmap ScreenWithFrames(std::initializer_list<TRect> frames) {
    // The reference gets its frames on a separate desktop that starts from the frame-free picture,
    // so a frame left behind by the poll under test shows up as a difference.
    FakeDesktop ref;
    ref.screen = original;
    for (const TRect& r : frames) ref.InvertRects(FrameStrips(r));
    return ref.screen;
  }

  void StopTimer() override { timerRunning = false; }
  void ProcessMessages() override { ++processed; }
  void CaptureWindow(WindowId wnd) override {
    // Thrown before anything is recorded, so after a failed capture the captured list and both
    // AtCapture flags keep their old values.
    if (captureFails) throw std::runtime_error("no memory for the image");
    captured.push_back(wnd);
    // Sampled during the call, since the end of picking changes both the frame and the topmost
    // state. The test for 0 comes first so that Win is not asked for a window that does not exist.
    frameFreeAtCapture = desk.screen == original;
    topmostAtCapture = wnd != 0 && desk.Win(wnd).topmost;
  }
  void ReleaseHook() override {
    // Adds 1 only while the hook is loaded, so a repeated release within one showing does not
    // raise the count.
    hookReleases += hookLoaded;
    hookLoaded = false;
  }
  void RestoreCursor() override {}
  void ActivateApplication() override { ++activations; }
  void ClosePicker() override {
    if (!shown) return;
    // Cleared before CleanUp runs, so a close requested from inside CleanUp returns at the guard
    // instead of recursing.
    shown = false;
    poll.CleanUp();
  }

  FakeDesktop desk;
  TBitmap original;
  // Members are built in declaration order, so desk must stay above poll, which receives it in its
  // initializer.
  TPickerPoll poll{desk, *this};
  bool shown = false, hookLoaded = false, timerRunning = false;
  bool captureFails = false;
  bool frameFreeAtCapture = false, topmostAtCapture = false;
  int processed = 0, hookReleases = 0, activations = 0;
  std::vector<WindowId> captured;
};

// Each point lies in exactly one window or in none: (6, 6) is outside B, (45, 35) is outside A,
// and (60, 2) is right of both.
const FakePointer kOverA{{6, 6}}, kOverB{{45, 35}}, kOverNone{{60, 2}};

TEST(PickerFrame, StripsAreTwoPixelsCentredOnTheEdges) {
  // The strips come in the order left, right, top, bottom. Each reaches one pixel to either side
  // of its edge, so the left edge at x 10 gives 9 to 11, and keeps the length of that edge without
  // growing at the corners.
  const auto s = FrameStrips({10, 20, 30, 50});
  EXPECT_EQ(s[0], (TRect{9, 20, 11, 50}));
  EXPECT_EQ(s[1], (TRect{29, 20, 31, 50}));
  EXPECT_EQ(s[2], (TRect{10, 19, 30, 21}));
  EXPECT_EQ(s[3], (TRect{10, 49, 30, 51}));
}

TEST_F(PickerTest, EnteringAWindowRaisesItMakesItTopmostAndFramesIt) {
  Show();
  // B is visited first so that A has to be brought to the front again, and so that B's frame has
  // to be gone from the final picture.
  Poll(kOverB);
  Poll(kOverA);
  EXPECT_EQ(desk.windows.front().id, 10u);
  EXPECT_EQ(desk.foreground, 10u);
  EXPECT_TRUE(desk.Win(10).topmost);
  EXPECT_EQ(poll.WndHdl, 10u);
  EXPECT_EQ(poll.Rt, (TRect{4, 4, 30, 20}));
  EXPECT_TRUE(poll.Inv);
  EXPECT_TRUE(desk.screen == ScreenWithFrames({{4, 4, 30, 20}}));
}

TEST_F(PickerTest, MovingFromAToBErasesAAndMakesItNonTopmost) {
  desk.Win(10).topmost = true;  // already topmost before picking
  Show();
  Poll(kOverA);
  Poll(kOverB);
  // Leaving a window clears its topmost state even if it was set before picking; the earlier state
  // is not restored.
  EXPECT_FALSE(desk.Win(10).topmost);
  EXPECT_TRUE(desk.Win(20).topmost);
  EXPECT_EQ(desk.windows.front().id, 20u);
  EXPECT_EQ(poll.PrvWnd, 20u);
  EXPECT_TRUE(desk.screen == ScreenWithFrames({{20, 10, 50, 40}}));
}

TEST_F(PickerTest, FrameTogglesAtEveryPoll) {
  Show();
  for (int i = 1; i <= 5; ++i) {
    Poll(kOverA);
    // The frame starts hidden, so odd polls draw it and even polls remove it, which makes it blink
    // while the pointer rests on one window.
    EXPECT_EQ(poll.Inv, i % 2 == 1);
    EXPECT_EQ(desk.screen == original, i % 2 == 0) << i;
  }
}

TEST_F(PickerTest, PollOverNoWindowChangesNothing) {
  Show();
  Poll(kOverA);
  const std::vector<std::string> before = desk.log;
  Poll(kOverNone);
  // The unchanged log shows that no recorded desktop operation ran. The last window stays
  // selected, which lets a later left press still capture it.
  EXPECT_EQ(desk.log, before);
  EXPECT_EQ(poll.WndHdl, 10u);
  EXPECT_TRUE(poll.Inv);
  EXPECT_TRUE(shown);
}

TEST_F(PickerTest, WindowThatMovesWhileFramedLeavesNoFrameBehind) {
  Show();
  Poll(kOverA);
  // The pointer at (6, 6) is still inside the moved rectangle. A plain second poll would hide the
  // frame, but after a move the old frame is erased at its old place and a new one is drawn, so
  // Inv stays true.
  desk.Win(10).rect = {5, 6, 31, 22};
  Poll(kOverA);
  EXPECT_TRUE(poll.Inv);
  EXPECT_TRUE(desk.screen == ScreenWithFrames({{5, 6, 31, 22}}));
}

// The right press cancels whether the frame is shown or hidden at that moment,
// and also when the pointer is over no window.
class PickerCancel : public PickerTest,
                     public testing::WithParamInterface<std::vector<FakePointer>> {};

TEST_P(PickerCancel, LeavesNoFrameNoTopmostAndNoCapture) {
  Show();
  for (const FakePointer& p : GetParam()) Poll(p);
  EXPECT_TRUE(desk.screen == original);
  EXPECT_FALSE(poll.Inv);
  EXPECT_EQ(poll.WndHdl, 0u);
  EXPECT_FALSE(desk.Win(10).topmost);
  EXPECT_FALSE(desk.Win(20).topmost);
  EXPECT_TRUE(captured.empty());
  EXPECT_FALSE(shown);
  EXPECT_FALSE(timerRunning);
  EXPECT_EQ(hookReleases, 1);
  EXPECT_EQ(activations, 1);
}

// The second field is the left button and the third the right one.
const FakePointer kRightOverA{{6, 6}, false, true}, kRightOverNone{{60, 2}, false, true};

// Each list ends with the right press. One poll over A leaves the frame shown when the press
// arrives, two polls leave it hidden, and the last list cancels before any window was selected.
INSTANTIATE_TEST_SUITE_P(Picker, PickerCancel,
                         testing::Values(std::vector<FakePointer>{kOverA, kRightOverA},
                                         std::vector<FakePointer>{kOverA, kOverA, kRightOverA},
                                         std::vector<FakePointer>{kOverA, kRightOverNone},
                                         std::vector<FakePointer>{kOverB, kOverA, kRightOverNone},
                                         std::vector<FakePointer>{kRightOverNone}));

TEST_F(PickerTest, LeftPressCapturesTheLastPolledWindowEvenOverNoWindow) {
  Show();
  Poll(kOverB);
  Poll(kOverA);
  // The press lies over no window, so the window of the previous poll is taken. Its frame must be
  // erased before the capture, while its topmost state is dropped only afterwards, or other
  // windows could cover it in the image.
  Poll({kOverNone.pos, true, false});
  EXPECT_EQ(captured, std::vector<WindowId>{10});
  EXPECT_TRUE(frameFreeAtCapture);
  EXPECT_TRUE(topmostAtCapture);
  EXPECT_EQ(processed, 1);
  EXPECT_FALSE(desk.Win(10).topmost);
  EXPECT_TRUE(desk.screen == original);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(timerRunning);
  EXPECT_EQ(hookReleases, 1);
}

TEST_F(PickerTest, LeftPressOverAWindowCapturesIt) {
  Show();
  // The very first poll already carries the press, so selecting the window and capturing it happen
  // in the same tick.
  Poll({kOverB.pos, true, false});
  EXPECT_EQ(captured, std::vector<WindowId>{20});
  EXPECT_TRUE(frameFreeAtCapture);
  EXPECT_TRUE(desk.screen == original);
}

TEST_F(PickerTest, LeftPressWithoutAnyWindowCapturesNothing) {
  Show();
  Poll(kOverNone);
  Poll({kOverNone.pos, true, false});
  EXPECT_EQ(captured, std::vector<WindowId>{0});  // CaptureWindow(0) opens nothing
  EXPECT_FALSE(shown);
}

// A click that starts and ends between two polls is a click: the desktop reports the
// press at the next poll. A press made before picking started is none.
TEST_F(PickerTest, AClickBetweenPollsPicksAndOneBeforePickingDoesNot) {
  desk.leftClicked = true;  // the click on the command that starts picking
  Show();
  Poll(kOverA);
  EXPECT_TRUE(captured.empty());
  EXPECT_TRUE(shown);
  // The sample queued next has no button down, so only this remembered click can cause the
  // capture.
  desk.leftClicked = true;  // pressed and released before the next poll
  Poll(kOverA);
  EXPECT_EQ(captured, std::vector<WindowId>{10});
  EXPECT_FALSE(shown);
}

TEST_F(PickerTest, ARightClickBetweenPollsCancels) {
  Show();
  Poll(kOverA);
  desk.rightClicked = true;
  Poll(kOverA);
  EXPECT_EQ(poll.WndHdl, 0u);
  EXPECT_TRUE(captured.empty());
  EXPECT_FALSE(shown);
}

TEST_F(PickerTest, ShowingTwiceStartsClean) {
  Show();
  Poll(kOverA);
  Poll({kOverA.pos, true, false});
  ASSERT_EQ(captured, std::vector<WindowId>{10});
  desk.log.clear();

  Show();
  EXPECT_EQ(poll.PrvWnd, 0u);
  EXPECT_EQ(poll.WndHdl, 0u);
  EXPECT_FALSE(poll.Inv);
  // The press lies over no window, so a selection left over from the first showing would be
  // captured as 10 again instead of 0.
  Poll({kOverNone.pos, true, false});
  EXPECT_EQ(captured, (std::vector<WindowId>{10, 0}));
  EXPECT_TRUE(desk.screen == original);
  EXPECT_EQ(hookReleases, 2);
}

TEST_F(PickerTest, FailedCaptureStillEndsPicking) {
  captureFails = true;
  Show();
  Poll(kOverA);
  // The exception leaves Timer1Timer and reaches the caller, yet the picker is closed and the
  // frame, topmost state, timer and hook are all cleared by then.
  EXPECT_THROW(Poll({kOverA.pos, true, false}), std::runtime_error);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(timerRunning);
  EXPECT_EQ(hookReleases, 1);
  EXPECT_FALSE(desk.Win(10).topmost);
  EXPECT_TRUE(desk.screen == original);
}

TEST_F(PickerTest, CleanUpTwiceReleasesTheHookOnce) {
  Show();
  Poll(kOverA);
  // Called directly, because ClosePicker would stop the second run at its shown guard.
  poll.CleanUp();
  poll.CleanUp();
  EXPECT_EQ(hookReleases, 1);
  EXPECT_FALSE(timerRunning);
}

}  // namespace
}  // namespace quorv
