#!/usr/bin/env bash
# The web page in Debian's Chromium against the built engines: games by
# clicking squares, clocks, thinking, graph, take-back, a finished game and
# its PGN.  Screenshots go to BUILD_DIR/web-screenshots.
#   bash tests/test_web_browser.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$(cd "${1:-build}" && pwd)"
src="$(cd "${2:-$(dirname "$0")/..}" && pwd)"
chromium="${CHROMIUM:-/usr/bin/chromium}"
if [ ! -x "$chromium" ]; then
  echo "SKIPPED: no Chromium at $chromium (apt-get install chromium)"
  exit 77
fi
if ! command -v node >/dev/null || [ ! -f "$src/web/node_modules/puppeteer-core/package.json" ]; then
  echo "SKIPPED: node or the npm packages of web/ are missing (source tools/deps.sh; install_node_deps)"
  exit 77
fi
for engine in korvelan braskovel; do
  [ -x "$build/$engine" ] || { echo "FAIL: $build/$engine is not built"; exit 1; }
done
export BUILD_DIR="$build" SHOTS_DIR="$build/web-screenshots" CHROMIUM="$chromium"
cd "$src/web" && exec node --test --test-timeout=120000 test/page.js
