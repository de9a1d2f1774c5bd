// The frame's capture commands on a Wayland session, through the desktop's Screenshot
// portal. SwayDesktop runs on the headless sway desktop of run-under-sway.sh (real
// compositor, Xwayland and portal); FakePortal runs on an X display with a scripted
// portal on a bus of its own (with-fake-portal.sh), for the answers a real desktop gives
// only when a person is there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <filesystem>

#include "ForeignClient.h"
#include "features/capture/CaptureCommands.h"
#include "features/capture/DesktopUnit.h"
#include "gui/GuiTestSupport.h"
#include "platform/portal/PortalDesktop.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

namespace quorv::test {
namespace {

using namespace std::chrono_literals;

class PortalCapture : public testing::Test {
 protected:
  void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
  // The frame goes before the desktop services it uses (which the derived fixtures own).
  void TearDown() override {
    form.reset();
    EXPECT_EQ(prompts.unexpected, 0);
  }

  // The frame on the desktop services under test, shown.
  void ShowFrame(DesktopServices& desktop) {
    form = std::make_unique<TMainForm>(desktop);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // Runs the command, which is to fail: one message saying `says`, no image window, and
  // the frame back.
  void ExpectRefused(const char* command, const char* says) {
    prompts.messageAnswers = {QMessageBox::Ok};
    FindAction(*form, command)->trigger();
    ASSERT_EQ(prompts.messages.size(), 1) << command;
    EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromUtf8(says)))
        << prompts.messages[0].text.toStdString();
    EXPECT_TRUE(form->Children().isEmpty());
    EXPECT_TRUE(WaitFor([&] { return form->isVisible() && !form->isMinimized(); }));
    prompts.messages.clear();
  }
  const TBitmap& Picture() const { return form->ActiveChild()->Image1->Bitmap(); }

