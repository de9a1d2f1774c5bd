// The frame's capture commands and global hotkeys on a real display, with another
// program's window as what is captured and what has the keyboard.
#include <X11/keysym.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSystemTrayIcon>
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
  // The window manager shows the frame, not only Qt.
  bool FrameShown() {
    return FrameBack() && desk.IsVisible(form->winId()) && !desk.IsMinimized(form->winId());
  }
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

// A stored placement larger than the screen: the whole frame, title bar and borders
// included, comes onto the work area.
TEST_F(X11Test, StoredPlacementLargerThanTheScreenFitsWithItsFrame) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  // The settings file is named after the program (here the test).
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  ASSERT_TRUE(QDir(config.path()).mkpath(name));
  QFile ini(config.filePath(name + "/" + name + ".ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Windows]\nForm.X=0\nForm.Y=0\nForm.XSize=40000\nForm.YSize=40000\n");
  ini.close();
  TMainForm form{desk};
  form.show();
  const Window w = form.winId();
  WaitManaged(w);
  const TRect area = desk.WorkArea();
  EXPECT_TRUE(WaitFor([&] {
    return IntersectRect(desk.WindowRect(w), area) == desk.WindowRect(w);
  })) << "frame "
      << desk.WindowRect(w).left << "," << desk.WindowRect(w).top << " "
      << desk.WindowRect(w).Width() << "x" << desk.WindowRect(w).Height();
  // Still as large as the area allows.
  EXPECT_GT(desk.WindowRect(w).Width(), area.Width() - 10);
  EXPECT_GT(desk.WindowRect(w).Height(), area.Height() - 10);
}

// The user worked in another window last (the desktop's chooser), so the window manager
// turns the program's own activation away (its time is older than the user's last action
// there): the frame still comes back from minimised, in front.
TEST_F(X11Frame, RestoreBringsTheFrameBackAfterTheUserWorkedElsewhere) {
  const Window w = fc.Create({600, 300, 800, 420}, 0x22AA22);
  WaitManaged(w);
  const auto frame = WindowId(form->winId());
  form->MinimizeApplication();
  ASSERT_TRUE(WaitFor([&] { return desk.IsMinimized(frame); }));
  Activate(w);
  fc.SetCardinals(w, "_NET_WM_USER_TIME", {long(x11::ServerTime(fc.dpy()))});
  form->RestoreApplication();
  EXPECT_TRUE(
      WaitFor([&] { return !desk.IsMinimized(frame) && desk.ForegroundWindow() == frame; }));
}

// Tray residence on a real notification area: every capture, the first after the start
// included, ends with the frame shown again, and it stays shown.
TEST_F(X11Frame, TrayResidenceCapturesRestoreTheFrameFromTheFirstOn) {
  QProcess tray;
  tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                        "--SetDockType", "true", "--SetPartialStrut", "true"});
  ASSERT_TRUE(tray.waitForStarted());
  ASSERT_TRUE(WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000));
  FindAction(*form, "MenuTasktray")->trigger();
  for (int i = 1; i <= 3; ++i) {
    const bool hidden = i != 2;  // closed: the capture starts from the icon's menu
    if (hidden) form->close();
    FindAction(*form, hidden ? "PopCaptDesktop" : "MenuCaptDesktop")->trigger();
    ASSERT_EQ(form->Children().size(), i);
    EXPECT_TRUE(WaitFor([&] { return FrameShown(); })) << "capture " << i;
    QTest::qWait(1500);  // late news from the window manager may not hide it again
    EXPECT_TRUE(FrameShown()) << "capture " << i;
  }
  tray.terminate();
  if (!tray.waitForFinished(5000)) tray.kill();
}

}  // namespace
}  // namespace quorv::test
