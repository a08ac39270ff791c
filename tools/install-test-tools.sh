#!/usr/bin/env bash
# Installs what only the tests and CI need: Debian's package checkers (lintian for the
# package, man for the manual pages, desktop-file-validate for the menu entry, file for
# the icons), the Xrandr headers (a test divides an X screen into monitors), the real
# xscreensaver daemon with its GL support (tools/xscreensaver-smoke.sh), then the test
# tools that come from the npm registry into tools/node_modules (ignored by git): node-unrar-js, the independent RAR decoder the archive tests use.
# Safe to run again: what is there already is skipped.
set -euo pipefail
cd "$(dirname "$0")"

packages=(lintian man-db desktop-file-utils file libxrandr-dev xscreensaver xscreensaver-gl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -d node_modules/node-unrar-js ]; then
  npm install --no-audit --no-fund --silent --prefix . node-unrar-js@2 >/dev/null
fi
