#!/usr/bin/env bash
# Installs the build into a fresh root and checks what lands there: the file list,
# the desktop entry and AppStream data through their validators, and the installed
# programs themselves on a virtual display (run under run-under-xvfb.sh).
# Usage: install_test.sh BUILD_DIR ROOT_MAKER
#   ROOT_MAKER "install": cmake --install into a DESTDIR;
#   ROOT_MAKER "deb": cpack builds the .deb, whose contents are unpacked into the root.
set -u
build=$1
how=$2
tmp=$(mktemp -d)
app_pid=""
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
root=$tmp/root

case $how in
  install)
    DESTDIR=$root cmake --install "$build" --prefix /usr >"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
    ;;
  deb)
    (cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/deb" >"$tmp/log" 2>&1) ||
      { cat "$tmp/log"; exit 1; }
    deb=$(ls "$tmp"/deb/quorvmini_*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in libqt6widgets6 libqt6gui6 libjpeg62-turbo libpng16-16 libgif7 libx11-6 \
      qt6-translations-l10n xdg-utils libtesseract5 tesseract-ocr-jpn tesseract-ocr-jpn-vert tesseract-ocr-eng; do
      [[ "$depends" == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = quorvmini ] || fail "package name"
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
    ;;
esac

expected="usr/bin/quorvmini
usr/bin/quorvmini-cli
usr/lib/quorvmini/quorvhook.so
usr/lib/quorvmini/quorvmini-annotate
usr/lib/quorvmini/quorvmini-capture
usr/lib/quorvmini/quorvmini-ocr
usr/share/applications/org.example.quorvane.Quorvmini.desktop
usr/share/icons/hicolor/128x128/apps/quorvmini.png
usr/share/icons/hicolor/16x16/apps/quorvmini.png
usr/share/icons/hicolor/22x22/apps/quorvmini.png
usr/share/icons/hicolor/24x24/apps/quorvmini.png
usr/share/icons/hicolor/256x256/apps/quorvmini.png
usr/share/icons/hicolor/32x32/apps/quorvmini.png
usr/share/icons/hicolor/48x48/apps/quorvmini.png
usr/share/icons/hicolor/64x64/apps/quorvmini.png
usr/share/man/man1/quorvmini-cli.1
usr/share/man/man1/quorvmini.1
usr/share/metainfo/org.example.quorvane.Quorvmini.metainfo.xml
usr/share/quorvmini/quorvmini-help/capture.html
usr/share/quorvmini/quorvmini-help/edit.html
usr/share/quorvmini/quorvmini-help/file.html
usr/share/quorvmini/quorvmini-help/help.html
usr/share/quorvmini/quorvmini-help/image.html
usr/share/quorvmini/quorvmini-help/index.html
usr/share/quorvmini/quorvmini-help/ocr.html
usr/share/quorvmini/quorvmini-help/options.html
usr/share/quorvmini/quorvmini-help/style.css
usr/share/quorvmini/quorvmini-help/window.html
usr/share/quorvmini/quorvmini.chm"
listed=$(cd "$root" && find . -type f | sed 's|^\./||' | grep -v '^usr/share/doc/' | LC_ALL=C sort)
[ "$listed" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  fail "installed files differ: $(diff <(LC_ALL=C sort <<<"$expected") <(echo "$listed"))"

entry=$root/usr/share/applications/org.example.quorvane.Quorvmini.desktop
# Valid without even a hint (such as two main categories).
validated=$(desktop-file-validate "$entry" 2>&1) && [ -z "$validated" ] ||
  fail "desktop-file-validate: $validated"
grep -qx 'Name\[ja\]=.*' "$entry" && grep -qx 'Comment\[ja\]=.*' "$entry" &&
  grep -qx 'Categories=Graphics;2DGraphics;RasterGraphics;' "$entry" || fail "desktop entry fields"
[ -s "$root/usr/share/doc/quorvmini/copyright" ] || fail "no copyright file"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.quorvane.Quorvmini.metainfo.xml" \
  >"$tmp/as" 2>&1 || fail "appstreamcli validate: $(cat "$tmp/as")"
for size in 16 32 256; do
  [ "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/quorvmini.png")" = \
    "${size}x${size}" ] || fail "icon ${size}x${size}"
done
# (man justifies its lines, so runs of spaces are taken as one.)
man -l "$root/usr/share/man/man1/quorvmini-cli.1" 2>/dev/null | tr -s ' ' | grep -q 'capture desktop' ||
  fail "the man page does not list capture"
man -l "$root/usr/share/man/man1/quorvmini.1" 2>/dev/null | grep -q 'quorvmini-cli(1)' ||
  fail "no man page for quorvmini"

# The installed command line: its version, and a capture on this display.
cli=$root/usr/bin/quorvmini-cli
[ "$("$cli" --version)" = "quorvmini-cli 1.0.0.0" ] || fail "installed quorvmini-cli --version"
"$cli" --help | grep -q 'capture desktop|active|window ID' || fail "--help does not list capture"
"$cli" capture desktop "$tmp/desk.png" && [ "$("$cli" info "$tmp/desk.png" | cut -d' ' -f1-2)" = "1280 800" ] ||
  fail "installed quorvmini-cli capture"

# The installed program starts, shows its frame with Japanese menus and ends when closed.
XDG_CONFIG_HOME=$tmp/config "$root/usr/bin/quorvmini" >"$tmp/app.log" 2>&1 &
app_pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvane Lite$' | head -n 1)
if [ -z "$win" ]; then
  fail "the installed program shows no frame: $(cat "$tmp/app.log")"
else
  # The desktop entry names the frame's window class, so docks match the two.
  class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
  grep -qxF "StartupWMClass=$class" "$entry" || fail "StartupWMClass is not the window class '$class'"
  wmctrl -i -c "$win"
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the installed program did not end when closed"
  else
    wait "$app_pid" || fail "the installed program ended with status $?: $(cat "$tmp/app.log")"
  fi
  app_pid=""
  [ -f "$tmp/config/quorvmini/quorvmini.ini" ] || fail "the installed program wrote no settings"
fi

[ "$failures" = 0 ] && echo "installed ($how): all checks passed"
exit "$failures"
