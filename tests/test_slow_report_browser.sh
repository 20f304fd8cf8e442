#!/usr/bin/env bash
# The report of a short real match (two games of braskovel against korvelan)
# opened in Debian's Chromium (see report/test/browser.js).  Skipped (77)
# without chromium, node or the workspace's npm packages.
#   bash tests/test_slow_report_browser.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
need_chromium
exec node "$src/report/test/browser.js" "$build" "$src"
