#!/usr/bin/env bash
# Unit tests of the match report (the test script of report/, Node's test
# runner): the PGN reader on our referee's and xboard's PGN, the numbers,
# bad input.  Skipped (77) without node or the npm packages.
#   bash tests/test_report.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
need_npm
cd "$src" && run_npm test --silent --workspace=report
