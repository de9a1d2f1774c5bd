#!/usr/bin/env bash
# quorvmini-cli capture on a virtual display (run under run-under-xvfb.sh) with a
# known background and a known window; and its errors.
# Usage: capture_tests.sh CLI
set -u
cli=$1
tmp=$(mktemp -d)
xterm_pid=""
# The clipboard's background process ends when another program takes the clipboard.
trap '[ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null; echo end | xclip -selection clipboard -i 2>/dev/null; rm -rf "$tmp"' EXIT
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

# same A B: the two images have the same size and every pixel alike.
same() {
  local diff
  diff=$(compare -metric AE "$1" "$2" null: 2>&1) && [ "$diff" = 0 ] || {
    echo "$1 vs $2: $diff ($(identify -format '%wx%h' "$1") vs $(identify -format '%wx%h' "$2"))"
    return 1
  }
}

# A screen of noise, so that a pixel out of place shows.
kill "$xterm_pid" 2>/dev/null
wait "$xterm_pid" 2>/dev/null
xterm_pid=""
convert -size 1280x800 xc: +noise Random -depth 8 "PNG24:$tmp/noise.png"
display -window root "$tmp/noise.png"
status 0 desktop "$tmp/noise-desk.png"
same "$tmp/noise-desk.png" "$tmp/noise.png" || fail "the noise is not what the screen shows"

# capture region X,Y,W,H: exactly those device pixels, up to the screen's last one.
for rect in 100,50,1000,700 0,0,1280,800 1279,799,1,1 3,790,600,10; do
  IFS=, read -r x y rw rh <<<"$rect"
  status 0 region "$rect" "$tmp/region.png"
  convert "$tmp/noise.png" -crop "${rw}x${rh}+${x}+${y}" +repage "$tmp/want.png"
  same "$tmp/region.png" "$tmp/want.png" || fail "region $rect"
done

# Malformed rectangles are wrong arguments; one not wholly on the screen fails.
for rect in 1,2,3 1,2,3,4,5 1,2,0,4 1,2,3,-4 a,b,c,d 1,,3,4 "1, 2,3,4" 1,2,3,4, 2147483647,0,1,1; do
  status 2 region "$rect" "$tmp/bad.png"
done
for rect in 1200,700,100,200 -1,0,10,10 0,-5,10,10 1280,0,1,1 5000,5000,10,10; do
  status 1 region "$rect" "$tmp/off.png"
done
grep -q "not wholly on the screen, which is 1280x800" "$tmp/err" || fail "off screen: $(cat "$tmp/err")"
status 2 region "$tmp/noarea.png"
status 2 desktop --select "$tmp/sel.png"
for f in bad.png off.png noarea.png sel.png; do [ ! -e "$tmp/$f" ] || fail "$f was written"; done

# keyboard_grabbed: another client holds the keyboard (our grab is refused as taken).
keyboard_grabbed() {
  python3 - <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_int, ctypes.c_ulong]
x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
status = x.XGrabKeyboard(d, x.XDefaultRootWindow(d), 0, 1, 1, 0)
if status == 0:
    x.XUngrabKeyboard(d, 0)
x.XCloseDisplay(d)
sys.exit(0 if status == 1 else 1)  # 1: AlreadyGrabbed
PY
}

# select_on_overlay KEY: capture region --select; once its overlay holds the keyboard, a
# drag from (100,120) to (249,219) and KEY. Returns the command's status.
select_on_overlay() {
  "$cli" capture region --select "$tmp/sel.png" >"$tmp/out" 2>"$tmp/err" &
  local pid=$! i
  for i in $(seq 400); do
    keyboard_grabbed && break
    sleep 0.05
  done
  xdotool mousemove 100 120 mousedown 1 mousemove 170 170 mousemove 249 219 mouseup 1 key "$1"
  wait "$pid"
}

# region --select: the overlay on the frozen screen; the dragged pixels, both ends
# included, once Enter confirms. Esc opens nothing and is a failure.
select_on_overlay Return
st=$?
[ "$st" = 0 ] || fail "region --select: status $st ($(cat "$tmp/err"))"
convert "$tmp/noise.png" -crop 150x100+100+120 +repage "$tmp/want.png"
same "$tmp/sel.png" "$tmp/want.png" || fail "region --select: not the dragged pixels"
rm -f "$tmp/sel.png"
select_on_overlay Escape
st=$?
[ "$st" = 1 ] || fail "region --select, Esc: status $st"
grep -q "cancelled" "$tmp/err" || fail "region --select, Esc: $(cat "$tmp/err")"
[ ! -e "$tmp/sel.png" ] || fail "a cancelled selection wrote a file"

# --copy: the picture is read back after the command has ended, from the process that
# stays behind to serve it (a region of 1000 x 700 noise goes in pieces, INCR).
status 0 region 100,50,1000,700 --copy
xclip -selection clipboard -t image/png -o >"$tmp/clip.png" 2>"$tmp/xclip-err" ||
  fail "xclip: $(cat "$tmp/xclip-err")"
convert "$tmp/noise.png" -crop 1000x700+100+50 +repage "$tmp/want.png"
same "$tmp/clip.png" "$tmp/want.png" || fail "region --copy"
[ "$(xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -c image/png)" = 1 ] ||
  fail "targets: $(xclip -selection clipboard -t TARGETS -o 2>&1)"
# A small one in one piece, beside a file, read twice.
status 0 --copy region 7,9,20,10 "$tmp/small.png"
for i in 1 2; do
  xclip -selection clipboard -t image/png -o >"$tmp/clip.png" 2>/dev/null
  same "$tmp/clip.png" "$tmp/small.png" || fail "small --copy, read $i"
done
# Another program takes the clipboard: the process behind it ends.
servers() { pgrep -f "$(dirname "$cli")/quorvmini-capture capture" | wc -l; }
[ "$(servers)" = 1 ] || fail "$(servers) clipboard processes, expected 1"
echo taken | xclip -selection clipboard -i
for _ in $(seq 50); do [ "$(servers)" = 0 ] && break; sleep 0.1; done
[ "$(servers)" = 0 ] || fail "the clipboard process outlived the clipboard"
[ "$(xclip -selection clipboard -o)" = taken ] || fail "the clipboard was taken back"
# Without a display to hold the clipboard: a failure, and no process left behind.
(unset DISPLAY; status 1 desktop --copy; exit $failures) || failures=$((failures + 1))
[ "$(servers)" = 0 ] || fail "a clipboard process was left after failures"

[ "$failures" = 0 ] && echo "capture tests passed (window $w x $h)"
exit "$failures"
