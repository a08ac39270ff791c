#!/usr/bin/env bash
# Configures, builds and runs every test of one preset (dev by default), prints
# ctest's summary and then how many tests were skipped and why. Exit status is
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
report=$PWD/build/$preset/Testing/results.xml
rm -f "$report"
# A test that fails is run once more: a few end-to-end tests drive real X servers and
# processes, and on a machine short of cores (CI's two, the sanitizer build) their waits
# can run out; a real fault fails both times.
status=0
ctest --preset "$preset" -j "$jobs" --repeat until-pass:2 --output-junit "$report" || status=$?

# ctest counts a skipped test as passed; say how many there were and why. The reason is
# the line after GoogleTest's "Skipped" marker, or a script's last line of output.
if [ -f "$report" ]; then
  awk '
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
      gsub(/&amp;/, "\\&", s)
      return s
    }
    /<testcase .*status="notrun"/ { inside = 1; reason = ""; last = ""; marker = 0; next }
    inside && /<\/testcase>/ {
      if (reason == "") reason = (last == "" ? "no reason given" : last)
      count[reason]++; total++; inside = 0; next
    }
    inside {
      line = $0
      sub(/^[ \t]*<system-out>/, "", line); sub(/<\/system-out>[ \t]*$/, "", line)
      if (marker && reason == "") reason = unescape(line)
      marker = (line ~ /: Skipped$/)
      if (line !~ /^[ \t]*$/ && line !~ /^[ \t]*<skipped /) last = unescape(line)
    }
    END {
      if (total == 0) { print "test.sh: no test skipped"; exit }
      printf "test.sh: %d test%s skipped:\n", total, (total == 1 ? "" : "s")
      for (r in count) printf "  %3d  %s\n", count[r], r
    }' "$report"
fi
exit $status
