#!/usr/bin/env bash
# with-ibus-anthy.sh CMD [ARGS...]
# Runs CMD (a Qt program on the X display already set) with a real Japanese input
# method: an ibus daemon of its own on a D-Bus session of its own, the Anthy engine
# switched on and in Hiragana, and Qt's ibus input context. Settings live in a
# temporary home, so nothing of the user's is read or changed. Exits with CMD's status;
# fails, saying why, when the input method is missing or does not start.
#
# Anthy rather than Mozc: mozc_server refuses to run as root, and CI runs as root.
set -euo pipefail

fail() {
  echo "with-ibus-anthy: $*" >&2
  exit 1
}

if [ -z "${QUORV_IBUS_SESSION:-}" ]; then
  command -v ibus-daemon >/dev/null || fail "ibus-daemon is missing (scripts/setup installs ibus)"
  [ -e /usr/share/ibus/component/anthy.xml ] ||
    fail "the Anthy engine is missing (scripts/setup installs ibus-anthy)"
  export QUORV_IBUS_SESSION=1
  # A bus that starts no services on demand: neither the desktop portal Qt asks for
  # nor anything else of the system's answers on it.
  exec dbus-run-session --config-file="$(dirname "$0")/../portal/session-bus.conf" -- "$0" "$@"
fi

home=$(mktemp -d)
daemon=""
cleanup() {
  if [ -n "$daemon" ]; then
    kill "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
# The engine is a Python program of the system's: its Python, not one earlier on PATH.
export PATH=/usr/bin:/bin:$PATH
# Settings in a file rather than in dconf (a service this bus does not start): Anthy
# starts in Hiragana, not in its default of direct Latin input.
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'SETTINGS'
[org/freedesktop/ibus/engine/anthy/common]
input-mode=0
SETTINGS

ibus-daemon --panel=disable --emoji-extension=disable --config=disable >"$home/ibus.log" 2>&1 &
daemon=$!
deadline=$((SECONDS + 30))
until timeout 5 ibus list-engine 2>/dev/null | grep -qw anthy; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$daemon" 2>/dev/null; then
    cat "$home/ibus.log" >&2
    fail "ibus did not start with the Anthy engine"
  fi
  sleep 0.1
done
# The global engine, which each input context that takes the focus gets. The command
# exits with 1 for an engine that keeps the keyboard layout, as Anthy does (it has no
# layout to switch to), even when it worked: what counts is the engine in use.
timeout 20 ibus engine anthy >/dev/null 2>&1 || true
if [ "$(timeout 5 ibus engine 2>/dev/null)" != anthy ]; then
  cat "$home/ibus.log" >&2
  fail "Anthy could not be switched on"
fi
export QT_IM_MODULE=ibus

set +e
"$@"
status=$?
set -e
exit $status
