#!/usr/bin/env bash
# Runs quorvmini-cli as a user would and checks exit status, output and files.
# Usage: cli_tests.sh CLI TESTDATA HOSTILE
set -u
cli=$1
data=$2
hostile=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# expect STATUS STDOUT_PATTERN -- ARGS...: the status must match; stdout must match the
# extended regex (anchored); a failing run must print exactly one line on stderr.
expect() {
  local status=$1 pattern=$2
  shift 3
  local out err got
  out=$("$cli" "$@" 2>"$tmp/stderr")
  got=$?
  err=$(cat "$tmp/stderr")
  if [ "$got" != "$status" ]; then
    echo "FAIL: quorvmini-cli $* -> status $got, expected $status (stderr: $err)"
    failures=$((failures + 1))
  elif ! [[ "$out" =~ ^${pattern}$ ]]; then
    echo "FAIL: quorvmini-cli $* -> stdout '$out' does not match '$pattern'"
    failures=$((failures + 1))
  elif [ "$status" = 1 ] && [ "$(printf '%s\n' "$err" | wc -l)" != 1 ]; then
    echo "FAIL: quorvmini-cli $* -> stderr is not one line: $err"
    failures=$((failures + 1))
  fi
}

png=$data/pngsuite/png
bmp=$data/bmpsuite/g
printf 'not an image' > "$tmp/junk.png"

expect 0 'quorvmini-cli 1\.0\.0\.0' -- --version
expect 0 'Usage: .*convert IN OUT.*info FILE.*' -- --help
expect 2 '' --
expect 2 '' -- frobnicate a b
expect 2 '' -- info
expect 2 '' -- info a.png b.png
expect 2 '' -- convert only-one.png
# Decoded depth and palette: palette PNG keeps 8 bits, RGBA becomes 24, 32-bit BMP stays 32.
expect 0 '32 32 8 256' -- info "$png/basn3p08.png"
expect 0 '32 32 24 0' -- info "$png/basn6a08.png"
expect 0 '127 64 1 2' -- info "$bmp/pal1.bmp"
expect 0 '127 64 4 12' -- info "$bmp/pal4.bmp"
expect 0 '127 64 32 0' -- info "$bmp/rgb32.bmp"
expect 1 '' -- info "$tmp/missing.png"
expect 1 '' -- info "$tmp/junk.png"
# info reads the headers only: damaged headers are refused, damaged picture data is not
# looked at (opening the file refuses it).
expect 1 '' -- info "$png/xhdn0g08.png"
expect 1 '' -- info "$png/xs1n0g01.png"
expect 0 '32 32 24 0' -- info "$png/xcsn0g01.png"
expect 1 '' -- convert "$png/xcsn0g01.png" "$tmp/x.bmp"
expect 1 '' -- info "$tmp/file.jpeg"
# Conversions by extension, through the very encoders Save uses.
expect 0 '' -- convert "$bmp/pal4.bmp" "$tmp/a.BMP"
expect 0 '127 64 4 12' -- info "$tmp/a.BMP"
expect 0 '' -- convert "$bmp/rgb24.bmp" "$tmp/b.gif"
expect 0 '127 64 8 [0-9]+' -- info "$tmp/b.gif"
expect 0 '' -- convert "$tmp/b.gif" "$tmp/c.png"
expect 0 '127 64 8 [0-9]+' -- info "$tmp/c.png"
expect 0 '' -- convert "$bmp/rgb24.bmp" "$tmp/d.jpg"
expect 0 '127 64 24 0' -- info "$tmp/d.jpg"
# PNG compression settings: each writes the same pixels, and they do differ; a setting
# that is not one of the three is a usage error. (128 pixels a row: BMP rows without
# padding, so whole files compare.)
expect 0 '' -- edit "$bmp/rgb24.bmp" "$tmp/rgb24.bmp" resize 128 64
for level in speed balanced smallest; do
  expect 0 '' -- convert --png-level "$level" "$tmp/rgb24.bmp" "$tmp/$level.png"
  expect 0 '' -- convert "$tmp/$level.png" "$tmp/$level.bmp"
  cmp -s "$tmp/rgb24.bmp" "$tmp/$level.bmp" || { echo "FAIL: $level.png changed pixels"; failures=$((failures + 1)); }
done
cmp -s "$tmp/speed.png" "$tmp/smallest.png" && { echo "FAIL: PNG levels wrote the same file"; failures=$((failures + 1)); }
expect 2 '' -- convert --png-level fast "$tmp/rgb24.bmp" "$tmp/fast.png"
expect 2 '' -- convert --png-level
[ -e "$tmp/fast.png" ] && { echo "FAIL: fast.png was written"; failures=$((failures + 1)); }
# Refused output extension: an error, and nothing written.
expect 1 '' -- convert "$bmp/rgb24.bmp" "$tmp/e.tif"
[ -e "$tmp/e.tif" ] && { echo "FAIL: e.tif was written"; failures=$((failures + 1)); }
expect 1 '' -- convert "$bmp/rgb24.bmp" "$tmp/no-such-dir/f.png"
# A failed conversion leaves an existing target as it was.
cp "$tmp/a.BMP" "$tmp/keep.png"
expect 1 '' -- convert "$tmp/junk.png" "$tmp/keep.png"
cmp -s "$tmp/a.BMP" "$tmp/keep.png" || { echo "FAIL: keep.png changed"; failures=$((failures + 1)); }
# Hostile small files are refused (in the sanitizer build too); info refuses those whose
# headers claim more than the file can hold.
for f in "$hostile"/*.png "$hostile"/*.gif "$hostile"/*.bmp "$hostile"/*.jpg; do
  expect 1 '' -- convert "$f" "$tmp/hostile.bmp"
  case $(basename "$f") in
    png-extra-compressed-data.png | jpeg-arith-cut.jpg) ;;
    *) expect 1 '' -- info "$f" ;;
  esac
done
[ -e "$tmp/hostile.bmp" ] && { echo "FAIL: hostile.bmp was written"; failures=$((failures + 1)); }

if [ "$failures" != 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all cli checks passed"
