#!/usr/bin/env bash
# The match runner on a full disk: --out on a small tmpfs that the engines'
# traffic fills.  The run stops with one line and exit status 3, the games
# finished before stay whole in games.pgn and games.jsonl, and once there
# is room --resume plays the rest.  Skipped (77) where a tmpfs cannot be
# mounted (not root, or no mount rights in the container).
#   bash tests/test_runner_full_disk.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
work=$(mktemp -d)
disk="$work/disk"
mkdir -p "$disk"
cleanup() { umount "$disk" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
if ! mount -t tmpfs -o size=512k tmpfs "$disk" 2>/dev/null; then
  echo "SKIPPED: cannot mount a tmpfs here (needs root and mount rights)"
  exit 77
fi
export TMPDIR="$work"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
fake="node $src/match/test/fake-engine.js"
# Stand-ins that print 40 thinking lines of about 170 bytes before each
# move: a game's traffic is some 400 KB.
engines=(--engine "cmd=$fake --style=b --seed=3 --chat=40 --features='usermove=1;reuse=0;done=1'" name=A
         --engine "cmd=$fake --style=b --seed=9 --chat=40 --features='usermove=1;reuse=0;done=1'" name=B)
settings=(--each tc=40/30 --games 6 --max-plies 60 --concurrency 1 --seed 1)
err=$(node "$src/match/run.js" "${engines[@]}" "${settings[@]}" --quiet --out "$disk/run" 2>&1 >/dev/null)
rc=$?
[ $rc -eq 3 ] || fail "the run on a full disk exits with $rc"
[ "$(echo "$err" | wc -l)" -eq 1 ] || fail "more than one line on a full disk: $err"
echo "$err" | grep -q "^match: cannot write .*: no space left on the device (ENOSPC); the run stops with [0-9]* finished games\? saved in $disk/run: make room and continue with --resume $disk/run$" \
  || fail "the full disk's line: $err"
node - "$disk/run" <<'JS' || fail "the games before the full disk are not whole"
const fs = require('fs');
const { readPgn } = require('@korvelan/match/pgn');
const dir = process.argv[2];
const log = fs.readFileSync(`${dir}/games.jsonl`, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
const ids = new Set(readPgn(fs.readFileSync(`${dir}/games.pgn`, 'latin1')).filter((g) => !g.problems.length).map((g) => Number(g.tags.Round)));
// Every game the log holds is whole in games.pgn.
if (!log.every((g) => ids.has(g.id)) || log.length >= 6) { console.error(log.length, [...ids]); process.exit(1); }
JS
mount -o remount,size=64m "$disk" || fail "cannot make room on the tmpfs"
node "$src/match/run.js" --resume "$disk/run" --quiet || fail "the resumed run fails"
node "$src/match/check-pgn.js" "$disk/run/games.pgn" --games 6 >/dev/null || fail "the resumed run's PGN"
n=$(node -e "console.log(require('$disk/run/summary.json').played)")
[ "$n" -eq 6 ] || fail "the resumed run holds $n games"

if [ $fails -eq 0 ]; then echo "runner full-disk tests passed"; exit 0; fi
echo "$fails runner full-disk test(s) failed"
exit 1
