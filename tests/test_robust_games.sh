#!/usr/bin/env bash
# Whole games of both engines under hostile conditions, every engine move
# checked with chess.js (see test_robust_games.js).  Usage: BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
exec node "$source/tests/test_robust_games.js" "$build" "$source"
