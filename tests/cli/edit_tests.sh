#!/usr/bin/env bash
# quorvmini-cli edit run as a user runs it: exit statuses, messages, and the pixels of
# the files it writes (made and read with ImageMagick).
# Usage: edit_tests.sh CLI
set -u
cli=$1
source "${BASH_SOURCE%/*}/harness.sh"

# run STATUS ARGS...: quorvmini-cli's status must be STATUS; a failure (1) prints
# exactly one line on standard error, kept in $err.
run() {
  local status=$1
  shift
  "$cli" "$@" >/dev/null 2>"$tmp/stderr"
  local got=$?
  err=$(cat "$tmp/stderr")
  if [ "$got" != "$status" ]; then
    fail "quorvmini-cli $* -> status $got, expected $status (stderr: $err)"
  elif [ "$status" = 1 ] && [ "$(printf '%s\n' "$err" | wc -l)" != 1 ]; then
    fail "quorvmini-cli $* -> stderr is not one line: $err"
  fi
}

# pixel FILE X Y: "R,G,B" of one pixel.
pixel() {
  convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1 ($2,$3) is $got, expected $4"
}
expect_info() {
  local got
  got=$("$cli" info "$1")
  [ "$got" = "$2" ] || fail "info $1 is '$got', expected '$2'"
}
expect_same_pixels() {
  local diff
  diff=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$diff" = 0 ] || fail "$1 and $2 differ in $diff pixels"
}
# make FILE SIZE COLOUR [DRAW...]: a 24-bit BMP.
make() {
  local file=$1 size=$2 colour=$3
  shift 3
  convert -size "$size" xc:"$colour" +antialias "$@" -type TrueColor BMP3:"$tmp/$file"
}

make photo.bmp 37x23 'rgb(40,90,160)' -fill 'rgb(250,10,10)' -draw 'circle 18,11 18,4' \
  -fill 'rgb(0,0,0)' -draw 'point 36,0'
make negative.bmp 3x2 'rgb(10,200,255)'
make red.bmp 5x4 'rgb(255,0,0)'
make split.bmp 3x1 'rgb(0,0,0)' -fill 'rgb(220,220,220)' -draw 'point 0,0' \
  -fill 'rgb(221,221,221)' -draw 'point 1,0'
make near-white.bmp 2x1 'rgb(255,255,254)' -fill white -draw 'point 1,0'
make green.bmp 6x5 'rgb(0,128,0)'
make wide.bmp 641x480 'rgb(1,2,3)'
p=$tmp/photo.bmp

# Usage errors: status 2, before anything is read.
run 2 edit
run 2 edit "$p"
run 2 edit "$p" "$tmp/o.bmp"
run 2 edit "$p" "$tmp/o.bmp" sharpen
run 2 edit "$p" "$tmp/o.bmp" resize 10
run 2 edit "$p" "$tmp/o.bmp" resize ten 10
run 2 edit "$p" "$tmp/o.bmp" scale 0
run 2 edit "$p" "$tmp/o.bmp" scale 301
run 2 edit "$p" "$tmp/o.bmp" rotate up
run 2 edit "$p" "$tmp/o.bmp" depth 16
run 2 edit "$p" "$tmp/o.bmp" mosaic coarse 0 0 10 10
run 2 edit "$p" "$tmp/o.bmp" cut 0 0 0 4
run 2 edit "$tmp/missing.bmp" "$tmp/o.bmp" negate frob
[ -e "$tmp/o.bmp" ] && fail "o.bmp written by a usage error"

# Failures: status 1 and one line.
run 1 edit "$tmp/missing.bmp" "$tmp/o.bmp" negate
run 1 edit "$p" "$tmp/o.bmp" resize 0 5
[ "$err" = "quorvmini-cli: Destination bitmap too small" ] || fail "resize 0 5 said: $err"
run 1 edit "$p" "$tmp/o.bmp" mosaic rough 0 0 9 50
[ "$err" = "quorvmini-cli: モザイク加工するサイズは縦横10pixel以上を指定して下さい." ] ||
  fail "mosaic 9 x 50 said: $err"
cp "$p" "$tmp/keep.bmp"
run 1 edit "$p" "$tmp/keep.bmp" negate mosaic blur 0 0 50 9
expect_same_pixels "$p" "$tmp/keep.bmp"

