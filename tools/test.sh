#!/usr/bin/env bash
# Configures, builds and runs every test of one preset (dev by default) and
# prints ctest's summary. Exit status is non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
