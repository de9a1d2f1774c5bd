// Which kind of desktop session the program runs in. On a Wayland session the program's
// windows still go through Xwayland, but the screen and other programs' windows are only
// reachable through the desktop's portals.
#pragma once

namespace quorv {

enum class TSessionKind { X11, Wayland };

// The kind named by the session's environment: Wayland when WAYLAND_DISPLAY is set and
// not empty, or XDG_SESSION_TYPE is "wayland"; X11 otherwise. Either value may be null.
TSessionKind SessionKindOf(const char* waylandDisplay, const char* sessionType);

// SessionKindOf for this process's environment.
TSessionKind CurrentSessionKind();

}  // namespace quorv
