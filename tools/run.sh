#!/usr/bin/env bash
# Builds the saver (and the media it carries) and runs it: the windowed test mode in a
# desktop session, the headless capture mode (frames written as PNG) when there is no
# display. The tests and benchmarks are left to tools/test.sh.
#   VELMORA_CAPTURE_DIR     where the headless frames go (default build/capture here;
#                           a relative folder is taken from where the script is started)
#   VELMORA_CAPTURE_FRAMES  how many room frames the headless run steps (default 120)
set -euo pipefail
start_dir=$PWD
cd "$(dirname "$0")/.."
root=$PWD
bash tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)" --target velmora3d
exe=build/dev/app/velmora3d
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Close the window (or press Ctrl+C here) to end the test run: keys and clicks do not end it."
  exec "$exe" /t "$@"
fi
# An absolute folder, so the saver's report names one the user can open from anywhere.
out=$(cd "$start_dir" && realpath -m -- "${VELMORA_CAPTURE_DIR:-$root/build/capture}")
mkdir -p "$out"
echo "No display: the headless capture mode writes the frames as PNG files."
# The saver reports the folder and the number of frames it wrote. Frames carry no sound,
# so the audio goes to SDL's silent driver rather than to a sound card there may not be.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  "$exe" /t --capture "$out" --frames "${VELMORA_CAPTURE_FRAMES:-120}" --dt 0.0333 "$@"
