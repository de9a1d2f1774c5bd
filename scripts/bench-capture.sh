#!/usr/bin/env bash
# bench-capture.sh CLI PICTURE [runs]
# Run on an X display (scripts/bench-peers.sh runs it on a 3840x2160 Xvfb): dresses the
# display as a busy desktop (scripts/busy-desktop.sh PICTURE), then times a desktop capture
# to a PNG file, `CLI capture desktop OUT.png`, against scrot, maim and ImageMagick's
# `import -window root`, the tools taking turns. Prints each tool's medians of wall time and
# CPU time (user + system, ms) and its file's size, with ratios peer / ours (above 1: we
# are faster, or our file is smaller).
set -euo pipefail
cli=$1 picture=$2 runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$here/busy-desktop.sh" "$picture"

# name | command ({out} stands for the file)
tools=(
  "ours|$cli capture desktop {out}"
  "scrot|scrot --overwrite {out}"
  "maim|maim {out}"
  "import|import -window root {out}"
)

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A wall cpu bytes
for ((i = 0; i < runs; i++)); do
  for row in "${tools[@]}"; do
    name=${row%%|*} command=${row#*|}
    out=$work/$name.png
    rm -f "$out"
    t0=$(date +%s%N)
    # shellcheck disable=SC2086 # the command line is split into its words
    /usr/bin/time -f '%U %S' -o "$work/usage" ${command//\{out\}/$out} >/dev/null 2>"$work/err" ||
      { echo "$name failed: $(cat "$work/err")" >&2; exit 1; }
    t1=$(date +%s%N)
    read -r user sys <"$work/usage"
    wall[$name]+=" $(((t1 - t0) / 1000000))"
    cpu[$name]+=" $(awk "BEGIN {print int(($user + $sys) * 1000 + 0.5)}")"
    bytes[$name]=$(stat -c %s "$out")
  done
done

ratio() { awk "BEGIN {printf \"%.2f\", $1 / $2}"; }
# shellcheck disable=SC2086 # the lists are split into their numbers
ours_wall=$(median ${wall[ours]}) ours_cpu=$(median ${cpu[ours]})
size=$(xdpyinfo | awk '/dimensions:/ {print $2}')
echo
echo "Desktop capture to PNG, $size busy desktop, median of $runs (ms); ratio = peer / ours"
printf '%-8s%8s%8s%11s%12s%11s%12s\n' tool wall CPU bytes "wall ratio" "CPU ratio" "size ratio"
for row in "${tools[@]}"; do
  name=${row%%|*}
  # shellcheck disable=SC2086
  w=$(median ${wall[$name]}) c=$(median ${cpu[$name]})
  printf '%-8s%8s%8s%11s%12s%11s%12s\n' "$name" "$w" "$c" "${bytes[$name]}" \
    "$(ratio "$w" "$ours_wall")" "$(ratio "$c" "$ours_cpu")" "$(ratio "${bytes[$name]}" "${bytes[ours]}")"
done
