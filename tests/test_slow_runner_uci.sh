#!/usr/bin/env bash
# Whole games of the match runner against real peers: Debian's stockfish,
# spoken to in UCI and held to a low strength (UCI_LimitStrength, UCI_Elo
# 1350), meets korvelan, braskovel, the adapter's UCI form of korvelan and
# Debian's fairymax (xboard) in a gauntlet of short games, every move judged
# by chess.js.  Fails on any fault of a game; checks that every xboard engine
# got "easy" and no UCI engine "go ponder", that the options reached
# stockfish, and that the PGN holds the games with their scores.  As many
# games at once as there are cores (tools/cores.sh), at most two.  Skipped
# (status 77) when stockfish, fairymax or node is missing.
#   bash tests/test_slow_runner_uci.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/referee_games_env.sh" "$@"
if ! command -v stockfish >/dev/null; then
  echo "SKIPPED: stockfish is not installed (source tools/deps.sh; install_deps)"
  exit 77
fi
for e in korvelan braskovel korvelan-uci; do
  [ -x "$build/$e" ] || { echo "FAILED: $build/$e is missing"; exit 1; }
done
jobs=$(cores) || exit 1
((jobs > 2)) && jobs=2
out="$build/test-runner-uci"
rm -rf "$out"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# Two games a pairing, colours swapped, from the shipped openings.
# Stockfish keeps 100 ms of its clock for the pipes (its own 10 ms are less
# than a loaded machine's delay between its move and the runner's reading
# it, and it lost on time by that much at 5 s + 0.05 s).
BUILD_DIR="$build" node "$ref/run.js" --tournament gauntlet \
  --engine cmd=stockfish name=stockfish proto=uci option.UCI_LimitStrength=true option.UCI_Elo=1350 \
  "option.Move Overhead=100" \
  --engine name=korvelan --engine name=braskovel \
  --engine "cmd=$build/korvelan-uci" name=korvelan-uci proto=uci \
  --engine cmd=fairymax name=fairymax \
  --each tc=5+0.05 --games 2 --max-plies 60 --concurrency "$jobs" --seed 7 \
  --openings file="$src/data/openings.epd" order=random --out "$out" --quiet
rc=$?
[ $rc -eq 0 ] || fail "the gauntlet exits with $rc: $(grep -h -o '{[^}]*}' "$out/games.pgn" | grep -v -E '^\{[-+#0-9.]' | sort | uniq -c)"
node "$ref/check-pgn.js" "$out/games.pgn" --games 8 >/dev/null || fail "check-pgn rejects the games"
log="$out/traffic.log"
# The labels of each game's engines from the runner's notes: "N: W (white) vs B (black)".
labels() { # NAME
  sed -n "s/^[0-9]* #runner: game \([0-9]*\): \(.*\) (white) vs \(.*\) (black).*/\1 \2 \3/p" "$log" |
    awk -v e="$1" '$2 == e { print $1 "w" } $3 == e { print $1 "b" }'
}
for e in korvelan braskovel fairymax; do
  n=0
  for l in $(labels "$e"); do grep -q -E "^[0-9]+ >$l: easy$" "$log" && n=$((n + 1)); done
  [ "$n" -eq 2 ] || fail "easy reached $e in $n of its 2 games"
done
for e in stockfish korvelan-uci; do
  for l in $(labels "$e"); do
    grep -q -E "^[0-9]+ >$l: setoption name UCI_Elo value 1350$" "$log" || [ "$e" != stockfish ] ||
      fail "UCI_Elo did not reach stockfish in $l"
    grep -q -E "^[0-9]+ >$l: go ponder" "$log" && fail "go ponder sent to $e in $l"
  done
done
# The scores of both protocols reach the PGN's comments.
node - "$out/games.pgn" <<'JS' || fail "scores missing from the PGN"
const { readPgn } = require('@korvelan/match/pgn');
const games = readPgn(require('fs').readFileSync(process.argv[2], 'latin1'));
const scored = (name) => games.some((g) => g.moves.some((m, i) => (i % 2 === 0) === (g.tags.White === name)
  && /^([+-]\d+\.\d\d|0\.00|-?#\d*)\/\d+ /.test(m.comments[0] || '')));
const missing = ['stockfish', 'korvelan', 'braskovel', 'korvelan-uci'].filter((n) => !scored(n));
if (missing.length) { console.error(`no scores of ${missing.join(', ')}`); process.exit(1); }
JS

if [ $fails -eq 0 ]; then echo "runner games against stockfish passed"; exit 0; fi
echo "$fails check(s) failed (games in $out)"
exit 1
