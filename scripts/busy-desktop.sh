#!/usr/bin/env bash
# busy-desktop.sh PICTURE
# Dresses the X display $DISPLAY as a user's busy desktop for timing captures: PICTURE
# (a screen-sized picture: windows of text over a photo) as the root window's background,
# and real terminal windows full of text on top. Returns once the windows are shown; they
# end with the display.
set -euo pipefail
picture=$1

# (display exits with 1 after setting the background.)
display -window root "$picture" || true
# Four terminals of text, in different places and sizes.
for geometry in 160x50+60+80 120x60+1500+200 200x30+300+1300 100x45+2700+1000; do
  xterm -geometry "$geometry" -fa Monospace -fs 10 -hold \
    -e sh -c 'ls -l /usr/bin /usr/share/doc | head -400' >/dev/null 2>&1 &
done
for _ in $(seq 200); do
  [ "$(xdotool search --onlyvisible --class xterm 2>/dev/null | wc -l)" -ge 4 ] && break
  sleep 0.05
done
sleep 1  # the text drawn
