#!/usr/bin/env bash
# Builds the saver and runs it: the windowed test mode in a desktop session, the
# headless capture mode (frames written as PNG) when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)"
exe=build/dev/app/velmora3d
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" /t "$@"
fi
out=${VELMORA_CAPTURE_DIR:-build/capture}
mkdir -p "$out"
SDL_VIDEODRIVER=offscreen "$exe" /t --capture "$out" --frames "${VELMORA_CAPTURE_FRAMES:-120}" --dt 0.0333 "$@"
echo "No display: wrote $(ls "$out" | wc -l) frames to $out/frame_0000.png ..."