  QTemporaryDir config;
  ScriptedPrompter prompts;
  std::unique_ptr<TMainForm> form;
};

// --- the headless sway desktop -----------------------------------------------------------

constexpr TColorValue kBackground = 0x336699;  // sway's background, as R, G, B
constexpr TColorValue kRed = 0xCC2222, kGreen = 0x22AA44;

TColorValue Rgb(TColorValue v) { return MakeColor(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }

class SwayDesktop : public PortalCapture {
 protected:
  void TearDown() override {
    PortalCapture::TearDown();
    for (QProcess* p : windows) {
      p->kill();
      p->waitForFinished();
      delete p;
    }
  }
  static bool Sway(const QString& command) {
    return QProcess::execute("swaymsg", {"-q", command}) == 0;
  }
  // A Wayland program's window in one colour, floating at r on the whole layout. The
  // rule is set before the window maps, so that its first frame has its final place.
  void WaylandWindow(const QString& id, TColorValue rgb, TRect r) {
    ASSERT_TRUE(Sway(QString("for_window [app_id=%1] \"floating enable, resize set %2 %3, "
                             "move absolute position %4 %5\"")
                         .arg(id)
                         .arg(r.Width())
                         .arg(r.Height())
                         .arg(r.left)
                         .arg(r.top)));
    auto* p = new QProcess;
    windows.push_back(p);
    p->start("foot", {"-o", QString("colors.background=%1").arg(rgb, 6, 16, QChar('0')),
                      "--app-id=" + id, "sleep", "120"});
    ASSERT_TRUE(p->waitForStarted());
  }

  // The compositor shows the colour at (x, y) of the whole layout (as grim sees it: a
  // window that was just moved may still show its last frame for a moment).
  static bool Shows(int x, int y, TColorValue rgb) {
    QProcess grim;
    grim.start("grim", {"-g", QString("%1,%2 1x1").arg(x).arg(y), "-t", "ppm", "-"});
    if (!grim.waitForFinished()) return false;
    const QByteArray ppm = grim.readAllStandardOutput();
    if (ppm.size() < 3) return false;
    const auto c = [&](int i) { return TColorValue(uint8_t(ppm[ppm.size() - 3 + i])); };
    return (c(0) << 16 | c(1) << 8 | c(2)) == rgb;
  }

  PortalDesktop desktop;
  std::vector<QProcess*> windows;
};

TEST_F(SwayDesktop, DesktopCaptureHoldsThePrimaryOutputAndDeletesThePortalsFile) {
  // Red on the primary output (1280x800 at 0,0), green on the second (800x600 at 1280,0).
  WaylandWindow("quorv-red", kRed, {100, 100, 500, 400});
  WaylandWindow("quorv-green", kGreen, {1400, 100, 1700, 300});
  // sway has no minimised state: the frame stays where it is during the capture. It is
  // put on the second output, out of the picture.
  ASSERT_TRUE(Sway("focus output HEADLESS-2"));
  ShowFrame(desktop);
  ASSERT_TRUE(WaitFor([] {
    return Shows(300, 300, kRed) && Shows(1500, 150, kGreen) && Shows(1270, 790, kBackground);
  }));
  const bool outPngBefore = std::filesystem::exists("/tmp/out.png");
  FindAction(*form, "MenuCaptDesktop")->trigger();
  ASSERT_EQ(form->Children().size(), 1);
  ASSERT_EQ(Picture().Width(), 1280);
  ASSERT_EQ(Picture().Height(), 800);
  EXPECT_EQ(Picture().ColorAt(30, 30), Rgb(kBackground));
  EXPECT_EQ(Picture().ColorAt(1270, 790), Rgb(kBackground));
  EXPECT_EQ(Picture().ColorAt(300, 300), Rgb(kRed));
  // Nothing of the second output's window.
  int green = 0;
  for (int y = 0; y < Picture().Height(); ++y)
    for (int x = 0; x < Picture().Width(); ++x) green += Picture().ColorAt(x, y) == Rgb(kGreen);
  EXPECT_EQ(green, 0);
  if (!outPngBefore) {
    EXPECT_FALSE(std::filesystem::exists("/tmp/out.png"));
  }
  EXPECT_TRUE(WaitFor([&] { return form->isVisible() && !form->isMinimized(); }));
}

// The region overlay shows the portal's picture of every output; a drag on the primary
// output opens exactly the dragged pixels. No window is offered: a click takes nothing.
TEST_F(SwayDesktop, RegionOverlayShowsThePortalsPicture) {
  WaylandWindow("quorv-red", kRed, {100, 100, 500, 400});
  ASSERT_TRUE(Sway("focus output HEADLESS-2"));
  ShowFrame(desktop);
  ASSERT_TRUE(WaitFor([] { return Shows(300, 300, kRed) && Shows(520, 420, kBackground); }));
  bool shown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    bool up = false;
    for (const QWindow* w : QGuiApplication::topLevelWindows())
      up = up || (w->objectName() == "RegionOverlay" && w->property("keyboardGrabbed").toBool());
    if (!up) return;
    poll.stop();
    shown = true;
    const auto xdo = [](const QStringList& args) { QProcess::execute("xdotool", args); };
    xdo({"mousemove", "300", "300", "click", "1"});  // over the red window: nothing taken
    xdo({"key", "Return"});
    // Across the window's lower right corner (its text cursor is at the other end).
    xdo({"mousemove", "440", "350", "mousedown", "1", "mousemove", "480", "400"});
    xdo({"mousemove", "539", "449", "mouseup", "1", "key", "Return"});
  });
  poll.start(20);
  FindAction(*form, "MenuCaptRegion")->trigger();
  ASSERT_TRUE(shown);
  ASSERT_EQ(form->Children().size(), 1);
  ASSERT_EQ(Picture().Width(), 100);
  ASSERT_EQ(Picture().Height(), 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool red = 440 + x < 500 && 350 + y < 400;
      ASSERT_EQ(Picture().ColorAt(x, y), Rgb(red ? kRed : kBackground)) << x << "," << y;
    }
}

// The wlr backend has no chooser of its own (slurp is not installed): it refuses.
TEST_F(SwayDesktop, ChooserRefusedOpensNothingAndNoPicker) {
  ShowFrame(desktop);
  ExpectRefused("MenuCaptActive", "断りました");
  ExpectRefused("MenuCaptSelect", "断りました");
  EXPECT_FALSE(form->CaptureCommands().DeskTop().isVisible());
}

// Xwayland gives no X client the screen's pixels: the X11 services report it.
TEST_F(SwayDesktop, X11GrabUnderXwaylandIsAnErrorNotABlackPicture) {
  X11Desktop x11;
  ShowFrame(x11);
  ExpectRefused("MenuCaptDesktop", "BadMatch");
  form.reset();
}

// --- a scripted portal -------------------------------------------------------------------

