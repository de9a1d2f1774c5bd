#include <QPalette>
#include <QWidget>

#include "X11Fixture.h"
#include "core/capture/ScreenGrab.h"
#include "features/capture/DesktopUnit.h"

namespace quorv::test {
namespace {

constexpr TRect kA{100, 100, 400, 300}, kB{250, 200, 600, 500};
constexpr unsigned long kRootColour = 0x305070, kRed = 0xC02020, kBlue = 0x2020C0;
const char* const kAbove = "_NET_WM_STATE_ABOVE";

bool Inside(const TRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Two undecorated windows on a plain root: B covers part of A.
class X11Picker : public X11Test {
 protected:
  X11Picker() : picker(desk) {
    picker.onCaptureWindow = [this](WindowId w) {
      capturedWnd = w;
      ++captures;
      if (std::optional<TBitmap> bitmap = CaptureWindowBitmap(desk, w)) {
        captured = *bitmap;
        screenAtCapture = desk.GrabScreen(VisibleFrame(desk, w));
      }
    };
    picker.onWarning = [this](const QString& text) { warnings << text; };
  }

  void SetUp() override {
    XSetWindowBackground(fc.dpy(), fc.root(), kRootColour);
    XClearWindow(fc.dpy(), fc.root());
    a = fc.Create(kA, kRed, ForeignClient::kUndecorated);
    b = fc.Create(kB, kBlue, ForeignClient::kUndecorated);
    WaitManaged(a);
    WaitManaged(b);
    ASSERT_TRUE(WaitFor([&] { return TopClient() == b; }));
  }

  void StartPicking(const QString& hookPath) {
    picker.HookPath = hookPath;
    picker.SetCapMode(0);
    picker.resize(0, 0);
    picker.show();
  }
  static void Xdo(const std::vector<std::string>& args) {
    ASSERT_EQ(RunProgram("xdotool", args), 0);
  }

  // Another client cannot take the pointer: someone (the hook) holds it.
  bool PointerHeldElsewhere() {
    const int status = XGrabPointer(fc.dpy(), fc.root(), 0, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, 0, 0, CurrentTime);
    if (status == GrabSuccess) {
      XUngrabPointer(fc.dpy(), CurrentTime);
      fc.Sync();
    }
    return status == AlreadyGrabbed;
  }
  bool PressReached(Window w) {
    fc.Sync();
    XEvent ev;
    return XCheckTypedWindowEvent(fc.dpy(), w, ButtonPress, &ev);
  }
  // How the screen must look around A with A raised above B and no frame.
  TBitmap ExpectedAround(const TRect& r) {
    TBitmap e(r.Width(), r.Height(), TPixelFormat::pfDevice);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        e.SetValue(x - r.left, y - r.top,
                   Rgb(Inside(kA, x, y)   ? kRed
                       : Inside(kB, x, y) ? kBlue
                                          : kRootColour));
    return e;
  }
  // Points at the visible part of A and waits until it is raised and topmost.
  void PointAtA() {
    Xdo({"mousemove", "150", "150"});
    ASSERT_TRUE(WaitFor([&] { return TopClient() == a && fc.HasState(a, kAbove); }));
  }

  TDeskTop picker;
  Window a = 0, b = 0;
  WindowId capturedWnd = 0;
  int captures = 0;
  TBitmap captured, screenAtCapture;
  QStringList warnings;
};

// Picking works with the hook library and without it; with it, the picking
// click does not reach the window underneath.
class X11PickerClick : public X11Picker, public testing::WithParamInterface<bool> {};

TEST_P(X11PickerClick, LeftClickCapturesTheCoveredWindowUnobscured) {
  const bool withHook = GetParam();
  StartPicking(withHook ? QStringLiteral(QUORV_HOOK_PATH)
                        : QStringLiteral("/nonexistent/quorvhook.so"));
  ASSERT_TRUE(picker.Picking());
  if (withHook) {
    ASSERT_TRUE(WaitFor([&] { return PointerHeldElsewhere(); }));
  }
  PointAtA();
  Xdo({"mousedown", "1"});
  ASSERT_TRUE(WaitFor([&] { return captures == 1; }));
  Xdo({"mouseup", "1"});

  EXPECT_EQ(capturedWnd, a);
  EXPECT_TRUE(SamePixels(captured, ExpectedAround(kA)));  // all of A, no frame
  EXPECT_TRUE(SamePixels(captured, screenAtCapture));
  EXPECT_FALSE(picker.Picking());
  EXPECT_FALSE(picker.isVisible());
  EXPECT_TRUE(WaitFor([&] { return !fc.HasState(a, kAbove); }));
  EXPECT_TRUE(WaitFor([&] { return !PointerHeldElsewhere(); }));
  if (withHook) {
    EXPECT_FALSE(PressReached(a));
  } else {
    EXPECT_TRUE(WaitFor([&] { return PressReached(a); }));
  }
}

INSTANTIATE_TEST_SUITE_P(X11, X11PickerClick, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "WithHook" : "WithoutHook";
                         });

// A click is a click however short: pressed and released between two polls, with and
// without the hook holding the pointer, it picks every time.
TEST_P(X11PickerClick, QuickClicksPickEveryTime) {
  const bool withHook = GetParam();
  for (int i = 1; i <= 5; ++i) {
    StartPicking(withHook ? QStringLiteral(QUORV_HOOK_PATH)
                          : QStringLiteral("/nonexistent/quorvhook.so"));
    ASSERT_TRUE(picker.Picking());
    PointAtA();
    Xdo({"mousedown", "1", "mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] { return captures == i; })) << "click " << i;
    EXPECT_EQ(capturedWnd, a);
    EXPECT_FALSE(picker.Picking());
    ASSERT_TRUE(WaitFor([&] { return !fc.HasState(a, kAbove); }));
    Xdo({"mousemove", "700", "700"});
  }
}

// The right press cancels whether the frame was shown or hidden before the poll
// that sees it. The test stops the timer and runs the polls itself, so that it
// knows which.
class X11PickerCancel : public X11Picker, public testing::WithParamInterface<bool> {};

TEST_P(X11PickerCancel, RightClickRestoresTheScreen) {
  const bool frameShownBefore = GetParam();
  StartPicking(QStringLiteral(QUORV_HOOK_PATH));
  ASSERT_TRUE(WaitFor([&] { return PointerHeldElsewhere(); }));
  PointAtA();
  picker.Timer1.stop();
  const auto poll = [&] { QMetaObject::invokeMethod(&picker.Timer1, "timeout"); };
  // The pixel left of A's left edge lies on the frame's strip.
  const auto frameShown = [&] {
    return desk.GrabScreen({kA.left - 1, 150, kA.left, 151}).ColorAt(0, 0) != Rgb(kRootColour);
  };
  if (frameShown() != frameShownBefore) poll();
  ASSERT_EQ(frameShown(), frameShownBefore);

  Xdo({"mousedown", "3"});
  poll();
  Xdo({"mouseup", "3"});
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(captures, 0);
  EXPECT_EQ(picker.WndHdl(), 0u);
  EXPECT_TRUE(WaitFor([&] { return !fc.HasState(a, kAbove); }));
  const TRect around{kA.left - 10, kA.top - 10, kA.right + 10, kA.bottom + 10};
  EXPECT_TRUE(SamePixels(desk.GrabScreen(around), ExpectedAround(around)));
  EXPECT_FALSE(PressReached(a));
}

INSTANTIATE_TEST_SUITE_P(X11, X11PickerCancel, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "FrameShownBefore" : "FrameHiddenBefore";
                         });

TEST_F(X11Picker, PicksTheProgramsOwnWindow) {
  QWidget own;
  QPalette pal = own.palette();
  pal.setColor(QPalette::Window, QColor(0x20, 0xA0, 0x40));
  own.setPalette(pal);
  own.setAutoFillBackground(true);
  own.setGeometry(700, 100, 300, 200);
  own.show();
  const WindowId ownId = own.winId();
  WaitManaged(Window(ownId));
  ASSERT_TRUE(WaitFor([&] {
    return desk.GrabScreen({750, 150, 751, 151}).ColorAt(0, 0) == MakeColor(0x20, 0xA0, 0x40);
  }));

  StartPicking(QStringLiteral(QUORV_HOOK_PATH));
  ASSERT_TRUE(WaitFor([&] { return PointerHeldElsewhere(); }));
  Xdo({"mousemove", "800", "200"});
  ASSERT_TRUE(WaitFor([&] { return fc.HasState(Window(ownId), kAbove); }));
  Xdo({"mousedown", "1"});
  ASSERT_TRUE(WaitFor([&] { return captures == 1; }));
  Xdo({"mouseup", "1"});
  EXPECT_EQ(capturedWnd, ownId);
  const TRect client = fc.Geometry(Window(ownId));
  EXPECT_TRUE(HoldsClientArea(captured, desk.WindowRect(ownId), client, 0x20A040));
}

TEST_F(X11Picker, LibraryWithoutTheExportWarnsAndClosesThePicker) {
  StartPicking(QStringLiteral(QUORV_NOHOOK_PATH));
  EXPECT_EQ(warnings, QStringList{QStringLiteral("quorvhook.dllを読込めません.")});
  EXPECT_FALSE(picker.Picking());
  EXPECT_TRUE(WaitFor([&] { return !picker.isVisible(); }));
  EXPECT_FALSE(PointerHeldElsewhere());
}

TEST_F(X11Picker, ShowingAgainAfterACancelPicksAfresh) {
  StartPicking(QStringLiteral(QUORV_HOOK_PATH));
  PointAtA();
  picker.close();  // e.g. the program closing while picking
  EXPECT_FALSE(picker.Picking());
  ASSERT_TRUE(WaitFor([&] { return !PointerHeldElsewhere(); }));
  picker.close();  // a second close changes nothing

  StartPicking(QStringLiteral(QUORV_HOOK_PATH));
  EXPECT_EQ(picker.WndHdl(), 0u);
  ASSERT_TRUE(WaitFor([&] { return PointerHeldElsewhere(); }));
  Xdo({"mousemove", "550", "450"});
  ASSERT_TRUE(WaitFor([&] { return TopClient() == b && fc.HasState(b, kAbove); }));
  Xdo({"mousedown", "1"});
  ASSERT_TRUE(WaitFor([&] { return captures == 1; }));
  Xdo({"mouseup", "1"});
  EXPECT_EQ(capturedWnd, b);
}

}  // namespace
}  // namespace quorv::test
