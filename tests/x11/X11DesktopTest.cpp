/*
 * Runs the desktop layer against a live X server: windows made through a foreign client are
 * captured, hit-tested, stacked, activated and inverted, and the answers are compared with
 * rectangles and pixels worked out in the tests. The window manager acts on requests in its own
 * time, so tests with managed windows wait for each state before relying on it. Override-redirect
 * windows bypass it and are used where exact placement matters. The expected values need a 1280 by
 * 800 display and a window manager that puts frames around clients. The key table at the end needs
 * no window.
 */
#include <X11/keysym.h>

#include "X11Fixture.h"
#include "core/capture/ScreenGrab.h"
#include "core/desktop/DesktopGeometry.h"
#include "platform/x11/X11Keys.h"

namespace quorv::test {
namespace {

constexpr TRect kScreen{0, 0, 1280, 800};

TEST_F(X11Test, DesktopCaptureIsThePrimaryDisplayPixelForPixel) {
  EXPECT_EQ(desk.DesktopRect(), kScreen);
  EXPECT_EQ(desk.DesktopWindow(), fc.root());
  EXPECT_EQ(desk.DisplayBitsPerPixel(), 32);
  const TBitmap picture = Pattern(1280, 800, 1);
  // Override-redirect keeps the window manager from framing or moving the window, so picture pixel
  // (x, y) is also screen pixel (x, y).
  fc.Create(kScreen, 0, ForeignClient::kOverrideRedirect, 0, &picture);
  const TBitmap got = TScreenGrab(desk).Capture();
  EXPECT_EQ(got.PixelFormat(), TPixelFormat::pfDevice);
  EXPECT_TRUE(SamePixels(got, picture));
}

// Grabs that run past an edge keep their size; what lies off the screen is black.
class X11GrabPastTheEdge : public X11Test, public testing::WithParamInterface<TRect> {};

TEST_P(X11GrabPastTheEdge, OffScreenPartIsBlack) {
  const TBitmap picture = Pattern(1280, 800, 2);
  fc.Create(kScreen, 0, ForeignClient::kOverrideRedirect, 0, &picture);
  const TRect r = GetParam();
  // Starts from an all-black bitmap of the requested size and copies in only the overlap with the
  // screen. For {-20, -10, 30, 40} that is a 50 by 50 bitmap with screen pixel (0, 0) landing at
  // (20, 10).
  TBitmap expected = BlackGrabBitmap(r);
  const TRect on = IntersectRect(r, kScreen);
  for (int y = on.top; y < on.bottom; ++y)
    for (int x = on.left; x < on.right; ++x)
      expected.SetValue(x - r.left, y - r.top, picture.ColorAt(x, y));
  EXPECT_TRUE(SamePixels(desk.GrabScreen(r), expected));
}

// The cases cross the top left corner, the bottom right corner and both sides at once (1290 pixels
// wide), and the last lies wholly off the screen, so its copy loop does nothing and all of it must
// be black.
INSTANTIATE_TEST_SUITE_P(X11, X11GrabPastTheEdge,
                         testing::Values(TRect{-20, -10, 30, 40}, TRect{1250, 790, 1300, 820},
                                         TRect{-5, 100, 1285, 110}, TRect{2000, 2000, 2010, 2010}),
                         [](const testing::TestParamInfo<TRect>& i) {
                           return "Rect" + std::to_string(i.index);
                         });

// The active window's capture is its frame: the window manager's decoration
// included, client-side shadows (_GTK_FRAME_EXTENTS: left, right, top, bottom)
// left out.
class X11ActiveWindow : public X11Test, public testing::WithParamInterface<std::vector<long>> {};

TEST_P(X11ActiveWindow, CaptureIsTheVisibleFrame) {
  const unsigned long colour = 0x336699;
  const TRect client{200, 150, 600, 450};
  const Window w = fc.Create(client, colour);
  WaitManaged(w);
  const std::vector<long>& gtk = GetParam();
  // An empty parameter leaves the property unset, so the whole frame counts as visible.
  if (!gtk.empty()) fc.SetCardinals(w, "_GTK_FRAME_EXTENTS", gtk);
  Activate(w);

  const TRect outer = fc.Geometry(fc.TopOf(w));  // the window manager's frame
  // If the frame equalled the client area, the test could not tell whether the decoration is
  // included.
  ASSERT_NE(outer, client);
  EXPECT_EQ(desk.WindowRect(w), outer);
  TRect visible = outer;
  // The property's order differs from the rectangle's: {10, 20, 5, 15} moves the left edge in by
  // 10, the top by 5, the right by 20 and the bottom by 15.
  if (!gtk.empty())
    visible = {outer.left + int(gtk[0]), outer.top + int(gtk[2]), outer.right - int(gtk[1]),
               outer.bottom - int(gtk[3])};
  EXPECT_EQ(desk.FrameBounds(w), std::optional<TRect>(visible));

  TScreenGrab grab(desk);
  grab.SetActiveWindow(true);
  const TBitmap got = grab.Capture();
  EXPECT_TRUE(SamePixels(got, desk.GrabScreen(visible)));
  ASSERT_EQ(got.Width(), visible.Width());
  // Reads screen point (210, 160), inside the client area, to show that the capture holds this
  // window at the right offset and not just a matching rectangle.
  EXPECT_EQ(got.ColorAt(client.left - visible.left + 10, client.top - visible.top + 10),
            Rgb(colour));
}

INSTANTIATE_TEST_SUITE_P(X11, X11ActiveWindow,
                         testing::Values(std::vector<long>{}, std::vector<long>{10, 20, 5, 15}),
                         [](const testing::TestParamInfo<std::vector<long>>& i) {
                           return i.param.empty() ? "NoShadow" : "ClientSideShadow";
                         });

struct StrutCase {
  const char* name;
  // Four widths (left, right, top, bottom), then a start and end along each side, ends inclusive.
  // A top width of 40 with 0 to 1279 leaves the work area {0, 40, 1280, 800}.
  std::vector<long> strut;  // _NET_WM_STRUT_PARTIAL
  TRect workArea;
};

class X11Maximised : public X11Test, public testing::WithParamInterface<StrutCase> {};

TEST_P(X11Maximised, CaptureIsTheWorkArea) {
  const Window panel = fc.Create({0, 0, 10, 10}, 0x00FF00, ForeignClient::kUndecorated);
  WaitManaged(panel);
  fc.SetCardinals(panel, "_NET_WM_STRUT_PARTIAL", GetParam().strut);
  // The window manager recomputes the work area after the property changes; maximising earlier
  // could still use the full screen.
  ASSERT_TRUE(WaitFor([&] { return desk.WorkArea() == GetParam().workArea; }));

  const Window w = fc.Create({300, 300, 500, 450}, 0x884422);
  WaitManaged(w);
  Activate(w);
  EXPECT_FALSE(desk.IsMaximized(w));
  // Action 1 adds both states in one request, and the trailing 2 marks it as coming from the user.
  fc.SendToRoot(w, "_NET_WM_STATE", 1, long(fc.Atom_("_NET_WM_STATE_MAXIMIZED_VERT")),
                long(fc.Atom_("_NET_WM_STATE_MAXIMIZED_HORZ")), 2);
  ASSERT_TRUE(WaitFor([&] { return desk.IsMaximized(w); }));

  const TRect wa = GetParam().workArea;
  TScreenGrab grab(desk);
  grab.SetActiveWindow(true);
  // The maximised state can be announced before the frame has its new size, so the client geometry
  // is read only after this wait.
  ASSERT_TRUE(WaitFor([&] { return desk.WindowRect(w) == wa; }));
  const TRect client = fc.Geometry(w);
  EXPECT_TRUE(HoldsClientArea(grab.Capture(), wa, client, 0x884422));
  const std::optional<TBitmap> picked = CaptureWindowBitmap(desk, w);
  ASSERT_TRUE(picked.has_value());
  EXPECT_TRUE(HoldsClientArea(*picked, wa, client, 0x884422));
}

INSTANTIATE_TEST_SUITE_P(
    X11, X11Maximised,
    testing::Values(
        StrutCase{"PanelAtTop", {0, 0, 40, 0, 0, 0, 0, 0, 0, 1279, 0, 0}, {0, 40, 1280, 800}},
        StrutCase{"PanelAtLeft", {60, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0}, {60, 0, 1280, 800}},
        StrutCase{"PanelAtBottom", {0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1279}, {0, 0, 1280, 770}}),
    [](const testing::TestParamInfo<StrutCase>& i) { return std::string(i.param.name); });

TEST_F(X11Test, WindowFromPointIsTheDeepestWindow) {
  const Window w = fc.Create({100, 100, 500, 400}, 0x202020);
  // Child positions are relative to the parent: the child starts at (120, 120) on the screen and
  // the grandchild at (130, 130), which gives the rectangle {130, 130, 180, 170} checked below.
  const Window child = fc.Create({20, 20, 220, 170}, 0x404040, 0, w);
  const Window grandchild = fc.Create({10, 10, 60, 50}, 0x606060, 0, child);
  WaitManaged(w);
  const TRect frame = fc.Geometry(fc.TopOf(w));
  // The frame must reach above the client area, or the title bar row would probe the client
  // itself.
  ASSERT_LT(frame.top, 100);

  const struct {
    TPoint p;
    WindowId expected;
  } rows[] = {{{135, 135}, grandchild},
              {{300, 250}, child},
              {{450, 350}, w},
              {{300, frame.top + 3}, w},  // the title bar belongs to the window
              {{1200, 750}, fc.root()}};
  for (const auto& row : rows)
    EXPECT_EQ(desk.WindowFromPoint(row.p), row.expected) << row.p.x << "," << row.p.y;

  EXPECT_EQ(desk.WindowRect(grandchild), (TRect{130, 130, 180, 170}));
  // Only the top-level window is managed, so an inner window has a rectangle but no frame bounds.
  EXPECT_EQ(desk.FrameBounds(grandchild), std::nullopt);
  EXPECT_FALSE(desk.IsMaximized(grandchild));
}

TEST_F(X11Test, StackingStatesAndTopmost) {
  const Window a = fc.Create({100, 100, 300, 300}, 0xAA0000);
  const Window b = fc.Create({150, 150, 350, 350}, 0x0000AA);
  WaitManaged(a);
  WaitManaged(b);
  Activate(b);
  // Being in the foreground and being last in the stacking list are separate properties, so the
  // order is awaited too.
  ASSERT_TRUE(WaitFor([&] { return TopClient() == b; }));
  EXPECT_EQ(desk.NextWindowBelow(b), a);
  EXPECT_EQ(desk.NextWindowBelow(a), 0u);

  desk.SetTopmost(a, true);
  // The window must rise above b although b was the one activated.
  EXPECT_TRUE(WaitFor([&] { return fc.HasState(a, "_NET_WM_STATE_ABOVE") && TopClient() == a; }));
  desk.SetTopmost(a, false);
  EXPECT_TRUE(WaitFor([&] { return !fc.HasState(a, "_NET_WM_STATE_ABOVE"); }));
  desk.SetTopmost(0, true);  // no window: nothing happens

  EXPECT_FALSE(desk.IsMinimized(b));
  XIconifyWindow(fc.dpy(), b, DefaultScreen(fc.dpy()));
  fc.Sync();
  EXPECT_TRUE(WaitFor([&] { return desk.IsMinimized(b) && !desk.IsVisible(b); }));
  EXPECT_TRUE(desk.IsVisible(a));
}

// Activation is asked for as a user's action (source 2) with the server's time of now, not
// older than the user's last action in another window: a window manager that keeps
// programs from taking the focus goes by that time.
TEST_F(X11Test, BringToFrontCarriesTheTimeOfNow) {
  const Window a = fc.Create({100, 100, 300, 300}, 0xAA0000);
  const Window b = fc.Create({150, 150, 350, 350}, 0x0000AA);
  WaitManaged(a);
  WaitManaged(b);
  Activate(b);
  const Time userTime = x11::ServerTime(fc.dpy());
  // CurrentTime is zero, and against zero the later comparison of times would prove nothing.
  ASSERT_NE(userTime, Time(CurrentTime));
  // Requests to the window manager are sent to the root window, and this mask lets the test's
  // client receive them as well. The sync makes the selection take effect before the request goes
  // out.
  XSelectInput(fc.dpy(), fc.root(), SubstructureNotifyMask);
  fc.Sync();
  desk.BringToFront(a);
  fc.Sync();
  const Atom activeWindow = fc.Atom_("_NET_ACTIVE_WINDOW");
  XEvent ev;
  bool asked = false;
  // Skips client messages of other kinds or for other windows; on success ev still holds the
  // matching one for the checks below.
  while (!asked && XCheckTypedEvent(fc.dpy(), ClientMessage, &ev))
    asked = ev.xclient.message_type == activeWindow && ev.xclient.window == a;
  ASSERT_TRUE(asked);
  EXPECT_EQ(ev.xclient.data.l[0], 2);
  EXPECT_GE(Time(ev.xclient.data.l[1]), userTime);
  XSelectInput(fc.dpy(), fc.root(), NoEventMask);
}

// Inverting a rectangle over windows of other clients and inverting it again
// restores every pixel; also with a compositing manager present, where strips
// of windows stand in for drawing on the root.
class X11Invert : public X11Test, public testing::WithParamInterface<bool> {};

TEST_P(X11Invert, TwiceRestoresTheScreen) {
  const TBitmap picture = Pattern(400, 300, 3);
  const Window w =
      fc.Create({100, 100, 500, 400}, 0, ForeignClient::kOverrideRedirect, 0, &picture);
  if (GetParam()) {
    const Window owner = fc.Create({0, 0, 1, 1}, 0, ForeignClient::kOverrideRedirect);
    // Owning this selection is how a compositing manager announces itself, so the 1 by 1 window is
    // enough to make one appear present. It lies outside the inverted rectangle.
    XSetSelectionOwner(fc.dpy(), fc.Atom_("_NET_WM_CM_S0"), owner, CurrentTime);
    fc.Sync();
  }
  const TRect r{150, 150, 350, 250};
  const TBitmap before = desk.GrabScreen(r);
  desk.InvertRects({&r, 1});
  TBitmap inverted = before;
  // The mask keeps the complement within the 24 colour bits: 0x336699 becomes 0xCC9966.
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) inverted.SetValue(x, y, ~before.ColorAt(x, y) & 0xFFFFFF);
  EXPECT_TRUE(SamePixels(desk.GrabScreen(r), inverted));
  EXPECT_EQ(desk.WindowFromPoint({200, 200}), w);  // the pointer sees through the drawing
  desk.InvertRects({&r, 1});
  EXPECT_TRUE(SamePixels(desk.GrabScreen(r), before));
}

INSTANTIATE_TEST_SUITE_P(X11, X11Invert, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "Compositing" : "OnRoot";
                         });

