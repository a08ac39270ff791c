#!/usr/bin/env bash
# Smoke test of the Windows build under Wine: a fresh prefix on a private X server, the
# saver inside a Wine virtual desktop (full-screen devices change the display mode, which
# only the virtual desktop allows on a bare X server).
#   tools/windows-smoke.sh [path/to/Velmora3D.scr]
# Checks: the test mode's headless capture writes frames that show the room; the
# full-screen saver runs and a key ends it; the configuration dialog opens, Escape cancels
# it and OK stores the settings in Wine's registry.
set -euo pipefail
cd "$(dirname "$0")/.."
scr=$(realpath "${1:-build/windows/app/Velmora3D.scr}")
[ -f "$scr" ] || { echo "windows-smoke: $scr not found: build the windows preset first" >&2; exit 1; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "windows-smoke: wine64 is missing (tools/install-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "windows-smoke: new Wine prefix on $DISPLAY"
wineboot -i >/dev/null 2>&1
wineserver -w

fail() { echo "windows-smoke: FAILED: $*" >&2; exit 1; }
desktop() { "$wine" explorer /desktop=velmora,1024x768 "$@"; }
winpath() { echo "Z:${1//\//\\}"; }

# 1. Headless capture in the test mode.
frames=$work/frames
mkdir -p "$frames"
timeout 120 env -u WAYLAND_DISPLAY bash -c "$(declare -f desktop); wine=$wine; desktop \"\$@\"" _ \
  "$(winpath "$scr")" /t --capture "$(winpath "$frames")" --frames 3 --seed 7 >"$work/capture.log" 2>&1 ||
  { cat "$work/capture.log" >&2; fail "the capture run did not end cleanly"; }
for i in 0000 0001 0002; do [ -s "$frames/frame_$i.png" ] || fail "frame_$i.png was not written"; done
# The room fills the frame with detail; the clock in the lower right corner is left out.
spread=$(convert "$frames/frame_0002.png" -gravity North -crop 100%x80%+0+0 +repage -colorspace Gray \
         -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.04) }' || fail "frame_0002.png is flat (grey deviation $spread): no room drawn"
echo "windows-smoke: capture wrote 3 frames (grey deviation $spread)"

# 2. Full screen: runs until a key is pressed.
desktop "$(winpath "$scr")" /s >"$work/full.log" 2>&1 &
full=$!
sleep 8
kill -0 "$full" 2>/dev/null || fail "the full-screen saver ended by itself"
window=$(xdotool search --name 'velmora' | head -n1 || true)
[ -n "$window" ] || fail "no Wine desktop window to send a key to"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" space
for _ in $(seq 100); do kill -0 "$full" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$full" 2>/dev/null; then kill "$full"; fail "a key did not end the full-screen saver"; fi
echo "windows-smoke: full-screen saver ended by a key"

# 3. Configuration: the Win32 dialog from the template; Escape cancels and writes nothing,
#    Enter is OK and the settings land in Wine's registry.
key='HKCU\Software\KAVRIN Studio\Velmora 3D Screensaver'
dialog_run() {  # $1: the key to press
  desktop "$(winpath "$scr")" /c >"$work/config.log" 2>&1 &
  local pid=$! id=""
  for _ in $(seq 300); do
    id=$(xdotool search --name '^Velmora 3D Screensaver Configuration$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { kill "$pid" 2>/dev/null; fail "the configuration dialog did not open"; }
  # Wine may replace the dialog's X window while it settles: find it again until a key lands.
  for _ in $(seq 20); do
    sleep 0.5
    id=$(xdotool search --name '^Velmora 3D Screensaver Configuration$' 2>/dev/null | tail -n1 || true)
    [ -n "$id" ] && xdotool key --window "$id" "$1" 2>/dev/null || continue
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null || break
  done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "$1 did not end the configuration dialog"; fi
  # Until every Wine process has gone, the next run would still find this dialog open.
  wineserver -w
}
dialog_run Escape
# Earlier runs may have made the key (reading settings creates it); Cancel stores no value.
if "$wine" reg query "$key" 2>/dev/null | grep -q 'REG_DWORD'; then fail "Cancel wrote settings"; fi
dialog_run Return
"$wine" reg query "$key" 2>/dev/null | grep -q 'ShowTime *REG_DWORD *0x2' || fail "OK wrote no settings to the registry"
echo "windows-smoke: the configuration dialog cancels with Escape and stores its settings with OK"
echo "windows-smoke: passed"
