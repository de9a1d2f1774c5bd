// The region overlay on a real display, driven with real input: on one monitor, on
// two, and at scale factors above 1 (each set-up is a ctest of its own, see
// CMakeLists.txt). The positions xdotool sends are device pixels of the screen.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "X11Fixture.h"
#include "core/capture/ScreenGrab.h"
#include "gui/GuiTestSupport.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

namespace quorv::test {
namespace {

std::string Num(int v) { return std::to_string(v); }

void Xdo(const std::vector<std::string>& args) { ASSERT_EQ(RunProgram("xdotool", args), 0); }

// The overlay is on the screen and has grabbed the keyboard.
bool OverlayHasKeyboard() {
  for (const QWindow* w : QGuiApplication::topLevelWindows())
    if (w->objectName() == "RegionOverlay" && w->isExposed() &&
        w->property("keyboardGrabbed").toBool())
      return true;
  return false;
}

int OverlayWindowsShown() {
  int n = 0;
  for (const QWindow* w : QGuiApplication::topLevelWindows())
    n += w->objectName() == "RegionOverlay" && w->isVisible();
  return n;
}

class Region : public X11Test {
 protected:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());  // a first start
    form = std::make_unique<TMainForm>(desk);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    screen = fc.Geometry(fc.root());
  }
  void TearDown() override { EXPECT_EQ(prompts.unexpected, 0); }

  // Covers the whole screen with a known picture (a window no overlay offers).
  void CoverScreen() {
    picture = Pattern(screen.Width(), screen.Height(), 11);
    fc.Create(screen, 0, ForeignClient::kOverrideRedirect, 0, &picture);
    fc.Sync();
    ASSERT_TRUE(WaitFor([&] {
      return SamePixels(desk.GrabScreen({0, 0, 64, 64}), Crop(picture, {0, 0, 64, 64}));
    }));
  }
  // Once the overlay is up with the keyboard, `input` drives it. (The overlay waits in
  // an event loop of its own: the input comes from a timer that fires there.)
  void WhenOverlayUp(const std::function<void()>& input) {
    overlayUp = false;
    QObject::connect(&poll, &QTimer::timeout, [this, input] {
      if (!OverlayHasKeyboard()) return;
      poll.stop();
      poll.disconnect();
      overlayUp = true;
      input();
    });
    poll.start(20);
  }
  // Runs the command with `input` on its overlay; false when the overlay did not come up.
  bool RunOnOverlay(const char* command, const std::function<void()>& input) {
    WhenOverlayUp(input);
    FindAction(*form, command)->trigger();
    poll.stop();
    poll.disconnect();
    return overlayUp;
  }
  void Drag(TPoint from, TPoint to) {
    Xdo({"mousemove", Num(from.x), Num(from.y), "mousedown", "1"});
    Xdo({"mousemove", Num((from.x + to.x) / 2), Num((from.y + to.y) / 2)});
    Xdo({"mousemove", Num(to.x), Num(to.y), "mouseup", "1"});
  }
  const TBitmap& Opened() const { return form->ActiveChild()->Image1->Bitmap(); }

  QTemporaryDir config;
  ScriptedPrompter prompts;
  std::unique_ptr<TMainForm> form;
  TRect screen;
  TBitmap picture;
  QTimer poll;
  bool overlayUp = false;
};

// A drag between two known pixels opens exactly that rectangle, both pixels
// included; on two monitors the drag crosses from one to the other.
TEST_F(Region, DragOpensExactlyTheDraggedPixels) {
  CoverScreen();
  const TPoint from{screen.Width() / 2 - 157, 93}, to{screen.Width() / 2 + 211, 402};
  ASSERT_TRUE(RunOnOverlay("MenuCaptRegion", [&] {
    Drag(from, to);
    Xdo({"key", "Return"});
  }));
  ASSERT_EQ(form->Children().size(), 1);
  EXPECT_EQ(form->ActiveChild()->windowTitle(), QString("新規1"));
  EXPECT_TRUE(SamePixels(Opened(), Crop(picture, {from.x, from.y, to.x + 1, to.y + 1})));
  EXPECT_EQ(OverlayWindowsShown(), 0);
  EXPECT_TRUE(WaitFor([&] { return form->isVisible() && !form->isMinimized(); }));
}

// Arrow keys move the selection by 1 pixel, with Shift by 10; with Ctrl they resize.
TEST_F(Region, KeyboardNudgesTheSelection) {
  CoverScreen();
  ASSERT_TRUE(RunOnOverlay("MenuCaptRegion", [&] {
    Drag({200, 200}, {299, 249});  // 200,200 .. 300,250
    Xdo({"key", "Right", "shift+Right", "Down", "ctrl+Right", "ctrl+shift+Down", "Return"});
  }));
  ASSERT_EQ(form->Children().size(), 1);
  EXPECT_TRUE(SamePixels(Opened(), Crop(picture, {211, 201, 312, 261})));
}

