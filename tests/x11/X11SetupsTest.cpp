// Captures and pictures on the desktops people run, each test on the display
// set-up it is registered with (see CMakeLists.txt): a screen split into two
// monitors, a scale factor above 1, a compositing manager that fades and shadows.
#include <QTemporaryDir>
#include <QtGlobal>
#include <QtTest>
#include <cstdio>
#include <sstream>

#include "X11Fixture.h"
#include "core/capture/PickerPoll.h"
#include "core/capture/ScreenGrab.h"
#include "features/capture/DesktopUnit.h"
#include "gui/GuiTestSupport.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

namespace quorv::test {
namespace {

// --- two monitors ---

// The monitors as the test runner set them up from QUORV_XVFB_MONITORS
// ("*1920x1080+0+0 1920x1080+1920+0", the primary one marked).
std::vector<TMonitor> MonitorsOfTheSetUp() {
  std::vector<TMonitor> list;
  std::istringstream in(qEnvironmentVariable("QUORV_XVFB_MONITORS").toStdString());
  std::string word;
  while (in >> word) {
    TMonitor m;
    m.primary = word[0] == '*';
    int w = 0, h = 0, x = 0, y = 0;
    if (std::sscanf(word.c_str() + (m.primary ? 1 : 0), "%dx%d+%d+%d", &w, &h, &x, &y) != 4)
      return {};
    m.rect = {x, y, x + w, y + h};
    list.push_back(m);
  }
  return list;
}

class TwoMonitors : public X11Test {
 protected:
  void SetUp() override {
    monitors = MonitorsOfTheSetUp();
    ASSERT_EQ(monitors.size(), 2u) << "run with QUORV_XVFB_MONITORS";
    ASSERT_EQ(monitors[0].primary + monitors[1].primary, 1);
  }
  TRect Primary() const { return monitors[0].primary ? monitors[0].rect : monitors[1].rect; }

  std::vector<TMonitor> monitors;
};

TEST_F(TwoMonitors, DesktopCaptureIsThePrimaryMonitor) {
  const TRect screen{0, 0, 3840, 1080};
  ASSERT_EQ(fc.Geometry(fc.root()), screen);
  const TBitmap picture = Pattern(screen.Width(), screen.Height(), 4);
  fc.Create(screen, 0, ForeignClient::kOverrideRedirect, 0, &picture);
  EXPECT_EQ(desk.DesktopRect(), Primary());
  EXPECT_TRUE(SamePixels(TScreenGrab(desk).Capture(), Crop(picture, Primary())));
}

// A first start opens the frame, title bar and all, on the primary monitor, also when
// that is not the one where the screen's coordinates begin.
TEST_F(TwoMonitors, FirstStartOpensOnThePrimaryMonitor) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  TMainForm form{desk};
  form.show();
  const Window w = form.winId();
  WaitManaged(w);
  const TRect frame = desk.WindowRect(w);
  EXPECT_EQ(IntersectRect(frame, Primary()), frame)
      << frame.left << "," << frame.top << " on the primary monitor at " << Primary().left;
}

// A panel at the top of the right-hand monitor reserves space there only; a
// maximised window on either monitor is captured as exactly its monitor's work
// area, which is where the window manager put it.
TEST_F(TwoMonitors, MaximisedWindowIsCapturedAsItsMonitorsWorkArea) {
  const TRect left = monitors[0].rect, right = monitors[1].rect;
  const Window panel =
      fc.Create({right.left, 0, right.left + 10, 10}, 0x00FF00, ForeignClient::kUndecorated);
  WaitManaged(panel);
  fc.SetCardinals(panel, "_NET_WM_STRUT_PARTIAL",
                  {0, 0, 40, 0, 0, 0, 0, 0, right.left, right.right - 1, 0, 0});
  const TRect rightArea{right.left, 40, right.right, right.bottom};
  ASSERT_TRUE(WaitFor([&] { return desk.WorkArea() == (Primary() == left ? left : rightArea); }));

  const struct {
    TRect monitor, workArea;
    unsigned long colour;
  } rows[] = {{left, left, 0x884422}, {right, rightArea, 0x228844}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.monitor.left);
    const Window w =
        fc.Create({row.monitor.left + 300, 300, row.monitor.left + 500, 450}, row.colour);
    WaitManaged(w);
    Activate(w);
    fc.SendToRoot(w, "_NET_WM_STATE", 1, long(fc.Atom_("_NET_WM_STATE_MAXIMIZED_VERT")),
                  long(fc.Atom_("_NET_WM_STATE_MAXIMIZED_HORZ")), 2);
    ASSERT_TRUE(WaitFor([&] { return desk.IsMaximized(w); }));
    ASSERT_TRUE(WaitFor([&] { return desk.WindowRect(w) == row.workArea; }));
    EXPECT_EQ(desk.WorkAreaOf(w), row.workArea);

    TScreenGrab grab(desk);
    grab.SetActiveWindow(true);
    const TRect client = fc.Geometry(w);
    EXPECT_TRUE(HoldsClientArea(grab.Capture(), row.workArea, client, row.colour));
    const std::optional<TBitmap> picked = CaptureWindowBitmap(desk, w);
    ASSERT_TRUE(picked.has_value());
    EXPECT_TRUE(HoldsClientArea(*picked, row.workArea, client, row.colour));
  }
}

