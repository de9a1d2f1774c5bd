#!/usr/bin/env bash
# quorvmini-cli annotate run as a user runs it: each object's pixels in its colour along
# its geometry, nothing changed outside it, the order and the style options, and the
# exit statuses of wrong arguments and failures.
# Usage: annotate_tests.sh CLI
set -u
cli=$1
source "${BASH_SOURCE%/*}/harness.sh"

# run STATUS ARGS...: the status must be STATUS; a failure (1) prints one line.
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

pixel() {
  convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1 ($2,$3) is $got, expected $4"
}
# expect_pixels FILE COLOUR X,Y...: each point in the colour.
expect_pixels() {
  local file=$1 colour=$2
  shift 2
  for p in "$@"; do expect_pixel "$file" "${p%,*}" "${p#*,}" "$colour"; done
}
# only_inside ORIGINAL OUT X0 Y0 X1 Y1: OUT differs from ORIGINAL only inside the box.
only_inside() {
  local diff
  convert "$1" -fill black -draw "rectangle $3,$4,$5,$6" "$tmp/a.png"
  convert "$2" -fill black -draw "rectangle $3,$4,$5,$6" "$tmp/b.png"
  diff=$(compare -metric AE "$tmp/a.png" "$tmp/b.png" null: 2>&1)
  [ "$diff" = 0 ] || fail "$2 changed $diff pixels outside $3,$4-$5,$6"
}
# changed_pixels A B: how many pixels differ.
changed_pixels() { compare -metric AE "$1" "$2" null: 2>&1; }

white=$tmp/white.bmp
convert -size 200x120 xc:white -type TrueColor BMP3:"$white"
o=$tmp/o.bmp
blue=0,0,255

# Lines: the colour along the line and across its width, nothing beyond.
run 0 annotate "$white" "$o" --color '#0000FF' --width 3 --line 10,20,100,20
expect_pixels "$o" $blue 10,20 50,19 50,20 50,21 99,21
expect_pixels "$o" 255,255,255 50,17 50,23 104,20
only_inside "$white" "$o" 7 17 103 23
run 0 annotate "$white" "$o" --color '#0000FF' --width 3 --line 10,10,60,60
expect_pixels "$o" $blue 10,10 35,35 60,60
only_inside "$white" "$o" 8 8 62 62

# An arrow: the head at the second point, wider than the shaft.
run 0 annotate "$white" "$o" --color '#0000FF' --width 3 --arrow 10,50,150,50
expect_pixels "$o" $blue 12,50 145,50 140,47 140,53
expect_pixels "$o" 255,255,255 30,46 30,54
only_inside "$white" "$o" 7 30 153 70
run 0 annotate "$white" "$o" --color '#0000FF' --width 6 --arrow 10,50,150,50
expect_pixels "$o" $blue 130,42 130,58  # a wider line, a larger head
expect_pixels "$o" 255,255,255 30,44 30,56

# Boxes and ellipses: the outline through the first and the last pixel of X,Y,W,H.
run 0 annotate "$white" "$o" --color '#0000FF' --width 2 --rect 20,30,60,40
expect_pixels "$o" $blue 20,30 79,30 20,69 79,69 50,30 20,50 79,50 50,69
expect_pixels "$o" 255,255,255 50,50 22,32 50,71 81,50
only_inside "$white" "$o" 18 28 81 71
run 0 annotate "$white" "$o" --color '#0000FF' --width 2 --ellipse 20,30,61,41
expect_pixels "$o" $blue 50,30 50,70 20,50 80,50
expect_pixels "$o" 255,255,255 50,50 22,32 78,68
only_inside "$white" "$o" 17 27 83 73

# A filled box covers exactly its pixels, with no soft edge.
run 0 annotate "$white" "$o" --color '#00FF00' --fill 5,6,10,20
convert "$white" -fill 'rgb(0,255,0)' -draw 'rectangle 5,6,14,25' "$tmp/fill.png"
[ "$(changed_pixels "$o" "$tmp/fill.png")" = 0 ] || fail "--fill is not exactly its box"

# The marker shows what lies under it.
stripe=$tmp/stripe.bmp
convert -size 200x120 xc:white -fill black -draw 'rectangle 50,0,59,119' -type TrueColor BMP3:"$stripe"
run 0 annotate "$stripe" "$o" --color '#FFFF00' --width 3 --marker 10,40,150,40
marked=$(pixel "$o" 30 40)
under=$(pixel "$o" 55 40)
[ "$marked" != 255,255,255 ] && [ "${marked%,*}" = 255,255 ] || fail "marker on white is $marked"
[ "$under" != 0,0,0 ] && [ "$under" != "$marked" ] || fail "marker over black is $under"
expect_pixels "$o" 255,255,255 30,30 30,50
only_inside "$stripe" "$o" 0 30 170 50