// Esc and a right click cancel: nothing opens and the frame comes back.
TEST_F(Region, EscapeOrRightClickOpensNothing) {
  CoverScreen();
  ASSERT_TRUE(RunOnOverlay("MenuCaptRegion", [&] {
    Drag({100, 100}, {300, 300});
    Xdo({"key", "Escape"});
  }));
  ASSERT_TRUE(RunOnOverlay("BtnCaptRegion", [&] {
    Drag({100, 100}, {300, 300});
    Xdo({"click", "3"});
  }));
  EXPECT_TRUE(form->Children().isEmpty());
  EXPECT_EQ(OverlayWindowsShown(), 0);
  EXPECT_TRUE(WaitFor([&] { return form->isVisible() && !form->isMinimized(); }));
  EXPECT_FALSE(FindAction(*form, "MenuCaptLastRegion")->isEnabled());
}

// A click on a window (no drag) takes its visible frame, which Enter confirms.
TEST_F(Region, ClickOnAWindowTakesItsVisibleFrame) {
  const TRect client{420, 260, 640, 400};
  const Window w = fc.Create(client, 0x3366CC);
  WaitManaged(w);
  const TRect frame = VisibleFrame(desk, w);
  ASSERT_TRUE(RunOnOverlay("MenuCaptRegion", [&] {
    Xdo({"mousemove", "500", "330", "click", "1"});
    Xdo({"key", "Return"});
  }));
  ASSERT_EQ(form->Children().size(), 1);
  EXPECT_TRUE(HoldsClientArea(Opened(), frame, client, 0x3366CC));
}

// The overlay lies over every window, also over one made after the last overlay (whose
// windows the next one shows again): away from the pointer the screen shows the frozen
// picture dimmed.
TEST_F(Region, OverlayCoversWindowsMadeSinceTheLastOne) {
  ASSERT_TRUE(RunOnOverlay("MenuCaptRegion", [&] { Xdo({"key", "Escape"}); }));
  CoverScreen();
  Xdo({"mousemove", "40", "40"});
  const TPoint corner{screen.right - 2, screen.bottom - 2};
  TColorValue shown = 0;
  ASSERT_TRUE(RunOnOverlay("MenuCaptRegion", [&] {
    shown = desk.GrabScreen({corner.x, corner.y, corner.x + 1, corner.y + 1}).ColorAt(0, 0);
    Xdo({"key", "Escape"});
  }));
  const TColorValue frozen = picture.ColorAt(corner.x, corner.y);
  for (uint8_t (*channel)(TColorValue) : {RedOf, GreenOf, BlueOf})
    EXPECT_NEAR(channel(shown), channel(frozen) * (255 - 120) / 255, 1) << std::hex << shown;
}

// 「前回の範囲」 captures the last confirmed region again, without the overlay, also
// after the program has been started again.
TEST_F(Region, LastRegionRepeatsIt) {
  CoverScreen();
  EXPECT_FALSE(FindAction(*form, "MenuCaptLastRegion")->isEnabled());
  ASSERT_TRUE(RunOnOverlay("MenuCaptRegion", [&] {
    Drag({50, 60}, {149, 119});
    Xdo({"key", "Return"});
  }));
  ASSERT_EQ(form->Children().size(), 1);
  ASSERT_TRUE(WaitFor([&] { return FindAction(*form, "MenuCaptLastRegion")->isEnabled(); }));
  FindAction(*form, "MenuCaptLastRegion")->trigger();
  ASSERT_EQ(form->Children().size(), 2);
  EXPECT_TRUE(SamePixels(Opened(), Crop(picture, {50, 60, 150, 120})));

  // Each untitled window asks whether to save it.
  prompts.messageAnswers = {QMessageBox::No, QMessageBox::No};
  form->close();
  form = std::make_unique<TMainForm>(desk);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_TRUE(WaitFor([&] { return FindAction(*form, "MenuCaptLastRegion")->isEnabled(); }));
  FindAction(*form, "MenuCaptLastRegion")->trigger();
  ASSERT_EQ(form->Children().size(), 1);
  EXPECT_TRUE(SamePixels(Opened(), Crop(picture, {50, 60, 150, 120})));
}

// The region hotkey (Shift+Ctrl+F12) is off at the first start; switched on in the
// options menu, a press brings the overlay up.
TEST_F(Region, HotKeyWorksOnlyWhileSwitchedOn) {
  CoverScreen();
  QAction* on = FindAction(*form, "MenuHotRegion");
  ASSERT_FALSE(on->isChecked());
  Xdo({"key", "ctrl+shift+F12"});
  EXPECT_FALSE(WaitFor(OverlayHasKeyboard, 1500));

  on->trigger();
  EXPECT_EQ(FindAction(*form, "MenuCaptRegion")->shortcut().toString(), QString("Ctrl+Shift+F12"));
  WhenOverlayUp([&] {
    Drag({10, 20}, {29, 49});
    Xdo({"key", "Return"});
  });
  Xdo({"key", "ctrl+shift+F12"});
  ASSERT_TRUE(WaitFor([&] { return form->Children().size() == 1; }));
  EXPECT_TRUE(SamePixels(Opened(), Crop(picture, {10, 20, 30, 50})));
}

}  // namespace
}  // namespace quorv::test
