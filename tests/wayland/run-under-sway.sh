#!/usr/bin/env bash
# run-under-sway.sh CMD [ARGS...]
# Runs CMD on a headless Wayland desktop of its own and stops everything it started
# (by PID) afterwards. Exits with CMD's status. The desktop:
#   - sway (headless backend, pixman renderer) with two outputs side by side:
#     HEADLESS-1 1280x800 at 0,0 and HEADLESS-2 800x600 at 1280,0, both #336699;
#   - its Xwayland, whose RandR primary output is set to HEADLESS-1's;
#   - a session bus of its own, PipeWire, and xdg-desktop-portal with the wlr backend
#     (Screenshot) and the gtk backend (Access, which the Screenshot portal needs).
# CMD sees WAYLAND_DISPLAY, DISPLAY, XAUTHORITY, DBUS_SESSION_BUS_ADDRESS, SWAYSOCK and
# XDG_RUNTIME_DIR of that desktop. Set QUORV_SWAY_PORTAL=none to start no portal (the
# bus is still there, and it starts no service on demand).
#
# What a plain start gets wrong, and what is done here about it:
#  - sway refuses to run as root: as root, sway alone runs under an unprivileged uid
#    (setpriv); it needs no account.
#  - xdg-desktop-portal-wlr ends at once without a PipeWire daemon: pipewire is started.
#  - xdg-desktop-portal offers Screenshot only when some backend provides Access: the
#    gtk backend is started beside the wlr one.
#  - wlroots starts Xwayland without -auth and Debian's Xwayland then turns every client
#    away: WLR_XWAYLAND names a wrapper that adds a cookie.
#  - the wlr backend writes every shot to /tmp/out.png, so the tests that take shots
#    run one at a time (CTest resource lock).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 CMD [ARGS...]" >&2
  exit 2
fi

portal=${QUORV_SWAY_PORTAL:-wlr}
work=$(mktemp -d /tmp/quorv-sway.XXXXXX)
chmod 755 "$work"
pids=()

cleanup() {
  local i p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "run-under-sway: $1" >&2
  shift
  for log in "$@"; do tail -n 20 "$log" >&2 || true; done
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# sway's own runtime folder (0700, its owner's), and the one of everything else.
sway_uid=$(id -u)
run_sway=()
if [ "$sway_uid" = 0 ]; then
  sway_uid=${QUORV_SWAY_UID:-4711}
  run_sway=(setpriv --reuid="$sway_uid" --regid="$sway_uid" --clear-groups)
fi
sway_rt=$work/sway-rt
install -d -m 0700 -o "$sway_uid" -g "$sway_uid" "$sway_rt"
rt=$work/rt
install -d -m 0700 "$rt"
# Made by wlroots otherwise, as sway's uid and closed to everyone else.
[ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix

cat >"$work/sway.conf" <<'EOF'
xwayland force
default_border none
output * bg #336699 solid_color
EOF
cat >"$work/Xwayland-auth" <<EOF
#!/bin/sh
xauth -q -f $sway_rt/xauth add "\$1" . \$(mcookie)
echo "\$1" > $sway_rt/display
exec /usr/bin/Xwayland "\$@" -auth $sway_rt/xauth
EOF
chmod 755 "$work/Xwayland-auth"

env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$sway_rt" XDG_RUNTIME_DIR="$sway_rt" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_XWAYLAND="$work/Xwayland-auth" XAUTHORITY="$sway_rt/xauth" XDG_CURRENT_DESKTOP=sway \
  "${run_sway[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
wait_for 15 sh -c "ls '$sway_rt' | grep -q '^sway-ipc'" || fail "sway did not start" "$work/sway.log"
SWAYSOCK=$(ls "$sway_rt"/sway-ipc.*.sock)
wait_for 15 test -S "$sway_rt/wayland-1" || fail "sway has no Wayland socket" "$work/sway.log"
ln -s "$sway_rt/wayland-1" "$rt/wayland-1"
export SWAYSOCK XDG_RUNTIME_DIR=$rt WAYLAND_DISPLAY=wayland-1 XDG_CURRENT_DESKTOP=sway
export XDG_SESSION_TYPE=wayland

swaymsg -q create_output
swaymsg -q output HEADLESS-1 resolution 1280x800 position 0 0
swaymsg -q output HEADLESS-2 resolution 800x600 position 1280 0

# Xwayland starts with the first X client of the session ("xwayland force": at once).
wait_for 15 test -s "$sway_rt/display" || fail "Xwayland did not start" "$work/sway.log"
DISPLAY=$(cat "$sway_rt/display")
export DISPLAY XAUTHORITY=$sway_rt/xauth
wait_for 15 sh -c 'xrandr --listmonitors | grep -q "^Monitors: 2"' ||
  fail "Xwayland does not show both outputs: $(xrandr --listmonitors 2>&1)" "$work/sway.log"
# sway names no primary output; the first output (at 0,0) is made Xwayland's primary.
first=$(xrandr | awk '/ connected .*1280x800\+0\+0/ { print $1; exit }')
[ -n "$first" ] || fail "no 1280x800 output at 0,0: $(xrandr 2>&1)"
xrandr --output "$first" --primary

# A bus that starts no service on demand: what runs on it is what is started here.
dbus-daemon --config-file="$(dirname "$0")/../portal/session-bus.conf" --address="unix:path=$rt/bus" --nofork --nopidfile >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$rt/bus
wait_for 10 test -S "$rt/bus" || fail "the session bus did not start" "$work/dbus.log"

has_owner() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
if [ "$portal" = wlr ]; then
  pipewire >"$work/pipewire.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -S "$rt/pipewire-0" || fail "pipewire did not start" "$work/pipewire.log"
  # Started here rather than by the bus, so that they are ours to stop.
  /usr/libexec/xdg-desktop-portal-wlr >"$work/xdpw.log" 2>&1 &
  pids+=($!)
  GDK_BACKEND=wayland /usr/libexec/xdg-desktop-portal-gtk >"$work/xdp-gtk.log" 2>&1 &
  pids+=($!)
  wait_for 15 has_owner org.freedesktop.impl.portal.desktop.wlr ||
    fail "xdg-desktop-portal-wlr is not on the bus" "$work/xdpw.log"
  wait_for 15 has_owner org.freedesktop.impl.portal.desktop.gtk ||
    fail "xdg-desktop-portal-gtk is not on the bus" "$work/xdp-gtk.log"
  /usr/libexec/xdg-desktop-portal >"$work/xdp.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c 'gdbus introspect --session --dest org.freedesktop.portal.Desktop \
      --object-path /org/freedesktop/portal/desktop | grep -q portal.Screenshot' ||
    fail "the Screenshot portal is not offered" "$work/xdp.log"
fi

set +e
"$@"
status=$?
set -e
exit $status
