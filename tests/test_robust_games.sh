#!/usr/bin/env bash
# Whole games of both engines under hostile conditions, every engine move
# checked with chess.js (see test_robust_games.js), as many at once as
# tools/cores.sh allows.  Usage: BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
source "$source/tools/cores.sh"
jobs=$(cores)
exec node "$source/tests/test_robust_games.js" "$build" "$source" --jobs "$jobs"
