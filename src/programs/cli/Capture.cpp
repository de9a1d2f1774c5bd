// capture: the program's screen grabber from the command line.
#include <charconv>
#include <chrono>
#include <thread>

#include "core/capture/ScreenGrab.h"
#include "core/desktop/Session.h"
#include "core/imagefiles/ImageFiles.h"
#include "platform/portal/PortalDesktop.h"
#include "platform/portal/PortalScreenshot.h"
#include "platform/x11/X11Session.h"
#include "programs/cli/CommandLine.h"
#include "programs/cli/Commands.h"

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

// The grab of the desktop, the active window or `window` (named `windowText` on the
// command line).
TBitmap Grab(DesktopServices& desktop, const std::string& what, WindowId window,
             const std::string& windowText) {
  if (what == "window") {
    if (!desktop.IsVisible(window))
      throw std::runtime_error("no window " + windowText + " is shown on the display");
    return *CaptureWindowBitmap(desktop, window);
  }
  TScreenGrab grab(desktop);
  grab.SetActiveWindow(what == "active");
  TBitmap picture = grab.Capture();
  if (picture.Empty()) throw std::runtime_error("no active window to capture");
  return picture;
}

}  // namespace

int RunCapture(std::span<const std::string> args) {
  std::vector<std::string> rest(args.begin(), args.end());
  double delay = 0;
  double timeout = std::chrono::duration<double>(kPortalAnswerTimeout).count();
  for (size_t i = 0; i < rest.size();) {
    if (rest[i] != "--delay" && rest[i] != "--timeout") {
      ++i;
      continue;
    }
    if (i + 1 >= rest.size()) throw TUsageError(rest[i] + " takes a number of seconds");
    if (rest[i] == "--delay")
      delay = SecondsArgument(rest[i], rest[i + 1], 0);
    else
      timeout = SecondsArgument(rest[i], rest[i + 1], 0.1);
    rest.erase(rest.begin() + long(i), rest.begin() + long(i) + 2);
  }
  if (rest.empty()) throw TUsageError("capture takes desktop, active or window ID, and OUT");
  const std::string what = rest[0];
  const size_t expected = what == "window" ? 3 : 2;
  if ((what != "desktop" && what != "active" && what != "window") || rest.size() != expected)
    throw TUsageError("capture takes desktop, active or window ID, and OUT");
  const std::string out = rest.back();
  if (!IsWritableExtension(UpperExtension(out)))
    throw std::runtime_error("cannot write \"" + out +
                             "\": unknown extension; images are saved as " + kSupportedExtensions);
  const WindowId window = what == "window" ? WindowArgument(rest[1]) : 0;

  const auto answerTimeout =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(timeout));
  // On Wayland the screen comes through the portal, on Qt's event loop; on X11 nothing but
  // the display is needed.
  X11Session session(CurrentSessionKind() == TSessionKind::Wayland
                         ? [answerTimeout] { return SessionDesktop(answerTimeout); }
                         : std::function<std::unique_ptr<X11Desktop>()>());
  DesktopServices& desktop = session.Desktop();
  if (what == "window" && !desktop.FindsWindows())
    throw std::runtime_error(
        "Wayland のデスクトップでは、ウィンドウを ID で取り込めません。capture active で"
        "デスクトップの選択画面から選んでください。");
  if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  try {
    SaveImageFile(Grab(desktop, what, window, rest[1]), out);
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