// --- scale factor above 1 (QT_SCALE_FACTOR) ---

class HiDpi : public X11Test {
 protected:
  void SetUp() override {
    factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_GT(factor, 1.0) << "run with QT_SCALE_FACTOR";
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    form = std::make_unique<TMainForm>(desk);
    form->setGeometry(40, 40, 1700, 1000);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(form->devicePixelRatioF(), factor);
  }
  void TearDown() override { EXPECT_EQ(prompts.unexpected, 0); }

  // Opens the picture in an image window and finds the screen position (device
  // pixels) of its pixel (0, 0), near where the image control lies, from where
  // the picture shows pixel for pixel. (The control sits a little left of the
  // scroll box's edge, which hides its first columns.)
  std::optional<TPoint> ShowPicture(const TBitmap& picture) {
    TChildForm* child = form->NewChildForm(picture);
    child->resize(800, 600);
    constexpr int kSlack = 3, kHidden = 4;
    const TBitmap shown = Crop(picture, {kHidden, 0, picture.Width(), picture.Height()});
    std::optional<TPoint> found;
    WaitFor([&] {
      const QPointF corner = child->Image1->mapToGlobal(QPointF(0, 0)) * factor;
      const int x0 = int(corner.x()), y0 = int(corner.y());
      const TBitmap screen =
          desk.GrabScreen({x0 - kSlack, y0 - kSlack, x0 + picture.Width() + kSlack,
                           y0 + picture.Height() + kSlack});
      for (int dy = 0; dy <= 2 * kSlack && !found; ++dy)
        for (int dx = 0; dx <= 2 * kSlack && !found; ++dx)
          if (SamePixels(
                  Crop(screen, {dx + kHidden, dy, dx + picture.Width(), dy + picture.Height()}),
                  shown))
            found = TPoint{x0 - kSlack + dx, y0 - kSlack + dy};
      return found.has_value();
    });
    return found;
  }
  static void Xdo(const std::vector<std::string>& args) {
    ASSERT_EQ(RunProgram("xdotool", args), 0);
  }
  static std::string Num(int v) { return std::to_string(v); }

  double factor = 1;
  QTemporaryDir config;
  ScriptedPrompter prompts;
  std::unique_ptr<TMainForm> form;
};

TEST_F(HiDpi, PictureShowsPixelForPixelAndTheResizePreviewStretchesIt) {
  const TBitmap picture = Pattern(320, 240, 6);
  const std::optional<TPoint> at = ShowPicture(picture);
  ASSERT_TRUE(at.has_value()) << "the picture is not shown 1:1";
  TChildForm* child = form->ActiveChild();
  EXPECT_EQ(child->Image1->PixelSize(), QSize(320, 240));

  // The preview of a resize to 200 % stretches the unchanged picture over
  // twice as many screen pixels.
  child->Image1->SetPixelSize(640, 480);
  TBitmap doubled(640, 480, TPixelFormat::pfDevice);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) doubled.SetValue(x, y, picture.ColorAt(x / 2, y / 2));
  constexpr int kHidden = 4;
  EXPECT_TRUE(WaitFor([&] {
    return SamePixels(desk.GrabScreen({at->x + kHidden, at->y, at->x + 640, at->y + 480}),
                      Crop(doubled, {kHidden, 0, 640, 480}));
  }));
}

