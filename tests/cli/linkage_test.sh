#!/usr/bin/env bash
# Usage: linkage_test.sh QUORVMINI-CLI
# quorvmini-cli loads no Qt, X11, D-Bus or recognition library (its ocr command runs
# quorvmini-ocr, as the test cli-ocr shows); when built with the program, its
# capture command still works through the capture program beside it (its --help and its
# argument errors come from there).
set -u
cli=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

libs=$(ldd "$cli") || fail "ldd $cli"
foreign=$(grep -E 'libQt|libX11|libxcb|libdbus|libGL|libtesseract|liblept' <<<"$libs")
[ -z "$foreign" ] || fail "quorvmini-cli loads: $foreign"
"$cli" info /dev/null >/dev/null 2>&1
[ $? -le 2 ] || fail "info did not run"

capture=$(dirname "$cli")/quorvmini-capture
if [ -x "$capture" ]; then
  out=$("$cli" capture 2>&1)
  status=$?
  [ $status = 2 ] || fail "capture without arguments: status $status, not 2"
  grep -q "capture takes desktop, active, window ID or region X,Y,W,H|--select, and OUT or --copy" <<<"$out" ||
    fail "capture's usage error did not come from the capture program: $out"
fi
