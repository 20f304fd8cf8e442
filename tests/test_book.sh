#!/usr/bin/env bash
# The committed opening book against the book maker's rules (the test script
# of book/, Node's test runner).  Skipped (77) without node or the npm
# packages.
#   bash tests/test_book.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
need_npm
cd "$src" && run_npm test --silent --workspace=book
