#!/usr/bin/env bash
# The web page in Debian's Chromium against the built engines: games by
# clicking squares, clocks, thinking, graph, take-back, a finished game and
# its PGN.  Screenshots go to BUILD_DIR/web-screenshots.
#   bash tests/test_web_browser.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
need_chromium
for engine in korvelan braskovel; do
  [ -x "$build/$engine" ] || { echo "FAIL: $build/$engine is not built"; exit 1; }
done
export BUILD_DIR="$build" SHOTS_DIR="$build/web-screenshots"
cd "$src/web" && exec node --test test/page.js
