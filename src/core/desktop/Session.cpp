/*
 * Decides the session kind from two environment values; the decision is kept apart from getenv, so
 * it can be called with given values.
 */
#include "core/desktop/Session.h"

#include <cstdlib>
#include <cstring>

namespace quorv {

TSessionKind SessionKindOf(const char* waylandDisplay, const char* sessionType) {
  if (waylandDisplay != nullptr && *waylandDisplay != '\0') return TSessionKind::Wayland;
  // The comparison is exact and case-sensitive.
  if (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0)
    return TSessionKind::Wayland;
  return TSessionKind::X11;
}

TSessionKind CurrentSessionKind() {
  return SessionKindOf(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

}  // namespace quorv
