#!/usr/bin/env bash
# run-under-xvfb.sh CMD [ARGS...]
# Runs CMD on a virtual display of its own (Xvfb at 1280x800x24, a free display
# number chosen by the server) with the openbox window manager, then stops what
# it started. Exits with CMD's status. Set QUORV_XVFB_SCREEN to change the screen
# (e.g. 1024x768x24), QUORV_XVFB_WM=none to run without a window manager,
# QUORV_XVFB_MONITORS to split the screen into RandR monitors before the window
# manager starts ("WxH+X+Y ..." with a leading * on the primary one, e.g.
# "*1920x1080+0+0 1920x1080+1920+0"), and QUORV_XVFB_COMPOSITOR to start a
# compositing manager (a command line, e.g. "picom --config FILE") after it.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 CMD [ARGS...]" >&2
  exit 2
fi

screen=${QUORV_XVFB_SCREEN:-1280x800x24}
wm=${QUORV_XVFB_WM:-openbox}
workdir=$(mktemp -d)
monitors=${QUORV_XVFB_MONITORS:-}
compositor=${QUORV_XVFB_COMPOSITOR:-}
xvfb_pid=""
wm_pid=""
cm_pid=""

cleanup() {
  # What was started ends with the status of the signal, or has ended already (a
  # compositor that refused the display): neither is a failure here, and the
  # rest is still stopped.
  local pid
  for pid in "$cm_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ]; then
      echo "run-under-xvfb: timed out waiting for: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}

# The server picks a free display number and writes it to the pipe once it
# accepts connections.
mkfifo "$workdir/displayfd"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$workdir/displayfd" \
  >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 30 display_number <"$workdir/displayfd"; then
  echo "run-under-xvfb: Xvfb did not start" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display_number"
# The virtual display is an X11 session, also when started from a Wayland desktop.
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
wait_for 30 xdpyinfo

# The first monitor takes the server's one output, the others none; the server
# keeps them because it never resets (-noreset).
index=0
for m in $monitors; do
  primary=""
  case "$m" in \**) primary="*" m=${m#\*} ;; esac
  size=${m%%+*} offset=${m#"$size"}
  geometry="${size%x*}/300x${size#*x}/200$offset"
  output=none
  [ $index -eq 0 ] && output=$(xrandr | awk '/ connected/ { print $1; exit }')
  xrandr --setmonitor "${primary}m$index" "$geometry" "$output" >/dev/null
  index=$((index + 1))
done

if [ "$wm" = openbox ]; then
  openbox --sm-disable >"$workdir/wm.log" 2>&1 &
  wm_pid=$!
  # Ready once it has announced itself as the EWMH window manager.
  wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
fi

if [ -n "$compositor" ]; then
  # shellcheck disable=SC2086 # the command line is split into its words
  $compositor >"$workdir/cm.log" 2>&1 &
  cm_pid=$!
fi

set +e
"$@"
status=$?
set -e
exit $status
