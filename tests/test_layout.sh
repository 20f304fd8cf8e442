#!/usr/bin/env bash
# The JavaScript rooms use each other only by package name: no file requires
# or imports a path inside another room's folder, through node_modules, or a
# computed path; and no rooms, JavaScript or C++, use each other in a circle
# (tests/check_layout.js).  Checked on a small tree with one fault of each
# kind, then on the source tree.  Skipped (77) without node.
#   bash tests/test_layout.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_only.sh" "$@"
check="$src/tests/check_layout.js"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a/test" "$work/b" "$work/tests" "$work/core" "$work/korvelan" "$work/tools"
echo '{ "workspaces": ["a", "b"] }' >"$work/package.json"
# a uses b by name (x.js) and b depends on a: a circle.
echo '{ "name": "@scope/a" }' >"$work/a/package.json"
echo '{ "name": "@scope/b", "dependencies": { "@scope/a": "1.0.0" } }' >"$work/b/package.json"
# core and korvelan include each other; tools includes downward and beside.
echo '#include "korvelan/eval.h"' >"$work/core/board.h"
echo '#include "core/board.h"' >"$work/korvelan/eval.h"
printf '#include "bench.h"\n#include "core/board.h"\n' >"$work/tools/bench.cpp"
echo '#include "korvelan/eval.h"' >"$work/tools/bench.h"
cat >"$work/a/x.js" <<'JS'
const ok = require('./test/t.js');
const named = require('@scope/b/y');
const bad = require('../b/y.js');
JS
echo "const { y } = require.resolve('../../b/y'); import z from '../../a/x.js';" >"$work/a/test/t.js"
echo "import { x } from '../a/x.js'; const c = require(path.join(dir, 'y'));" >"$work/tests/outside.mjs"
echo "const d = require('b/node_modules/chess.js');" >"$work/b/y.js"
want='a/test/t.js:1: ../../b/y reaches into b/
a/x.js:3: ../b/y.js reaches into b/
b/y.js:1: b/node_modules/chess.js goes through node_modules
tests/outside.mjs:1: require of a computed path
tests/outside.mjs:1: ../a/x.js reaches into a/
circle: a -> b -> a (a -> b at a/x.js:2 @scope/b/y; b -> a at b/package.json dependencies @scope/a)
circle: core -> korvelan -> core (core -> korvelan at core/board.h:1 korvelan/eval.h; korvelan -> core at korvelan/eval.h:1 core/board.h)'
fails=0
got=$(node "$check" "$work" | sort)
if [ "$got" != "$(sort <<<"$want")" ]; then
  echo "FAIL: the checker on the fixture tree printed:"; echo "$got"; fails=1
fi
node "$check" "$work" >/dev/null && { echo "FAIL: the checker exits 0 on faults"; fails=1; }
node "$check" "$src" || { echo "FAIL: the source tree has the faults above"; fails=1; }
[ $fails -eq 0 ] && echo "layout test passed"
exit $fails
