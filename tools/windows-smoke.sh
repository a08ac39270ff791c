#!/usr/bin/env bash
# Smoke test of the Windows build under Wine: a fresh prefix on a private X server, the
# saver inside a Wine virtual desktop (full-screen devices change the display mode, which
# only the virtual desktop allows on a bare X server).
#   tools/windows-smoke.sh [path/to/Velmora3D.scr]
# Checks: the test mode's headless capture writes frames that show the room; a benchmark
# outside the virtual desktop ends by itself, a failure said on standard error and no box
# shown; the full-screen saver runs and a key ends it; the configuration dialog opens,
# Escape cancels it and OK stores the settings in Wine's registry; the build's image and
# Vorbis decoders (velmora-decode-check.exe beside the build's tests) decode the saver's own
# media and load or refuse every file of the shared vectors' fuzz/ folder (skipped when
# they are absent).
# Set VELMORA_VECTORS to take the vectors from elsewhere than ../shared/vectors.
set -euo pipefail
cd "$(dirname "$0")/.."
scr=$(realpath "${1:-build/windows/app/Velmora3D.scr}")
[ -f "$scr" ] || { echo "windows-smoke: $scr not found: build the windows preset first" >&2; exit 1; }
check=$(dirname "$scr")/../tests/windows/velmora-decode-check.exe
[ -f "$check" ] || { echo "windows-smoke: $check not found: build the windows preset first" >&2; exit 1; }
media=build/dev/media
[ -f "$media/music.ogg" ] || { echo "windows-smoke: $media/music.ogg not found: build the dev preset first" >&2; exit 1; }
vectors=${VELMORA_VECTORS:-../shared/vectors}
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

# 1b. A headless run outside the virtual desktop, where the test mode's full-screen device
#     cannot change the display mode: it may fail, but it says so on standard error and
#     ends by itself, with no box that nobody would answer.
bench_status=0
timeout 120 "$wine" "$(winpath "$scr")" /t --bench 2 >"$work/bench.log" 2>&1 || bench_status=$?
[ "$bench_status" -ne 124 ] || fail "the benchmark outside a virtual desktop did not end (a message box waiting?)"
if [ "$bench_status" -ne 0 ]; then
  grep -q 'Could not find any compatible Direct3D devices' "$work/bench.log" ||
    { cat "$work/bench.log" >&2; fail "the benchmark outside a virtual desktop failed (status $bench_status) without saying why"; }
fi
echo "windows-smoke: the benchmark outside a virtual desktop ended by itself (status $bench_status)"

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

# 4. The decoders: the saver's own images and music decode whole; hostile files load or
#    are refused, and none ends the program.
decode_check() {  # $1: folder; the output goes to $work/decode.log
  "$wine" "$check" "$(winpath "$(realpath "$1")")" >"$work/decode.log" 2>&1 ||
    { tail -n 20 "$work/decode.log" >&2; fail "velmora-decode-check ended on a file of $1"; }
  grep -q '^checked [0-9]* files' "$work/decode.log" || fail "velmora-decode-check did not get through $1"
}
mkdir -p "$work/own"
cp "$media"/scene/*.jpg "$media"/scene/*.dds "$media"/scene/*.tga "$media/music.ogg" "$work/own/"
decode_check "$work/own"
if grep -E '\.(jpg|dds|tga): image refused' "$work/decode.log"; then fail "an image of the saver's own was refused"; fi
grep -E '^music\.ogg: ogg ([0-9]+) of \1 frames decoded' "$work/decode.log" >/dev/null ||
  { grep '^music' "$work/decode.log" >&2; fail "the saver's music did not decode whole"; }
echo "windows-smoke: the saver's $(grep -c ': image [0-9]' "$work/decode.log") images and its music decode"
if [ -d "$vectors/fuzz" ]; then
  decode_check "$vectors/fuzz"
  grep -q '^dds_masks_without_format.dds: image 4x4' "$work/decode.log" || fail "the DDS of no format did not decode"
  if grep -E '^ogg_.*: ogg [0-9]' "$work/decode.log"; then fail "a damaged Ogg stream was decoded"; fi
  echo "windows-smoke: $(grep '^checked' "$work/decode.log" | cut -d' ' -f2) fuzz findings load or are refused"
else
  echo "windows-smoke: no test vectors at $vectors: the fuzz findings are not checked"
fi
echo "windows-smoke: passed"
