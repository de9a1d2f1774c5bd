#!/usr/bin/env bash
# quorvmini-cli capture on a virtual display (run under run-under-xvfb.sh) with a
# known background and a known window; and its errors.
# Usage: capture_tests.sh CLI
set -u
cli=$1
tmp=$(mktemp -d)
xterm_pid=""
trap '[ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# pixel FILE X Y: the pixel's colour as ImageMagick writes it, e.g. srgb(51,102,204).
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# status EXPECTED ARGS...: runs the command and checks its exit status and that a
# failure says something on stderr.
status() {
  local want=$1
  shift
  "$cli" capture "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    fail "capture $* -> status $got, expected $want ($(cat "$tmp/err"))"
  elif [ "$want" != 0 ] && [ ! -s "$tmp/err" ]; then
    fail "capture $* -> no message"
  fi
}

# Every pixel of the screen, which is read in bands of rows: the desktop shows a picture.
convert -size 1280x800 plasma:fractal -depth 8 "$tmp/pattern.png"
display -window root "$tmp/pattern.png" # (exits with 1 after setting the background)
status 0 desktop "$tmp/pattern-grab.png"
differ=$(compare -metric AE "$tmp/pattern.png" "$tmp/pattern-grab.png" null: 2>&1)
[ "$differ" = 0 ] || fail "desktop grab differs from the picture shown in $differ pixels"

xsetroot -solid '#3366cc'

# The whole primary display, in its own colours, as PNG and as BMP.
status 0 desktop "$tmp/desk.png"
[ "$("$cli" info "$tmp/desk.png")" = "1280 800 24 0" ] || fail "desktop size: $("$cli" info "$tmp/desk.png")"
[ "$(pixel "$tmp/desk.png" 1279 799)" = "srgb(51,102,204)" ] || fail "desktop pixel $(pixel "$tmp/desk.png" 1279 799)"
status 0 desktop --delay 0.2 "$tmp/desk.bmp"
[ -s "$tmp/desk.bmp" ] || fail "no BMP written"

# A window by its id: the capture holds its red client area.
xterm -bg '#ff0000' -geometry 40x10+200+150 -e sleep 60 &
xterm_pid=$!
id=$(xdotool search --sync --pid "$xterm_pid" | head -n 1)
[ -n "$id" ] || fail "no xterm window"
sleep 0.5
status 0 window "$id" "$tmp/win.png"
read -r w h _ < <("$cli" info "$tmp/win.png")
[ "${w:-0}" -gt 200 ] && [ "${h:-0}" -gt 100 ] && [ "${w:-0}" -lt 1280 ] || fail "window size $w x $h"
[ "$(pixel "$tmp/win.png" $((w - 20)) $((h - 20)))" = "srgb(255,0,0)" ] ||
  fail "window pixel $(pixel "$tmp/win.png" $((w - 20)) $((h - 20)))"
status 0 window "$(printf '0x%x' "$id")" "$tmp/win.gif"

# The active window is the xterm once it has the focus.
xdotool windowactivate --sync "$id" 2>/dev/null
status 0 active "$tmp/active.png"
[ "$("$cli" info "$tmp/active.png")" = "$("$cli" info "$tmp/win.png")" ] ||
  fail "active window $("$cli" info "$tmp/active.png") vs $("$cli" info "$tmp/win.png")"

# Errors: exit status other than 0, a message, and no file.
status 1 window 0x7ffffff0 "$tmp/none.png"
status 1 desktop "$tmp/desk.tiff"
status 2 window nonsense "$tmp/x.png"
status 2 desktop --delay -1 "$tmp/x.png"
status 2 desktop --delay soon "$tmp/x.png"
status 2 desktop --timeout 0 "$tmp/x.png"
status 2 desktop --timeout "$tmp/x.png"
status 2 screen "$tmp/x.png"
status 2 desktop
(unset DISPLAY; status 1 desktop "$tmp/nodisplay.png"; exit $failures) || failures=$((failures + 1))
for f in none.png desk.tiff x.png nodisplay.png; do [ ! -e "$tmp/$f" ] || fail "$f was written"; done

[ "$failures" = 0 ] && echo "capture tests passed (window $w x $h)"
exit "$failures"
