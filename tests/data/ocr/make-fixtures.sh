#!/usr/bin/env bash
# Writes the text recognition fixtures of this folder with ImageMagick and the IPAex
# Gothic font (fonts-ipaexfont-gothic): screen-sized text, anti-aliased, at 96 dpi.
# Their texts are what the tests expect to read.
set -euo pipefail
export LC_ALL=C.UTF-8
cd "$(dirname "$0")"
font=/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# text FILE POINTS FOREGROUND BACKGROUND LINE...: horizontal lines on a plain ground.
text() {
  local file=$1 points=$2 fg=$3 bg=$4
  shift 4
  convert -background "$bg" -fill "$fg" -font "$font" -density 96 -pointsize "$points" \
    -interline-spacing 4 label:"$(printf '%s\n' "$@" | sed '$s/\n$//')" \
    -bordercolor "$bg" -border 12x10 +repage -strip -depth 8 "$file"
}

text horizontal.png 10 black white 'ファイルを保存できませんでした。' 'ディスクの空き容量を確認してください。'
text mixed.png 11 '#202020' '#f0f0f0' 'Qt 6 の設定を開きます' 'Save failed: disk full (error 28)'
text dark.png 11 '#e8e8e8' '#2b2b2b' 'ダークテーマの文字も読めます' 'Dark theme text'

# Vertical columns, read right to left: each column a label of one character a line.
columns=("文字を縦に読む" "名前はまだ無い" "どこで生れたか")
parts=()
for ((i = ${#columns[@]} - 1; i >= 0; i--)); do
  convert -background white -fill black -font "$font" -density 96 -pointsize 12 -gravity center \
    label:"$(grep -o . <<<"${columns[$i]}" | paste -sd '\n')" +repage -gravity north \
    -extent 28x170 "$tmp/column$i.png"
  parts+=("$tmp/column$i.png")
done
convert "${parts[@]}" +append -bordercolor white -border 14x10 +repage -strip -depth 8 vertical.png
