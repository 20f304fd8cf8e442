#!/usr/bin/env bash
# Whole games of the protocol adapter under real clients, every move
# replayed by chess.js (tools/xboard-match.sh checks the PGN):
#  - xboard (headless) drives korvelan-xb against braskovel-xb in protocol 2,
#    each game from a set-up position with Black to move (setboard, so each
#    engine plays one game mirrored); xboard must get done=1 at once, not
#    after its 10 s feature wait;
#  - xboard drives Debian's polyglot, which drives korvelan-uci against
#    braskovel-uci in UCI, from the initial position; korvelan's moves out
#    of the book must carry its score and depth in xboard's PGN, not the
#    "+0.00" that a UCI line without a score or a path becomes.
# Skipped (77) when a tool it needs is not installed.
#   bash tests/test_slow_adapter_games.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh"
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
for tool in xboard xvfb-run polyglot; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (source tools/deps.sh; install_deps)"; exit 77; }
done
export ADJUDICATE_MOVES="${ADJUDICATE_MOVES:-20}" BUILD_DIR="$build"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
out="$build/test-adapter-games"
rm -rf "$out"
status=0

echo "== korvelan-xb - braskovel-xb under xboard, from a position with Black to move"
START_FEN="rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2" MATCH_DIR="$out/xb" \
  bash "$src/tools/xboard-match.sh" korvelan-xb braskovel-xb 2 40/15 || status=1
# Milliseconds from xboard's "xboard" to the engine's done=1, per engine.
waits=$(awk '{ who = $2; gsub(/[<>:]/, "", who) }
             $2 ~ /^>/ && / xboard$/ { sent[who] = $1 }
             $2 ~ /^</ && /feature .*done=1/ { print who, $1 - sent[who] }' "$out/xb/xboard-debug.txt")
echo "handshake (ms): $waits"
[ "$(wc -l <<<"$waits")" -ge 2 ] || { echo "FAILED: no done=1 seen from both engines"; status=1; }
while read -r who ms; do
  [ -n "$who" ] && [ "$ms" -ge 1000 ] && { echo "FAILED: $who took $ms ms to done=1"; status=1; }
done <<<"$waits"

echo "== korvelan-uci - braskovel-uci under xboard through polyglot"
MATCH_DIR="$out/uci" bash "$src/tools/xboard-match.sh" korvelan-uci braskovel-uci 2 40/15 || status=1
grep -q 'polyglot' "$out/uci/xboard-debug.txt" || { echo "FAILED: xboard did not run polyglot"; status=1; }
# korvelan's moves after its first scored one (the book's come before),
# but for a single legal move, which is played unsearched: every one
# scored, and not all of them +0.00.
node -e '
const fs = require("fs");
const { Chess } = require(process.argv[2] + "/node_modules/chess.js");
const { readPgn, parseMoveComment } = require(process.argv[2] + "/match/pgn.js");
let failed = false;
readPgn(fs.readFileSync(process.argv[1], "utf8")).forEach((game, n) => {
  const side = game.tags.White === "korvelan" ? 0 : 1;
  const board = new Chess();
  const scores = [];
  game.moves.forEach((m, i) => {
    const forced = board.moves().length === 1;
    board.move(m.san, { strict: false });
    if (i % 2 === side && !forced) scores.push(m.comments.map(parseMoveComment).find((c) => c && c.depth !== null));
  });
  const out = scores.slice(scores.findIndex((s) => s));
  const scored = out.filter((s) => s);
  const nonzero = scored.filter((s) => s.mate !== null || s.score !== 0);
  console.log(`game ${n + 1}: korvelan ${scored.length} of ${out.length} moves scored, ${nonzero.length} not +0.00`);
  if (scored.length < 5 || scored.length < out.length || nonzero.length === 0) failed = true;
});
process.exit(failed ? 1 : 0);
' "$out/uci/match.pgn" "$src" || { echo "FAILED: korvelan-uci's scores are missing from xboard's PGN"; status=1; }

[ $status -eq 0 ] && echo "adapter games passed" || echo "adapter games FAILED (see $out)"
exit $status
