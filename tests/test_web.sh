#!/usr/bin/env bash
# The web server's protocol bridge, games, clocks and message checks, and
# the server under hostile input, against the referee's stand-in engine
# (node's test runner); games at a strength level with the built adapter.
#   bash tests/test_web.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
export BUILD_DIR="$build"
cd "$src/web" && exec node --test test/bridge.test.js test/hostile.test.js test/reconnect.test.js test/watch.test.js test/level.test.js
