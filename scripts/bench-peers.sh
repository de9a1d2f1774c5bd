#!/usr/bin/env bash
# Times our image code against the tools a user would otherwise reach for, on the same
# generated 3840x2160 screenshot-like picture (PNG saving and opening also on a busier
# one: about forty windows of text over a large photo-like area), and prints medians (ms)
# with ratios (peer time / our time: above 1 means we are faster).
#   1. in process: bench/quorv_bench (Google Benchmark) against Pillow in one Python process,
#      both as CPU time of the one thread doing the work (steady on a shared machine);
#   2. whole commands: quorvmini-cli against ImageMagick `convert`, `vips` and a Pillow script;
#   3. the same commands' peak resident memory and page faults (from GNU time, same runs);
#   4. a desktop capture to PNG on a 3840x2160 virtual display showing a busy desktop:
#      `quorvmini-cli capture desktop` against scrot, maim and `import -window root`
#      (scripts/bench-capture.sh: wall and CPU time, file size).
# The tables are driven by the row lists below; add a row to time another operation.
# Usage: scripts/bench-peers.sh [runs]   (default 5 runs per figure)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-5}

# Peers come from Debian packages.
missing=()
for p in imagemagick libvips-tools python3-pil time scrot maim xvfb openbox xterm xdotool; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
python=/usr/bin/python3  # Debian's, which has python3-pil

launchers=()
if command -v ccache >/dev/null; then
  launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The build's other options are left as they are: scripts/test shares this build.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release "${launchers[@]}" >/dev/null
cmake --build build-release -j2 --target quorvmini-cli quorv_bench quorv_bench_image >/dev/null
cli=$(pwd)/build-release/src/cli/quorvmini-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-release/bench/quorv_bench_image "$work/screen.bmp"
build-release/bench/quorv_bench_image --busy "$work/busy.bmp"
for ext in png jpg; do "$cli" convert "$work/screen.bmp" "$work/screen.$ext"; done
"$cli" convert "$work/busy.bmp" "$work/busy.png"

# ---- 1. In process -------------------------------------------------------------------
# name | Google Benchmark name (up to a '/') | Pillow statement (im: the picture; busy:
# the busier picture; bmp/jpg/png: file bytes, busypng: the busier picture's; bgrx: the
# picture as an X server hands over a screen grab)
inprocess_rows=(
  "BMP write|BmpWrite|im.save(io.BytesIO(), 'BMP')"
  "BMP read|BmpRead|Image.open(io.BytesIO(bmp)).load()"
  "JPEG q90 encode|JpegEncode|im.save(io.BytesIO(), 'JPEG', quality=90)"
  "JPEG decode|JpegDecode|Image.open(io.BytesIO(jpg)).load()"
  "PNG encode|PngEncode|im.save(io.BytesIO(), 'PNG')"
  "PNG encode, busy|PngEncodeBusy|busy.save(io.BytesIO(), 'PNG')"
  "PNG decode|PngDecode|Image.open(io.BytesIO(png)).load()"
  "PNG decode, busy|PngDecodeBusy|Image.open(io.BytesIO(busypng)).load()"
  "24->8 bit palette|To8Bit|im.quantize(256, method=Image.Quantize.MEDIANCUT)"
  "GIF save (whole)|GifSave|im.quantize(256, method=Image.Quantize.MEDIANCUT).save(io.BytesIO(), 'GIF')"
  "Lanczos3 to 50%|Resample50/screen/3840x2160|im.resize((1920, 1080), Image.LANCZOS)"
  "Lanczos3 to 150%|Resample150/screen/3840x2160|im.resize((5760, 3240), Image.LANCZOS)"
  "3x3 soften kernel|Convolve3x3/screen/3840x2160|im.filter(ImageFilter.Kernel((3, 3), (2, 2, 2, 2, 0, 2, 2, 2, 2), 16))"
  "grey scale|Grayscale/screen/3840x2160|im.convert('L')"
  "threshold|Threshold/screen/3840x2160|im.convert('L').point(lambda v: 255 if v > 190 else 0)"
  "dither to 1 bit|Dither/screen/3840x2160|im.convert('1')"
  "negative|Negate/screen/3840x2160|ImageOps.invert(im)"
  "flip vertical|FlipVertical/screen/3840x2160|im.transpose(Image.FLIP_TOP_BOTTOM)"
  "flip horizontal|FlipHorizontal/screen/3840x2160|im.transpose(Image.FLIP_LEFT_RIGHT)"
  "rotate left|RotateLeft/screen/3840x2160|im.transpose(Image.ROTATE_90)"
  "rotate right|RotateRight/screen/3840x2160|im.transpose(Image.ROTATE_270)"
  "grab convert|GrabConvert/screen/3840x2160|Image.frombytes('RGB', im.size, bgrx, 'raw', 'BGRX')"
  "memcpy / copy|Memcpy/screen/3840x2160|im.copy()"
)

