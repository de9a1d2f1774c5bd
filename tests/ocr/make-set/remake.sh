#!/usr/bin/env bash
# remake.sh [BUILD_DIR]: builds quorv_ocr_make_set in BUILD_DIR (default: build) and
# renders the picture set anew into tests/data/ocr-set on a virtual display of its own.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$repo/build}
set_dir=$repo/tests/data/ocr-set
cmake --build "$build" -j2 --target quorv_ocr_make_set
rm -f "$set_dir"/*.png "$set_dir"/*.txt "$set_dir"/manifest.tsv
QUORV_XVFB_SCREEN=1920x1080x24 "$repo/tests/x11/run-under-xvfb.sh" \
  "$build/tests/ocr/make-set/quorv_ocr_make_set" "$set_dir"
