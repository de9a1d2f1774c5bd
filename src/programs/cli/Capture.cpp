// capture: the program's screen grabber from the command line.
#include <charconv>
#include <chrono>
#include <thread>

#include "core/capture/ScreenGrab.h"
#include "core/imagefiles/ImageFiles.h"
#include "platform/portal/PortalDesktop.h"
#include "platform/x11/X11Session.h"
#include "programs/cli/Commands.h"

namespace quorv::cli {

namespace {

constexpr double kMaxDelaySeconds = 3600;

double DelayArgument(const std::string& text) {
  double seconds = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0) ||
      seconds > kMaxDelaySeconds)
    throw TUsageError("--delay takes a number of seconds from 0 to 3600, not '" + text + "'");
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

}  // namespace

int RunCapture(std::span<const std::string> args) {
  std::vector<std::string> rest(args.begin(), args.end());
  double delay = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != "--delay") continue;
    if (i + 1 >= rest.size()) throw TUsageError("--delay takes a number of seconds");
    delay = DelayArgument(rest[i + 1]);
    rest.erase(rest.begin() + long(i), rest.begin() + long(i) + 2);
    break;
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

  X11Session session(SessionDesktop);
  DesktopServices& desktop = session.Desktop();
  if (what == "window" && !desktop.FindsWindows())
    throw std::runtime_error(
        "Wayland のデスクトップでは、ウィンドウを ID で取り込めません。capture active で"
        "デスクトップの選択画面から選んでください。");
  if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  TBitmap picture;
  if (what == "window") {
    if (!desktop.IsVisible(window))
      throw std::runtime_error("no window " + rest[1] + " is shown on the display");
    picture = *CaptureWindowBitmap(desktop, window);
  } else {
    TScreenGrab grab(desktop);
    grab.SetActiveWindow(what == "active");
    picture = grab.Capture();
    if (picture.Empty()) throw std::runtime_error("no active window to capture");
  }
  SaveImageFile(picture, out);
  return 0;
}

}  // namespace quorv::cli