filter=$(printf '%s\n' "${inprocess_rows[@]}" | cut -d'|' -f2 | paste -sd'|')
build-release/bench/quorv_bench --benchmark_filter="^($filter)/" --benchmark_repetitions="$runs" \
  --benchmark_min_time=0.01 --benchmark_format=json >"$work/ours.json" 2>/dev/null

printf '%s\n' "${inprocess_rows[@]}" >"$work/rows"
"$python" - "$work" "$runs" <<'PY'
import io, json, statistics, sys, time
from PIL import Image, ImageFilter, ImageOps
work, runs = sys.argv[1], int(sys.argv[2])
rows = [line.rstrip('\n').split('|', 2) for line in open(f'{work}/rows') if line.strip()]
ours = {}
for b in json.load(open(f'{work}/ours.json'))['benchmarks']:
    if b.get('aggregate_name') == 'median':
        ours[b['run_name']] = b['cpu_time']
im = Image.open(f'{work}/screen.bmp'); im.load()
busy = Image.open(f'{work}/busy.bmp'); busy.load()
files = {k: open(f'{work}/screen.{k}', 'rb').read() for k in ('bmp', 'jpg', 'png')}
files['busypng'] = open(f'{work}/busy.png', 'rb').read()
bgrx = im.tobytes('raw', 'BGRX')
env = dict(Image=Image, ImageFilter=ImageFilter, ImageOps=ImageOps, io=io, im=im, busy=busy, bgrx=bgrx,
           **files)
print(f"\nIn process, 3840x2160, median CPU time of {runs} (ms)")
print(f"{'operation':<20}{'ours':>10}{'Pillow':>10}{'Pillow/ours':>13}")
for name, bench, stmt in rows:
    times = []
    for _ in range(runs):
        t = time.process_time(); eval(stmt, env); times.append((time.process_time() - t) * 1000)
    p = statistics.median(times)
    o = next((t for n, t in ours.items() if n.startswith(bench + '/')), float('nan'))
    print(f"{name:<20}{o:>10.1f}{p:>10.1f}{p / o:>13.2f}")
sizes = {b['run_name'].split('/')[0]: b['file_bytes'] for b in json.load(open(f'{work}/ours.json'))['benchmarks']
         if b.get('aggregate_name') == 'median' and 'file_bytes' in b}
for name, bench, picture in (('PNG', 'PngEncode', im), ('PNG, busy', 'PngEncodeBusy', busy)):
    buf = io.BytesIO(); picture.save(buf, 'PNG'); theirs = len(buf.getvalue())
    print(f"{name} size: ours {sizes[bench]:.0f} bytes, Pillow {theirs} bytes, ratio {sizes[bench] / theirs:.3f}")
PY

# ---- 2. Whole commands ---------------------------------------------------------------
# name | input | output | quorvmini-cli args | ImageMagick convert args | vips args | Pillow script
# ({in} and {out} stand for the files; an empty cell skips that tool)
command_rows=(
  "BMP -> BMP|screen.bmp|out.bmp|convert {in} {out}|{in} {out}|copy {in} {out}|Image.open('{in}').save('{out}')"
  "BMP -> JPEG q90|screen.bmp|out.jpg|convert {in} {out}|{in} -quality 90 {out}|copy {in} {out}[Q=90]|Image.open('{in}').save('{out}', quality=90)"
  "JPEG -> BMP|screen.jpg|out.bmp|convert {in} {out}|{in} {out}|copy {in} {out}|Image.open('{in}').save('{out}')"
  "BMP -> PNG|screen.bmp|out.png|convert {in} {out}|{in} {out}|copy {in} {out}|Image.open('{in}').save('{out}')"
  "BMP -> PNG, busy|busy.bmp|out.png|convert {in} {out}|{in} {out}|copy {in} {out}|Image.open('{in}').save('{out}')"
  "PNG -> BMP|screen.png|out.bmp|convert {in} {out}|{in} {out}|copy {in} {out}|Image.open('{in}').save('{out}')"
  "BMP -> GIF|screen.bmp|out.gif|convert {in} {out}|{in} +dither -colors 256 {out}|copy {in} {out}|Image.open('{in}').quantize(256).save('{out}')"
  "resize to 50%|screen.bmp|out.bmp|edit {in} {out} resize 1920 1080|{in} -filter Lanczos -resize 1920x1080! {out}|resize {in} {out} 0.5 --kernel lanczos3|Image.open('{in}').resize((1920, 1080), Image.LANCZOS).save('{out}')"
  "resize to 150%|screen.bmp|out.bmp|edit {in} {out} resize 5760 3240|{in} -filter Lanczos -resize 5760x3240! {out}|resize {in} {out} 1.5 --kernel lanczos3|Image.open('{in}').resize((5760, 3240), Image.LANCZOS).save('{out}')"
  "blur (2 x 3x3)|screen.bmp|out.bmp|edit {in} {out} mosaic blur 0 0 3840 2160|{in} -convolve 2,2,2,2,0,2,2,2,2 -convolve 2,2,2,2,0,2,2,2,2 {out}||k = ImageFilter.Kernel((3, 3), (2, 2, 2, 2, 0, 2, 2, 2, 2), 16); Image.open('{in}').filter(k).filter(k).save('{out}')"
  "rotate left|screen.bmp|out.bmp|edit {in} {out} rotate left|{in} -rotate -90 {out}|rot {in} {out} d270|Image.open('{in}').transpose(Image.ROTATE_90).save('{out}')"
  "flip vertical|screen.bmp|out.bmp|edit {in} {out} flip vertical|{in} -flip {out}|flip {in} {out} vertical|Image.open('{in}').transpose(Image.FLIP_TOP_BOTTOM).save('{out}')"
  "flip horizontal|screen.bmp|out.bmp|edit {in} {out} flip horizontal|{in} -flop {out}|flip {in} {out} horizontal|Image.open('{in}').transpose(Image.FLIP_LEFT_RIGHT).save('{out}')"
  "grey scale|screen.bmp|out.bmp|edit {in} {out} gray|{in} -colorspace Gray {out}|colourspace {in} {out} b-w|Image.open('{in}').convert('L').save('{out}')"
  "dither to 1 bit|screen.bmp|out.bmp|edit {in} {out} dither|{in} -dither FloydSteinberg -monochrome {out}||Image.open('{in}').convert('1').save('{out}')"
  "threshold 190|screen.bmp|out.bmp|edit {in} {out} ocr-normal|{in} -colorspace Gray -threshold 74.5% -type Bilevel {out}||Image.open('{in}').convert('L').point(lambda v: 255 if v > 190 else 0, '1').save('{out}')"
  "negative|screen.bmp|out.bmp|edit {in} {out} negate|{in} -negate {out}|invert {in} {out}|ImageOps.invert(Image.open('{in}')).save('{out}')"
)