TEST(X11Keys, VirtualKeysMapToKeysyms) {
  // Letters give the lower-case keysym (0x41 is "a"), and the names are Xlib's own, so Page Up
  // appears as "Prior".
  const struct {
    int vk;
    const char* keysym;
  } rows[] = {{0x7A, "F11"},    {0x7B, "F12"},    {0x70, "F1"},   {0x87, "F24"},    {0x41, "a"},
              {0x5A, "z"},      {0x30, "0"},      {0x39, "9"},    {0x25, "Left"},   {0x28, "Down"},
              {0x21, "Prior"},  {0x2E, "Delete"}, {0x60, "KP_0"}, {0x6B, "KP_Add"}, {0xBD, "minus"},
              {0x0D, "Return"}, {0x1B, "Escape"}, {0x20, "space"}};
  for (const auto& row : rows) {
    const unsigned long sym = x11::VkToKeySym(row.vk);
    ASSERT_NE(sym, 0u) << row.vk;
    EXPECT_STREQ(XKeysymToString(sym), row.keysym) << row.vk;
  }
  // Zero is the answer for a code without a keysym, which is why the loop above insists on a
  // nonzero result first.
  EXPECT_EQ(x11::VkToKeySym(0), 0u);
  EXPECT_EQ(x11::VkToKeySym(0xFF), 0u);
}

}  // namespace
}  // namespace quorv::test