# Negative, grey scale and the black-and-white commands.
run 0 edit "$tmp/negative.bmp" "$tmp/o.bmp" negate
expect_pixel "$tmp/o.bmp" 0 0 245,55,0
run 0 edit "$tmp/red.bmp" "$tmp/o.bmp" gray
expect_pixel "$tmp/o.bmp" 4 3 76,76,76
expect_info "$tmp/o.bmp" "5 4 24 0"
run 0 edit "$tmp/split.bmp" "$tmp/o.bmp" ocr-dark
expect_info "$tmp/o.bmp" "3 1 1 2"
expect_pixel "$tmp/o.bmp" 0 0 0,0,0
expect_pixel "$tmp/o.bmp" 1 0 255,255,255
run 0 edit "$tmp/split.bmp" "$tmp/o.bmp" ocr-lite
expect_pixel "$tmp/o.bmp" 0 0 255,255,255
run 0 edit "$tmp/near-white.bmp" "$tmp/o.bmp" mono
expect_pixel "$tmp/o.bmp" 0 0 0,0,0
expect_pixel "$tmp/o.bmp" 1 0 255,255,255
run 0 edit "$tmp/green.bmp" "$tmp/o.bmp" dither
expect_info "$tmp/o.bmp" "6 5 1 2"
expect_pixel "$tmp/o.bmp" 0 0 255,255,255
run 0 edit "$tmp/green.bmp" "$tmp/o.bmp" ocr-normal
expect_pixel "$tmp/o.bmp" 0 0 0,0,0

# Turning and mirroring.
run 0 edit "$p" "$tmp/o.bmp" rotate left
expect_info "$tmp/o.bmp" "23 37 24 0"
expect_pixel "$tmp/o.bmp" 0 0 0,0,0  # the top-right pixel went to the top left
run 0 edit "$p" "$tmp/o.bmp" rotate right
expect_pixel "$tmp/o.bmp" 22 36 0,0,0
run 0 edit "$p" "$tmp/o.bmp" flip horizontal
expect_pixel "$tmp/o.bmp" 0 0 0,0,0
run 0 edit "$p" "$tmp/o.bmp" flip vertical
expect_pixel "$tmp/o.bmp" 36 22 0,0,0
# Left to right: these undo one another.
run 0 edit "$p" "$tmp/o.bmp" rotate left negate flip vertical flip vertical rotate right negate \
  flip horizontal flip horizontal
expect_pixel "$tmp/o.bmp" 36 0 0,0,0
expect_same_pixels "$p" "$tmp/o.bmp"

# Sizes: the same size reproduces the image; scale truncates.
run 0 edit "$p" "$tmp/o.bmp" resize 37 23
expect_same_pixels "$p" "$tmp/o.bmp"
run 0 edit "$tmp/wide.bmp" "$tmp/o.bmp" scale 50
expect_info "$tmp/o.bmp" "320 240 24 0"
make hundred.bmp 100x10 'rgb(9,9,9)'
run 0 edit "$tmp/hundred.bmp" "$tmp/o.bmp" scale 57  # 100 x 0.57 is just below 57
expect_info "$tmp/o.bmp" "56 5 24 0"
run 0 edit "$p" "$tmp/o.bmp" resize 80 9 resize 5 60
expect_info "$tmp/o.bmp" "5 60 24 0"

# Colour depth.
run 0 edit "$p" "$tmp/o.bmp" depth 4
expect_info "$tmp/o.bmp" "37 23 4 3"
expect_pixel "$tmp/o.bmp" 0 0 40,90,160
run 0 edit "$p" "$tmp/o.png" depth 8 depth 24
expect_info "$tmp/o.png" "37 23 24 0"

# Regions: a uniform region stays; a cut is white outside the image.
run 0 edit "$tmp/wide.bmp" "$tmp/o.bmp" mosaic strong 600 0 41 20
expect_same_pixels "$tmp/wide.bmp" "$tmp/o.bmp"
run 0 edit "$tmp/wide.bmp" "$tmp/o.bmp" mosaic blur 600 0 42 20  # one column outside: white
[ "$(pixel "$tmp/o.bmp" 640 5)" != 1,2,3 ] || fail "no white blurred in from outside the image"
expect_pixel "$tmp/o.bmp" 620 5 1,2,3
run 0 edit "$p" "$tmp/o.bmp" mosaic rough 10 5 16 12
expect_pixel "$tmp/o.bmp" 0 0 40,90,160
[ "$(pixel "$tmp/o.bmp" 10 5)" = "$(pixel "$tmp/o.bmp" 17 12)" ] || fail "rough mosaic block not uniform"
run 0 edit "$p" "$tmp/o.bmp" cut 34 -1 5 4
expect_info "$tmp/o.bmp" "5 4 32 0"
expect_pixel "$tmp/o.bmp" 0 0 255,255,255
expect_pixel "$tmp/o.bmp" 2 1 0,0,0
expect_pixel "$tmp/o.bmp" 3 1 255,255,255
# Corners at the ends of the int range: all outside the image, so all white.
for corner in "-2147483648 -2147483648" "2147483647 2147483647" "-2147483648 2147483647"; do
  run 0 edit "$p" "$tmp/o.bmp" cut $corner 10 10
  expect_info "$tmp/o.bmp" "10 10 32 0"
  expect_pixel "$tmp/o.bmp" 9 9 255,255,255
done

if [ "$failures" != 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all edit checks passed"
