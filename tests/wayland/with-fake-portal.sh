#!/usr/bin/env bash
# with-fake-portal.sh MODE CMD [ARGS...]
# Runs CMD on a session bus of its own on which fake_portal.py MODE plays the desktop's
# Screenshot portal (MODE none: no portal at all), and stops both (by PID) afterwards.
# Exits with CMD's status.
set -euo pipefail
mode=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A bus that starts no service on demand (a real portal must not start by itself).
dbus-daemon --config-file="$here/../portal/session-bus.conf" --address="unix:path=$work/bus" --nofork --nopidfile >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
for _ in $(seq 200); do [ -S "$work/bus" ] && break; sleep 0.05; done
[ -S "$work/bus" ] || { echo "with-fake-portal: the bus did not start" >&2; exit 1; }

if [ "$mode" != none ]; then
  mkfifo "$work/ready"
  /usr/bin/python3 "$here/fake_portal.py" "$mode" >"$work/ready" 2>"$work/portal.log" &
  pids+=($!)
  if ! read -r -t 20 line <"$work/ready" || [ "$line" != ready ]; then
    echo "with-fake-portal: the fake portal did not start" >&2
    cat "$work/portal.log" >&2
    exit 1
  fi
fi

set +e
"$@"
status=$?
set -e
exit $status
