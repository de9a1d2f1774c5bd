// Captures and pictures on the desktops people run, each test on the display
// set-up it is registered with (see CMakeLists.txt): a screen split into two
// monitors.
#include <QtGlobal>
#include <cstdio>
#include <sstream>

#include "X11Fixture.h"
#include "capture/ScreenGrab.h"

namespace quorv::test {
namespace {

TBitmap Crop(const TBitmap& picture, const TRect& r) {
  TBitmap out(r.Width(), r.Height(), TPixelFormat::pfDevice);
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) out.SetValue(x, y, picture.ColorAt(r.left + x, r.top + y));
  return out;
}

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

}  // namespace
}  // namespace quorv::test
