#!/usr/bin/env bash
# quorvmini-cli capture on the headless sway desktop (run under run-under-sway.sh): the
# desktop through the screenshot portal, cut to the primary output; and the failures,
# each with a message, exit status 1 and no file.
# Usage: cli_capture_tests.sh CLI
set -u
cli=$1
source "${BASH_SOURCE%/*}/../cli/harness.sh"

# refused SAYS ARGS...: capture fails with status 1, a message holding SAYS, and no file.
refused() {
  local says=$1
  shift
  "$cli" capture "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  [ "$got" = 1 ] || fail "capture $* -> status $got, expected 1"
  grep -qF -- "$says" "$tmp/err" || fail "capture $* -> message '$(cat "$tmp/err")', expected '$says'"
  [ ! -e "${*: -1}" ] || fail "capture $* wrote ${*: -1}"
}

pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

"$cli" capture desktop "$tmp/desk.png" 2>"$tmp/err" || fail "capture desktop: $(cat "$tmp/err")"
[ "$("$cli" info "$tmp/desk.png")" = "1280 800 24 0" ] || fail "desktop: $("$cli" info "$tmp/desk.png")"
[ "$(pixel "$tmp/desk.png" 1279 799)" = "srgb(51,102,153)" ] || fail "pixel $(pixel "$tmp/desk.png" 1279 799)"

refused "断りました" active "$tmp/active.png"
refused "Wayland のデスクトップでは、ウィンドウを ID で取り込めません" window 0x400001 "$tmp/window.png"
DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus refused "xdg-desktop-portal" desktop "$tmp/nobus.png"
# The X11 services on Xwayland: the X error, not a black picture.
(unset WAYLAND_DISPLAY XDG_SESSION_TYPE; refused "BadMatch" desktop "$tmp/x11.png"; exit $failures) ||
  failures=$((failures + 1))

[ "$failures" = 0 ] && echo "Wayland capture tests passed"
exit "$failures"
