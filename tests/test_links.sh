#!/usr/bin/env bash
# Every relative link of README.md and docs/ (and any other Markdown file of
# the tree) leads to a file that exists, and its #anchor to a heading there
# (tests/check_links.js).  Checked on a small tree with each kind of fault,
# then on the source tree.  Skipped (77) without node.
#   bash tests/test_links.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_only.sh" "$@"
check="$src/tests/check_links.js"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs"
: >"$work/docs/pic.png"
cat >"$work/README.md" <<'MD'
# The top
[guide](docs/guide.md), [a section](docs/guide.md#two-words-here "title"), [up](#the-top), [gone](docs/nope.md),
[no such heading](docs/guide.md#nowhere), [web](https://example.com/x.md), `[in code](gone.md)`, ![a picture](docs/pic.png)
```sh
echo "[in a fence](fenced.md)"
```
[label]: docs/missing-ref.md
MD
cat >"$work/docs/guide.md" <<'MD'
# Guide
## Two *words*, `here`!
## Again
## Again
[the second](#again-1), [a third](#again-2), [a link
across lines](../README.md#nope), [a folder](../docs)
MD
want='README.md:2: docs/nope.md: no file docs/nope.md
README.md:3: docs/guide.md#nowhere: no heading #nowhere in guide.md
README.md:7: docs/missing-ref.md: no file docs/missing-ref.md
docs/guide.md:5: #again-2: no heading #again-2 in guide.md
docs/guide.md:6: ../README.md#nope: no heading #nope in README.md'
fails=0
got=$(node "$check" "$work")
if [ "$got" != "$want" ]; then
  echo "FAIL: the checker on the fixture tree printed:"; echo "$got"; fails=1
fi
node "$check" "$work" >/dev/null && { echo "FAIL: the checker exits 0 on faults"; fails=1; }
node "$check" "$src" || { echo "FAIL: the source tree has the broken links above"; fails=1; }
[ $fails -eq 0 ] && echo "links test passed"
exit $fails
