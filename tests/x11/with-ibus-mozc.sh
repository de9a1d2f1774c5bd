#!/usr/bin/env bash
# with-ibus-mozc.sh CMD [ARGS...]
# Runs CMD (a Qt program on the X display already set) with a real Japanese input
# method: an ibus daemon of its own on a D-Bus session of its own, the Mozc engine
# switched on and in Hiragana, and Qt's ibus input context. Settings live in a
# temporary home, so nothing of the user's is read or changed. Exits with CMD's status.
set -euo pipefail

if [ -z "${QUORV_IBUS_SESSION:-}" ]; then
  export QUORV_IBUS_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

home=$(mktemp -d)
daemon=""
cleanup() {
  timeout 5 ibus exit >/dev/null 2>&1 || true
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
mkdir -p "$XDG_CONFIG_HOME/mozc"
# Mozc starts in Hiragana rather than in direct input.
cat >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto" <<'CONFIG'
engines {
  name: "mozc-jp"
  longname: "Mozc"
  layout: "default"
  layout_variant: ""
  layout_option: ""
  rank: 80
}
active_on_launch: True
CONFIG

ibus-daemon --replace --panel=disable --xim >"$home/ibus.log" 2>&1 &
daemon=$!
deadline=$((SECONDS + 30))
until timeout 5 ibus list-engine 2>/dev/null | grep -q mozc-jp; do
  if [ $SECONDS -ge $deadline ]; then
    echo "with-ibus-mozc: ibus did not start" >&2
    cat "$home/ibus.log" >&2
    exit 1
  fi
  sleep 0.2
done
# Setting the engine reports a failure even when it worked: what counts is the engine in use.
until [ "$(timeout 5 ibus engine 2>/dev/null)" = mozc-jp ]; do
  timeout 10 ibus engine mozc-jp >/dev/null 2>&1 || true
  if [ $SECONDS -ge $deadline ]; then
    echo "with-ibus-mozc: Mozc could not be switched on" >&2
    exit 1
  fi
  sleep 0.2
done
export QT_IM_MODULE=ibus GTK_IM_MODULE=ibus XMODIFIERS=@im=ibus

set +e
"$@"
status=$?
set -e
exit $status
