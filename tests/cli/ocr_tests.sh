#!/usr/bin/env bash
# quorvmini-cli ocr as a user runs it: the text on standard output with a final newline,
# failures as one line on standard error with status 1, wrong arguments status 2.
# Usage: ocr_tests.sh CLI FIXTURES
set -u
cli=$1
fixtures=$2
source "${BASH_SOURCE%/*}/harness.sh"

# run STATUS ARGS...: runs quorvmini-cli ocr ARGS; the status must be STATUS; leaves
# stdout in $tmp/out and stderr in $tmp/err.
run() {
  local status=$1
  shift
  "$cli" ocr "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  [ "$got" = "$status" ] || fail "ocr $* -> status $got, expected $status ($(cat "$tmp/err"))"
  if [ "$status" = 1 ] && [ "$(wc -l <"$tmp/err")" != 1 ]; then
    fail "ocr $* -> stderr is not one line: $(cat "$tmp/err")"
  fi
}

# The text and its final newline exactly; nothing on stderr (the engine's own chatter
# stays out of it).
run 0 "$fixtures/mixed.png"
printf 'Qt 6 の設定を開きます\nSave failed: disk full (error 28)\n' | cmp -s - "$tmp/out" ||
  fail "mixed.png read as: $(cat "$tmp/out")"
[ -s "$tmp/err" ] && fail "mixed.png: stderr not empty: $(cat "$tmp/err")"
run 0 "$fixtures/vertical.png" --direction vertical --lang jpn
printf '文字を縦に読む\n名前はまだ無い\nどこで生れたか\n' | cmp -s - "$tmp/out" ||
  fail "vertical.png read as: $(cat "$tmp/out")"
run 0 --region 0,30,228,25 "$fixtures/mixed.png" --direction horizontal
[ "$(cat "$tmp/out")" = "Save failed: disk full (error 28)" ] || fail "region read as: $(cat "$tmp/out")"

# Failures: one line each.
run 1 "$fixtures/mixed.png" --lang jpn+klingon
grep -q "klingon" "$tmp/err" || fail "missing language not named: $(cat "$tmp/err")"
run 1 "$fixtures/mixed.png" --region 200,0,100,10
convert -size 200x100 xc:white "$tmp/blank.png" 2>/dev/null && run 1 "$tmp/blank.png"
run 1 "$tmp/missing.png"
printf 'not an image' >"$tmp/junk.png"
run 1 "$tmp/junk.png"

# Wrong arguments.
run 2
run 2 "$fixtures/mixed.png" --direction diagonal
run 2 "$fixtures/mixed.png" --region 1,2,3
run 2 "$fixtures/mixed.png" --region 0,0,0,5
run 2 "$fixtures/mixed.png" --lang
run 2 "$fixtures/mixed.png" "$fixtures/dark.png"
run 2 "$fixtures/mixed.png" --frobnicate

if [ "$failures" != 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all ocr checks passed"
