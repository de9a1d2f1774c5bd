// The session kind decides between the X11 and the portal capture services.
#include <gtest/gtest.h>

#include "core/desktop/Session.h"

namespace quorv::test {
namespace {

TEST(SessionKind, WaylandDisplayOrSessionTypeMeansWayland) {
  // An empty display name counts as unset, and a non-empty one wins even when the session type
  // says x11. Otherwise only the exact lower-case text wayland selects Wayland, so Wayland with a
  // capital, tty and a missing type all fall back to X11.
  const struct {
    const char* waylandDisplay;
    const char* sessionType;
    TSessionKind expected;
  } rows[] = {
      {nullptr, nullptr, TSessionKind::X11},
      {"", nullptr, TSessionKind::X11},
      {"", "x11", TSessionKind::X11},
      {nullptr, "tty", TSessionKind::X11},
      {nullptr, "Wayland", TSessionKind::X11},
      {"wayland-1", nullptr, TSessionKind::Wayland},
      {"wayland-0", "x11", TSessionKind::Wayland},
      {nullptr, "wayland", TSessionKind::Wayland},
      {"", "wayland", TSessionKind::Wayland},
  };
  for (const auto& row : rows)
    EXPECT_EQ(SessionKindOf(row.waylandDisplay, row.sessionType), row.expected)
        << (row.waylandDisplay ? row.waylandDisplay : "(null)") << " / "
        << (row.sessionType ? row.sessionType : "(null)");
}

}  // namespace
}  // namespace quorv::test
