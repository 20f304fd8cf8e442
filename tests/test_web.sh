#!/usr/bin/env bash
# The web server's protocol bridge, games, clocks and message checks against
# the referee's stand-in engine (node's test runner).
#   bash tests/test_web.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
src="$(cd "${2:-$(dirname "$0")/..}" && pwd)"
if ! command -v node >/dev/null || [ ! -f "$src/web/node_modules/ws/package.json" ] ||
   [ ! -f "$src/tools/referee/node_modules/chess.js/package.json" ]; then
  echo "SKIPPED: node or the npm packages of web/ and tools/referee are missing (source tools/deps.sh; install_node_deps)"
  exit 77
fi
cd "$src/web" && exec node --test --test-timeout=60000 test/bridge.test.js