# Runs a command $runs times under GNU time and prints three medians: wall time
# (ms), peak resident memory (MiB) and page faults (minor + major); "- - -" when
# it fails.
median_run() {
  local times=() rss=() faults=() t0 t1 m r f
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    /usr/bin/time -f '%M %R %F' -o "$work/usage" "$@" >/dev/null 2>&1 || { echo "- - -"; return; }
    t1=$(date +%s%N)
    read -r m r f <"$work/usage"
    times+=($(((t1 - t0) / 1000000)))
    rss+=($(((m + 512) / 1024)))
    faults+=($((r + f)))
  done
  echo "$(median "${times[@]}") $(median "${rss[@]}") $(median "${faults[@]}")"
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ratio() { [[ "$1" =~ ^[0-9]+$ && "$2" =~ ^[0-9]+$ && "$2" != 0 ]] && awk "BEGIN {printf \"%.2f\", $1/$2}" || echo "-"; }

echo
echo "Whole commands (process start to exit), 3840x2160, median of $runs (ms); ratio = peer / ours"
printf '%-18s%8s%10s%8s%8s%8s%8s%8s\n' operation ours convert ratio vips ratio Pillow ratio
memory=()
cd "$work"
for row in "${command_rows[@]}"; do
  IFS='|' read -r name in out ours magick vips pillow <<<"$row"
  sub() { local s=${1//\{in\}/$in}; echo "${s//\{out\}/$out}"; }
  read -r o orss oflt <<<"$(median_run "$cli" $(sub "$ours"))"
  read -r m mrss mflt <<<"$([ -n "$magick" ] && median_run convert $(sub "$magick") || echo "- - -")"
  read -r v vrss vflt <<<"$([ -n "$vips" ] && median_run vips $(sub "$vips") || echo "- - -")"
  read -r p prss pflt <<<"$([ -n "$pillow" ] && median_run "$python" -c "from PIL import Image, ImageFilter, ImageOps; $(sub "$pillow")" || echo "- - -")"
  printf '%-18s%8s%10s%8s%8s%8s%8s%8s\n' "$name" "$o" "$m" "$(ratio "$m" "$o")" "$v" "$(ratio "$v" "$o")" "$p" "$(ratio "$p" "$o")"
  memory+=("$(printf '%-18s%7s%8s%7s%8s%7s%8s%7s%8s' "$name" "$orss" "$oflt" "$mrss" "$mflt" "$vrss" "$vflt" "$prss" "$pflt")")
done

echo
echo "Whole commands: peak resident memory (MiB) and page faults, median of $runs"
printf '%-18s%15s%15s%15s%15s\n' "" ours convert vips Pillow
printf '%-18s%7s%8s%7s%8s%7s%8s%7s%8s\n' operation MiB faults MiB faults MiB faults MiB faults
printf '%s\n' "${memory[@]}"

# ---- 4. Capture to a file ------------------------------------------------------------
cd "$root"
QUORV_XVFB_SCREEN=3840x2160x24 tests/x11/run-under-xvfb.sh \
  bash scripts/bench-capture.sh "$cli" "$work/busy.bmp" "$runs"
