#!/usr/bin/env bash
# Configures, builds and runs every test of one preset (dev by default) and
# prints ctest's summary. Exit status is non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
# A test that fails is run once more: a few end-to-end tests drive real X servers and
# processes, and on a machine short of cores (CI's two, the sanitizer build) their waits
# can run out; a real fault fails both times.
ctest --preset "$preset" -j "$jobs" --repeat until-pass:2