// A drag from one image pixel to another cuts exactly the rectangle between
// them, and the pointer's positions in the status bar are image pixels.
TEST_F(HiDpi, DragBetweenTwoImagePixelsCutsExactlyThatRectangle) {
  const TBitmap picture = Pattern(320, 240, 7);
  const std::optional<TPoint> at = ShowPicture(picture);
  ASSERT_TRUE(at.has_value()) << "the picture is not shown 1:1";
  TChildForm* child = form->ActiveChild();
  child->CutMode();
  Xdo({"mousemove", Num(at->x + 41), Num(at->y + 37)});
  Xdo({"mousedown", "1"});
  Xdo({"mousemove", Num(at->x + 150), Num(at->y + 100)});
  Xdo({"mousemove", Num(at->x + 263), Num(at->y + 201)});
  ASSERT_TRUE(WaitFor([&] { return form->StatusText() == QString("座標(41, 37) - (263, 201)"); }))
      << form->StatusText().toStdString();
  Xdo({"mouseup", "1"});
  ASSERT_TRUE(WaitFor([&] { return form->Children().size() == 2; }));
  EXPECT_TRUE(SamePixels(form->ActiveChild()->Image1->Bitmap(), Crop(picture, {41, 37, 263, 201})));
}

// --- under a compositing manager with fading and shadows ---

class Composited : public TwoWindowsOnPaintedRoot {
 protected:
  void SetUp() override {
    const Atom cm = fc.Atom_("_NET_WM_CM_S0");
    ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(fc.dpy(), cm) != 0; }))
        << "run with QUORV_XVFB_COMPOSITOR";
    TwoWindowsOnPaintedRoot::SetUp();
  }
};

TEST_F(Composited, PickerFrameShowsAtFullContrastWithinOnePollWithoutShadow) {
  TDeskTop picker(desk);
  picker.HookPath = QStringLiteral("/nonexistent/quorvhook.so");
  // The window under the pointer is brought to the front and made topmost by the
  // poll; here that has happened already, so the compositor's own fades of the
  // activation are over before the frame is drawn.
  ASSERT_EQ(RunProgram("xdotool", {"mousemove", "150", "150"}), 0);
  Activate(a);
  desk.SetTopmost(a, true);
  const TRect around{kA.left - 20, kA.top - 20, kA.right + 20, kA.bottom + 20};
  const TBitmap before = Settled(around);

  picker.resize(0, 0);
  picker.show();
  picker.Timer1.stop();  // the test runs the polls itself, one poll interval apart
  const auto poll = [&] { QMetaObject::invokeMethod(&picker.Timer1, "timeout"); };
  poll();
  QTest::qWait(100);
  const TBitmap shown = desk.GrabScreen(around);

  // Every pixel of the strips inverted (twice, so unchanged, where two strips
  // meet at a corner); every other pixel as before, with no shadow.
  TBitmap expected = before;
  for (const TRect& strip : FrameStrips(desk.WindowRect(a)))
    for (int y = strip.top; y < strip.bottom; ++y)
      for (int x = strip.left; x < strip.right; ++x)
        expected.SetValue(x - around.left, y - around.top,
                          ~expected.ColorAt(x - around.left, y - around.top) & 0xFFFFFF);
  EXPECT_TRUE(SamePixels(shown, expected));

  poll();  // the frame blinks off
  QTest::qWait(100);
  EXPECT_TRUE(SamePixels(desk.GrabScreen(around), before));
  poll();
  QTest::qWait(100);
  EXPECT_TRUE(SamePixels(desk.GrabScreen(around), expected));
  picker.close();
  desk.SetTopmost(a, false);
}

}  // namespace
}  // namespace quorv::test
