#!/usr/bin/env bash
# Runs the archive fuzzer for a bounded time with the shared RAR vectors as its
# seed corpus; new inputs go to a scratch corpus in the build folder.
# Usage: run_fuzz.sh FUZZER SEEDS_DIR WORK_DIR SECONDS
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
if [ -n "${VELMORA_VECTORS:-}" ]; then seeds="$VELMORA_VECTORS/rar"; fi
if [ ! -d "$seeds" ]; then
  echo "test vectors not found at $seeds: fuzzing skipped"
  exit 77
fi
mkdir -p "$work/corpus"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=400000 \
  -print_final_stats=1 "$work/corpus" "$seeds"