# Text in a Japanese font: dark pixels in the box from its top left, none elsewhere.
run 0 annotate "$white" "$o" --color '#000000' --font-size 24 --text 10,10,日本語,です
convert "$o" -crop 130x34+8+8 +repage -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info: \
  >"$tmp/ink" 2>&1
[ "$(cat "$tmp/ink")" -gt 100 ] || fail "the text left only $(cat "$tmp/ink") dark pixels"
only_inside "$white" "$o" 8 8 150 42
run 0 annotate "$white" "$tmp/big.bmp" --color '#000000' --font-size 48 --text 10,10,日本語
big=$(convert "$tmp/big.bmp" -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
small=$(convert "$o" -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
[ "$big" -gt "$small" ] || fail "--font-size 48 is no larger than 24 ($big, $small)"

# Steps: circles in the colour, numbered 1, 2 by themselves; the digits differ.
run 0 annotate "$white" "$o" --color '#0000FF' --font-size 20 --step 40,40 --step 100,40
expect_pixels "$o" $blue 28,40 52,40 40,28 88,40 112,40
expect_pixels "$o" 255,255,255 40,58 100,58 70,40
convert "$o" -crop 21x21+30+30 +repage "$tmp/one.png"
convert "$o" -crop 21x21+90+30 +repage "$tmp/two.png"
[ "$(changed_pixels "$tmp/one.png" "$tmp/two.png")" -gt 10 ] || fail "steps 1 and 2 look alike"
only_inside "$white" "$o" 22 22 120 58

# In order: the later object covers the earlier; style options apply to what follows.
run 0 annotate "$white" "$o" --fill 0,0,20,20 --color '#0000FF' --fill 10,10,20,20 \
  --line 50,5,90,5 --color '#00FF00' --line 50,15,90,15
expect_pixels "$o" 255,0,0 5,5
expect_pixels "$o" $blue 15,15 70,5
expect_pixels "$o" 0,255,0 70,15

# A palette picture comes out with every colour of the markup.
convert -size 40x40 xc:white -type Palette BMP3:"$tmp/pal.bmp"
run 0 annotate "$tmp/pal.bmp" "$tmp/o.png" --color '#123456' --fill 0,0,10,10
expect_pixel "$tmp/o.png" 5 5 18,52,86
run 0 annotate "$white" "$tmp/o.jpg" --line 0,0,10,10
[ -s "$tmp/o.jpg" ] || fail "no JPEG written"

# Wrong arguments: status 2, nothing written.
rm -f "$tmp/n.bmp"
run 2 annotate
run 2 annotate "$white" "$tmp/n.bmp"
run 2 annotate "$white" "$tmp/n.bmp" --line 1,2,3
run 2 annotate "$white" "$tmp/n.bmp" --line 1,2,3,4,5
run 2 annotate "$white" "$tmp/n.bmp" --line 1,2,x,4
run 2 annotate "$white" "$tmp/n.bmp" --line 1,2,,4
run 2 annotate "$white" "$tmp/n.bmp" --rect 1,2,0,4
run 2 annotate "$white" "$tmp/n.bmp" --text 1,2
run 2 annotate "$white" "$tmp/n.bmp" --text 1,2,
run 2 annotate "$white" "$tmp/n.bmp" --step 1
run 2 annotate "$white" "$tmp/n.bmp" --color red --line 1,2,3,4
run 2 annotate "$white" "$tmp/n.bmp" --color '#12345' --line 1,2,3,4
run 2 annotate "$white" "$tmp/n.bmp" --color '#12345G' --line 1,2,3,4
run 2 annotate "$white" "$tmp/n.bmp" --width 0 --line 1,2,3,4
run 2 annotate "$white" "$tmp/n.bmp" --font-size 1001 --step 1,2
run 2 annotate "$white" "$tmp/n.bmp" --line 1,2,3,4 --width
run 2 annotate "$white" "$tmp/n.bmp" --circle 1,2,3,4
run 2 annotate "$white" "$tmp/n.bmp" --line 1,2,3,99999999
[ -e "$tmp/n.bmp" ] && fail "n.bmp written by a usage error"
# Failures: status 1 and one line.
run 1 annotate "$tmp/missing.bmp" "$tmp/n.bmp" --line 1,2,3,4
run 1 annotate "$white" "$tmp/n.tiff" --line 1,2,3,4
[ -e "$tmp/n.bmp" ] && fail "n.bmp written by a failure"

if [ "$failures" != 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all annotate checks passed"
