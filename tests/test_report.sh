#!/usr/bin/env bash
# Unit tests of the match report (tests/report/*.test.js, Node's test
# runner): the PGN reader on our referee's and xboard's PGN, the numbers,
# bad input, the progress line.  Skipped (77) without node or the npm packages.
#   bash tests/test_report.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
src="$(cd "${2:-$(dirname "$0")/..}" && pwd)"
if ! command -v node >/dev/null || [ ! -f "$src/tools/report/node_modules/chess.js/package.json" ]; then
  echo "SKIPPED: node or the report's npm packages are missing (source tools/deps.sh; install_deps)"
  exit 77
fi
exec node --test "$src"/tests/report/*.test.js
