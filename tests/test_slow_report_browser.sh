#!/usr/bin/env bash
# The report of a short real match (two games of braskovel against korvelan)
# opened in Debian's Chromium (see tests/report/browser.js).  Skipped (77)
# without chromium, node or the report's npm packages.
#   bash tests/test_slow_report_browser.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$(cd "${1:-build}" && pwd)"
src="$(cd "${2:-$(dirname "$0")/..}" && pwd)"
for need in /usr/bin/chromium "$src/tools/report/node_modules/playwright-core/package.json" \
  "$src/tools/referee/node_modules/chess.js/package.json"; do
  if ! command -v node >/dev/null || [ ! -e "$need" ]; then
    echo "SKIPPED: node or $need is missing (source tools/deps.sh; install_deps)"
    exit 77
  fi
done
exec node "$src/tests/report/browser.js" "$build" "$src"
