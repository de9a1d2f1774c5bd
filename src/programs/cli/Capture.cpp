// capture: the program's screen grabber from the command line.
#include <charconv>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "core/capture/ScreenGrab.h"
#include "core/desktop/DesktopGeometry.h"
#include "core/desktop/Session.h"
#include "core/imagefiles/ImageFiles.h"
#include "platform/portal/PortalDesktop.h"
#include "platform/portal/PortalScreenshot.h"
#include "platform/x11/X11Session.h"
#include "programs/cli/ClipboardServer.h"
#include "programs/cli/CommandLine.h"
#include "programs/cli/Commands.h"
#include "ui/overlay/RegionOverlay.h"

namespace quorv::cli {

namespace {

constexpr double kMaxSeconds = 3600;

// A number of seconds for `option`, from `least` to an hour.
double SecondsArgument(const std::string& option, const std::string& text, double least) {
  double seconds = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= least) ||
      seconds > kMaxSeconds)
    throw TUsageError(option + " takes a number of seconds from " + (least > 0 ? "0.1" : "0") +
                      " to 3600, not '" + text + "'");
  return seconds;
}

WindowId WindowArgument(const std::string& text) {
  unsigned long long id = 0;
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char* first = text.data() + (hex ? 2 : 0);
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), id, hex ? 16 : 10);
  if (ec != std::errc() || end != text.data() + text.size() || first == end || id == 0)
    throw TUsageError("window takes a window id (decimal or 0x hexadecimal), not '" + text + "'");
  return WindowId(id);
}

// Exactly the region's pixels; a region that is not wholly on the screen is refused.
TBitmap GrabRegion(DesktopServices& desktop, const TRect& r) {
  const TRect screen = desktop.WindowRect(desktop.DesktopWindow());
  if (!(IntersectRect(r, screen) == r))
    throw std::runtime_error("the region " + std::to_string(r.left) + "," + std::to_string(r.top) +
                             "," + std::to_string(r.Width()) + "," + std::to_string(r.Height()) +
                             " is not wholly on the screen, which is " +
                             std::to_string(screen.Width()) + "x" +
                             std::to_string(screen.Height()) + " pixels from " +
                             std::to_string(screen.left) + "," + std::to_string(screen.top));
  return desktop.GrabScreen(r);
}

struct TCaptureArguments {
  std::string what;  // desktop, active, window or region
  WindowId window = 0;
  std::string windowText;
  TRect region;
  bool select = false;  // region chosen on the screen
  bool copy = false;
  double delay = 0;
  double timeout = std::chrono::duration<double>(kPortalAnswerTimeout).count();
  std::string out;  // empty: none
};

constexpr char kCaptureTakes[] =
    "capture takes desktop, active, window ID or region X,Y,W,H|--select, and OUT or --copy";

// Takes the options out of rest: --delay SECONDS, --timeout SECONDS, --copy and --select.
void TakeOptions(std::vector<std::string>& rest, TCaptureArguments& a) {
  for (size_t i = 0; i < rest.size();) {
    if (rest[i] == "--delay" || rest[i] == "--timeout") {
      if (i + 1 >= rest.size()) throw TUsageError(rest[i] + " takes a number of seconds");
      if (rest[i] == "--delay")
        a.delay = SecondsArgument(rest[i], rest[i + 1], 0);
      else
        a.timeout = SecondsArgument(rest[i], rest[i + 1], 0.1);
      rest.erase(rest.begin() + long(i), rest.begin() + long(i) + 2);
    } else if (rest[i] == "--copy" || rest[i] == "--select") {
      (rest[i] == "--copy" ? a.copy : a.select) = true;
      rest.erase(rest.begin() + long(i));
    } else {
      ++i;
    }
  }
}

TCaptureArguments CaptureArguments(std::span<const std::string> args) {
  std::vector<std::string> rest(args.begin(), args.end());
  TCaptureArguments a;
  TakeOptions(rest, a);
  if (rest.empty()) throw TUsageError(kCaptureTakes);
  a.what = rest[0];
  if (a.what != "desktop" && a.what != "active" && a.what != "window" && a.what != "region")
    throw TUsageError(kCaptureTakes);
  if (a.select && a.what != "region") throw TUsageError("--select goes with capture region only");
  // What follows the kind: the window's id or the region, unless chosen on the screen.
  const size_t operands = a.what == "window" || (a.what == "region" && !a.select) ? 2 : 1;
  if (rest.size() != operands + 1 && !(a.copy && rest.size() == operands))
    throw TUsageError(kCaptureTakes);
  if (rest.size() == operands + 1) a.out = rest.back();
  if (a.what == "window") {
    a.windowText = rest[1];
    a.window = WindowArgument(rest[1]);
  }
  if (a.what == "region" && !a.select) a.region = RegionArgument("region", rest[1]);
  if (!a.out.empty() && !IsWritableExtension(UpperExtension(a.out)))
    throw std::runtime_error("cannot write \"" + a.out +
                             "\": unknown extension; images are saved as " + kSupportedExtensions);
  return a;
}

// The grab of the desktop, the active window, `window` (named `windowText` on the
// command line) or the region.
TBitmap Grab(DesktopServices& desktop, const TCaptureArguments& a) {
  if (a.what == "window") {
    if (!desktop.IsVisible(a.window))
      throw std::runtime_error("no window " + a.windowText + " is shown on the display");
    return *CaptureWindowBitmap(desktop, a.window);
  }
  if (a.what == "region")
    return a.select ? SelectRegionOnScreen(desktop) : GrabRegion(desktop, a.region);
  TScreenGrab grab(desktop);
  grab.SetActiveWindow(a.what == "active");
  TBitmap picture = grab.Capture();
  if (picture.Empty()) throw std::runtime_error("no active window to capture");
  return picture;
}

}  // namespace

TBitmap SelectRegionOnScreen(DesktopServices& desktop) {
  std::optional<TRegionCapture> got = SelectRegion(desktop);
  if (!got) throw std::runtime_error("no region was chosen: the selection was cancelled");
  return std::move(got->picture);
}
int RunCapture(std::span<const std::string> args) {
  const TCaptureArguments a = CaptureArguments(args);
  const auto answerTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(a.timeout));
  // On Wayland the screen comes through the portal, on Qt's event loop, and the overlay
  // of --select runs on Qt too; otherwise nothing but the display is needed.
  X11Session session(CurrentSessionKind() == TSessionKind::Wayland || a.select
                         ? [answerTimeout] { return SessionDesktop(answerTimeout); }
                         : std::function<std::unique_ptr<X11Desktop>()>());
  DesktopServices& desktop = session.Desktop();
  if (a.what == "window" && !desktop.FindsWindows())
    throw std::runtime_error(
        "Wayland のデスクトップでは、ウィンドウを ID で取り込めません。capture active で"
        "デスクトップの選択画面から選んでください。");
  if (a.delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(a.delay));
  try {
    const TBitmap picture = Grab(desktop, a);
    if (!a.out.empty()) SaveImageFile(picture, a.out);
    if (a.copy) ServePngOnClipboard(EncodeImage(picture, ".PNG"));
  } catch (const std::exception& e) {
    // Said at once; the process then stays until the portal's answer to a request that
    // was given up on has come or can no longer come, so that the picture such an answer
    // leaves is deleted.
    ReportFailure(e.what());
    AwaitLateAnswers();
    return 1;
  }
  return 0;
}

}  // namespace quorv::cli
