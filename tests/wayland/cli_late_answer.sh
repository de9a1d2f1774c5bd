#!/usr/bin/env bash
# quorvmini-cli capture through a scripted portal that answers only after the capture has
# given up (run by with-fake-portal.sh late or slowcall on an X display, the session said
# to be Wayland): the capture fails with MESSAGE and status 1, writes no file, and the
# picture that the late answer leaves in /tmp is deleted all the same.
# Usage: cli_late_answer.sh CLI MESSAGE
set -u
cli=$1
message=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
answered=/tmp/quorv-fake-late-answered
rm -f "$answered"
shots() { find /tmp -maxdepth 1 -name 'quorv-fake-shot-*' | wc -l; }
before=$(shots)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

XDG_SESSION_TYPE=wayland "$cli" capture --timeout 3 desktop "$tmp/late.png" 2>"$tmp/err"
status=$?
[ "$status" = 1 ] || fail "status $status, expected 1"
grep -qF "$message" "$tmp/err" || fail "message '$(cat "$tmp/err")'"
[ ! -e "$tmp/late.png" ] || fail "wrote $tmp/late.png"
for _ in $(seq 100); do [ -e "$answered" ] && break; sleep 0.1; done
if [ -e "$answered" ]; then
  [ "$(shots)" = "$before" ] || fail "the late answer's picture was left: $(find /tmp -maxdepth 1 -name 'quorv-fake-shot-*' -newer "$tmp/err")"
else
  fail "the scripted portal gave no late answer"
fi
find /tmp -maxdepth 1 -name 'quorv-fake-shot-*' -newer "$tmp" -delete
rm -f "$answered"

[ "$failures" = 0 ] && echo "late answer test passed"
exit "$failures"
