// The frame's capture commands and global hotkeys on a real display, with another
// program's window as what is captured and what has the keyboard.
#include <X11/keysym.h>

#include <QTemporaryDir>
#include <QtTest>

#include "X11Fixture.h"
#include "core/capture/ScreenGrab.h"
#include "gui/GuiTestSupport.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

namespace quorv::test {
namespace {

class X11Frame : public X11Test {
 protected:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());  // a first start
    form = std::make_unique<TMainForm>(desk);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override { EXPECT_EQ(prompts.unexpected, 0); }

  const TBitmap& Picture() const { return form->ActiveChild()->Image1->Bitmap(); }
  bool FrameBack() const { return form->isVisible() && !form->isMinimized(); }
  // A foreign window that listens to the keyboard.
  Window KeyboardWindow(TRect client, unsigned long rgb) {
    const Window w = fc.Create(client, rgb);
    XSelectInput(fc.dpy(), w, ExposureMask | KeyPressMask | KeyReleaseMask);
    fc.Sync();
    return w;
  }
  // The window got F12 (the Ctrl around it is not taken by the hotkey and may arrive).
  bool SawF12(Window w) {
    fc.Sync();
    const unsigned f12 = XKeysymToKeycode(fc.dpy(), XK_F12);
    XEvent ev;
    bool seen = false;
    while (XCheckWindowEvent(fc.dpy(), w, KeyPressMask | KeyReleaseMask, &ev))
      seen = seen || ev.xkey.keycode == f12;
    return seen;
  }

  QTemporaryDir config;
  ScriptedPrompter prompts;
  std::unique_ptr<TMainForm> form;
};

TEST_F(X11Frame, DesktopCaptureHoldsThePrimaryDisplayAndRestoresTheFrame) {
  const TRect client{700, 300, 900, 450};
  const Window w = fc.Create(client, 0x3366CC);
  WaitManaged(w);
  FindAction(*form, "MenuCaptDesktop")->trigger();
  ASSERT_EQ(form->Children().size(), 1);
  EXPECT_EQ(form->ActiveChild()->windowTitle(), QString("新規1"));
  const TRect screen = desk.DesktopRect();
  EXPECT_EQ(Picture().Width(), screen.Width());
  EXPECT_EQ(Picture().Height(), screen.Height());
  EXPECT_TRUE(HoldsClientArea(Picture(), screen, client, 0x3366CC));
  EXPECT_TRUE(WaitFor([&] { return FrameBack(); }));
}

TEST_F(X11Frame, ActiveWindowCaptureTakesTheWindowThatWasActiveBefore) {
  const TRect client{640, 200, 840, 330};
  const Window w = fc.Create(client, 0xCC3333);
  WaitManaged(w);
  Activate(w);
  FindAction(*form, "MenuCaptActive")->trigger();
  ASSERT_EQ(form->Children().size(), 1);
  EXPECT_TRUE(HoldsClientArea(Picture(), VisibleFrame(desk, w), client, 0xCC3333));
  EXPECT_TRUE(WaitFor([&] { return FrameBack(); }));
  Activate(w);
  FindAction(*form, "BtnCaptActive")->trigger();
  ASSERT_EQ(form->Children().size(), 2);
  EXPECT_EQ(form->ActiveChild()->windowTitle(), QString("新規2"));
}

// Registered at the first start but switched off: a press captures nothing, and the
// program that has the keyboard does not get the key either way.
TEST_F(X11Frame, DesktopHotKeyCapturesOnlyWhileSwitchedOn) {
  const Window w = KeyboardWindow({600, 300, 800, 420}, 0x22AA22);
  WaitManaged(w);
  Activate(w);
  ASSERT_EQ(RunProgram("xdotool", {"key", "ctrl+F12"}), 0);
  EXPECT_FALSE(WaitFor([&] { return !form->Children().isEmpty(); }, 1500));
  EXPECT_FALSE(SawF12(w));

  FindAction(*form, "MenuHotDesktop")->trigger();
  EXPECT_EQ(FindAction(*form, "MenuCaptDesktop")->shortcut().toString(), QString("Ctrl+F12"));
  Activate(w);
  ASSERT_EQ(RunProgram("xdotool", {"key", "ctrl+F12"}), 0);
  ASSERT_TRUE(WaitFor([&] { return form->Children().size() == 1; }));
  EXPECT_EQ(form->ActiveChild()->windowTitle(), QString("新規1"));
  EXPECT_EQ(Picture().Width(), desk.DesktopRect().Width());
  EXPECT_FALSE(SawF12(w));

  // Two quick presses: the second waits in the queue during the first capture.
  ASSERT_EQ(RunProgram("xdotool", {"key", "ctrl+F12", "ctrl+F12"}), 0);
  EXPECT_TRUE(WaitFor([&] { return form->Children().size() == 3; }, 15000));
}

}  // namespace
}  // namespace quorv::test
