#!/usr/bin/env bash
# The manual pages: each formats without a single groff warning, and each names every
# switch its program's --help lists (and every subcommand), so a new switch is not left
# out of its page.
set -euo pipefail
source_dir=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "man_pages: $*" >&2; status=1; }
status=0

# page, program, and the --help texts to hold it against.
check_page() {
  local page=$source_dir/docs/man/$1 help=$2 text
  # 200 columns keep each switch on one line of the formatted text.
  if ! text=$(MANWIDTH=200 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>"$work/warnings"); then
    fail "$1 does not format: $(cat "$work/warnings")"
    return
  fi
  [ ! -s "$work/warnings" ] || fail "$1 has warnings: $(cat "$work/warnings")"
  # Switches of one or two dashes, and the subcommands that start a usage line.
  local words
  words=$( { grep -oE '(^|[ [|(])--?[a-z][a-z-]*' <<<"$help" | sed 's/^[ [|(]//' || true
             grep -oE '^ *(usage: *)?velmora3d-[a-z]+ [a-z]+' <<<"$help" | awk '{print $NF}' || true; } | sort -u)
  for word in $words; do
    grep -qF -- "$word" <<<"$text" || fail "$1 does not mention '$word' from the program's --help"
  done
}

saver=$build/app/velmora3d
media=$build/tools/velmora3d-media/velmora3d-media
check_page velmora3d.6 "$("$saver" --help 2>&1)"
check_page velmora3d-media.1 "$("$media" --help 2>&1; for c in list extract pack; do "$media" "$c" --help 2>&1; done)"
check_page velmora3d-xfile.1 "$("$build/tools/velmora3d-xfile/velmora3d-xfile" --help 2>&1 || true)"
check_page velmora3d-sim.1 "$("$build/tools/velmora3d-sim/velmora3d-sim" --help 2>&1)"
exit $status
