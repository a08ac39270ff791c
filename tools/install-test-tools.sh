#!/usr/bin/env bash
# Installs the test tools that come from the npm registry into tools/node_modules
# (ignored by git): node-unrar-js, the independent RAR decoder the archive tests use.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/node-unrar-js ]; then
  npm install --no-audit --no-fund --silent --prefix . node-unrar-js@2 >/dev/null
fi