class FakePortal : public PortalCapture {
 protected:
  // The portal has 1 s to take a request and then 3 s to answer it.
  PortalDesktop desktop{1s, 3s};
};

// The shots the scripted portal has left in /tmp.
qsizetype FakeShots() { return QDir("/tmp").entryList({"quorv-fake-shot-*"}, QDir::Files).size(); }

// The desktop's chooser gives a picture of what the user chose: it opens as it is, and
// the portal's temporary file is gone.
TEST_F(FakePortal, ChooserPicksAnArea) {
  ShowFrame(desktop);
  const auto shots = FakeShots;
  const qsizetype before = shots();
  qsizetype opened = 0;
  for (const char* command : {"MenuCaptActive", "MenuCaptSelect"}) {
    FindAction(*form, command)->trigger();
    EXPECT_FALSE(form->CaptureCommands().DeskTop().isVisible());
    ASSERT_EQ(form->Children().size(), ++opened) << command;
    ASSERT_EQ(Picture().Width(), 40);
    ASSERT_EQ(Picture().Height(), 30);
    EXPECT_EQ(Picture().ColorAt(39, 29), MakeColor(0x12, 0x34, 0x56));
    EXPECT_EQ(shots(), before);
  }
}

TEST_F(FakePortal, NotRunning) {
  ShowFrame(desktop);
  ExpectRefused("MenuCaptDesktop", "xdg-desktop-portal");
  ExpectRefused("MenuCaptRegion", "xdg-desktop-portal");
  ExpectRefused("MenuCaptActive", "xdg-desktop-portal");
}

TEST_F(FakePortal, ChooserCancelled) {
  ShowFrame(desktop);
  ExpectRefused("MenuCaptActive", "キャンセルされました");
  ExpectRefused("MenuCaptSelect", "キャンセルされました");
  EXPECT_FALSE(form->CaptureCommands().DeskTop().isVisible());
}

// A portal that takes the request but keeps its answer back, as GNOME does while it asks
// the user for leave to take screenshots, is waited for: the shot comes.
TEST_F(FakePortal, AnswerAfterTheDesktopAsked) {
  ShowFrame(desktop);
  FindAction(*form, "MenuCaptDesktop")->trigger();
  ASSERT_EQ(form->Children().size(), 1);
  EXPECT_EQ(Picture().ColorAt(0, 0), MakeColor(0x12, 0x34, 0x56));
  EXPECT_TRUE(WaitFor([&] { return form->isVisible() && !form->isMinimized(); }));
}

// The request was taken, but the desktop's question was never answered.
TEST_F(FakePortal, NoAnswer) {
  ShowFrame(desktop);
  ExpectRefused("MenuCaptDesktop", "3 秒待っても答えがありませんでした");
  ExpectRefused("MenuCaptRegion", "3 秒待っても答えがありませんでした");
}

// The portal never takes the request at all.
TEST_F(FakePortal, DeadPortal) {
  ShowFrame(desktop);
  ExpectRefused("MenuCaptDesktop", "1 秒待っても応答しませんでした");
}

// An answer that comes after the wait has ended leaves no picture of the screen behind.
TEST_F(FakePortal, LateAnswer) {
  ShowFrame(desktop);
  const QString answered = "/tmp/quorv-fake-late-answered";
  QFile::remove(answered);
  const qsizetype before = FakeShots();
  ExpectRefused("MenuCaptDesktop", "3 秒待っても答えがありませんでした");
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(answered); }));
  EXPECT_TRUE(WaitFor([&] { return FakeShots() == before; }));
  QFile::remove(answered);
}

// A file of another user under the portal's name is not taken for our screen: that user
// could read or replace it.
TEST_F(FakePortal, ForeignFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "the scripted portal gives its file away only as root";
  ShowFrame(desktop);
  const QStringList before = QDir("/tmp").entryList({"quorv-fake-shot-*"}, QDir::Files);
  ExpectRefused("MenuCaptDesktop", "ほかのユーザー");
  // Not ours to delete either: it stays, and the test takes it away.
  QStringList left = QDir("/tmp").entryList({"quorv-fake-shot-*"}, QDir::Files);
  for (const QString& name : before) left.removeAll(name);
  ASSERT_EQ(left.size(), 1);
  QFile::remove("/tmp/" + left[0]);
}

}  // namespace
}  // namespace quorv::test
