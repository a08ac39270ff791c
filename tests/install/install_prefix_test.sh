#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: every file in its place and nothing else,
# the xscreensaver link pointing at the saver, the installed saver running its
# headless capture, and the hack description's switches accepted by the saver.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_prefix: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/velmora3d
bin/velmora3d-media
bin/velmora3d-sim
bin/velmora3d-xfile
libexec/xscreensaver/velmora3d
share/applications/velmora3d.desktop
share/doc/velmora3d/README.md
share/doc/velmora3d/changelog.gz
share/doc/velmora3d/copyright
share/icons/hicolor/16x16/apps/velmora3d.png
share/icons/hicolor/32x32/apps/velmora3d.png
share/icons/hicolor/48x48/apps/velmora3d.png
share/lintian/overrides/velmora3d
share/man/man1/velmora3d-media.1.gz
share/man/man1/velmora3d-sim.1.gz
share/man/man1/velmora3d-xfile.1.gz
share/man/man6/velmora3d.6.gz
share/xscreensaver/config/velmora3d.xml"
actual=$(cd "$prefix" && find . -path ./share/doc/velmora3d/docs -prune -o \( -type f -o -type l \) -print |
         sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"

# The README's pictures sit where its links point.
grep -o 'docs/images/[^)]*' "$prefix/share/doc/velmora3d/README.md" | sort -u | while read -r picture; do
  [ -f "$prefix/share/doc/velmora3d/$picture" ] || fail "the README's $picture is not installed"
done

[ "$(readlink "$prefix/libexec/xscreensaver/velmora3d")" = ../../bin/velmora3d ] ||
  fail "libexec/xscreensaver/velmora3d is not a relative link to bin/velmora3d"
for tool in velmora3d-media velmora3d-xfile velmora3d-sim; do
  help=$("$prefix/bin/$tool" --help 2>&1 || true)
  grep -qi usage <<<"$help" || fail "the installed $tool does not start: $help"
done

# The saver with private folders, so it meets no other saver and no user settings.
mkdir -m 700 "$work/runtime"
run_saver() {
  # A saver that ignored its switches would run on; the bound only ends such a run.
  timeout 300 env -u DISPLAY -u XSCREENSAVER_WINDOW SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/data" "$@"
}
run_saver "$prefix/libexec/xscreensaver/velmora3d" /t --capture "$work/frames" --frames 1 --seed 7 >/dev/null ||
  fail "the installed saver's capture failed"
[ "$(find "$work/frames" -name '*.png' | wc -l)" -eq 1 ] || fail "the capture wrote no single frame"

# The settings description: well-formed, and every switch it can put on the command
# line taken by the saver. Without a display the run then stops only for want of an X
# window (status 1); a switch it refuses is a usage error (status 2).
xml=$prefix/share/xscreensaver/config/velmora3d.xml
xmllint --noout "$xml" || fail "velmora3d.xml is not well-formed"
# The slider's "%" takes the top of its range, where a range too wide for the saver would
# show; a switch with a value is two words.
top=$(grep -o 'high="[0-9]*"' "$xml" | head -n1 | tr -dc 0-9)
mapfile -t switches < <(grep -o 'arg\(-set\|-unset\)\?="[^"]*"' "$xml" | sed 's/^[^"]*"//; s/"$//' |
                        sed "s/%/$top/" | tr ' ' '\n')
[ "${#switches[@]}" -ge 3 ] || fail "velmora3d.xml names too few switches: ${switches[*]}"
hack_status() {
  local status=0
  run_saver "$prefix/libexec/xscreensaver/velmora3d" "$@" >/dev/null 2>"$work/stderr" || status=$?
  echo "$status"
}
status=$(hack_status "${switches[@]}")
[ "$status" -eq 1 ] && grep -q 'no X window' "$work/stderr" ||
  fail "the saver refused '${switches[*]}' (status $status): $(cat "$work/stderr")"
status=$(hack_status "${switches[@]}" -no-such-switch)
[ "$status" -eq 2 ] || fail "an unknown switch beside the hack's was not refused (status $status)"

# The menu entry opens the configuration dialog of the program on the PATH, with the
# icon of the theme's size folders.
desktop=$prefix/share/applications/velmora3d.desktop
desktop-file-validate "$desktop" || fail "velmora3d.desktop does not validate"
grep -qx 'Exec=velmora3d /c' "$desktop" || fail "velmora3d.desktop does not run 'velmora3d /c'"
grep -qx 'Icon=velmora3d' "$desktop" || fail "velmora3d.desktop names no icon velmora3d"
for size in 16 32 48; do
  file "$prefix/share/icons/hicolor/${size}x$size/apps/velmora3d.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x$size icon is not a $size x $size PNG"
done

# The compressed documents unpack, and the installed manual pages are found by man.
for doc in share/doc/velmora3d/changelog.gz share/man/man1/velmora3d-sim.1.gz share/man/man6/velmora3d.6.gz; do
  gzip -t "$prefix/$doc" || fail "$doc is not a whole gzip file"
done
MANPATH=$prefix/share/man man -w 6 velmora3d >/dev/null || fail "man does not find velmora3d(6) under the prefix"
