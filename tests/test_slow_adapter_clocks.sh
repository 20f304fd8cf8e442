#!/usr/bin/env bash
# The adapter's clocks in whole games: braskovel-uci against korvelan-uci
# under the match runner (controls below), from openings of
# data/openings.epd, at most 80 moves a game.  Every
# move is checked by the runner (chess.js); any failure, loss on time or
# hang fails the test.  Then tests/check_clock_bound.js follows each side's
# clock through the PGN's move times: no move may take more than a tenth
# of the clock left at its start plus the increment, and in a game of 40
# moves or more each side uses at least half of the time it was given.
# The games run at once, at most one a core (tools/cores.sh).
#   bash tests/test_slow_adapter_clocks.sh BUILD_DIR SOURCE_DIR
# CLOCK_BOUND_OUT (default BUILD_DIR/test-adapter-clocks) keeps the games.
set -uo pipefail
source "$(dirname "$0")/node_env.sh"
source "$src/tools/cores.sh"
for e in korvelan-uci braskovel-uci; do
  [ -x "$build/$e" ] || { echo "FAILED: $build/$e is missing"; exit 1; }
done
out="${CLOCK_BOUND_OUT:-$build/test-adapter-clocks}"
rm -rf "$out"
mkdir -p "$out"
most=$(cores) || exit 1

# One game: its name, White, Black, the time control, the opening's number.
play() {
  local name=$1 white=$2 black=$3 tc=$4 opening=$5
  BUILD_DIR="$build" node "$src/match/run.js" \
    --engine "cmd=$build/$white" "name=$white" proto=uci --engine "cmd=$build/$black" "name=$black" proto=uci \
    --tournament match --games 1 --each "tc=$tc" --max-plies 160 --concurrency 1 \
    --openings "file=$src/data/openings.epd" format=epd order=sequential "start=$opening" \
    --out "$out/$name" >"$out/$name.txt" 2>&1
}

# Each game holds both engines to the bound.  By default one game at 1+1
# and one at 2+4 (the increment a thirtieth of the base, as at 5+10), so
# that the test fits a two-core CI run; CLOCK_GAMES=full plays 5+10 and 1+1
# twice each, the colours swapped (about half an hour on two cores).
if [ "${CLOCK_GAMES:-}" = full ]; then
  games=("300+10 braskovel-uci korvelan-uci" "300+10 korvelan-uci braskovel-uci"
         "60+1 braskovel-uci korvelan-uci" "60+1 korvelan-uci braskovel-uci")
else
  games=("120+4 braskovel-uci korvelan-uci" "60+1 korvelan-uci braskovel-uci")
fi
n=0
for game in "${games[@]}"; do
  set -- $game
  n=$((n + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$most" ]; do wait -n; done
  play "$n-${1/+/-}-$2" "$2" "$3" "$1" $((n * 37)) &
done
wait

status=0
for f in "$out"/*.txt; do
  if ! grep -q '^1 of 1 games played; 0 failed, 0 lost on time' "$f"; then
    status=1
    echo "FAILED: $(basename "$f" .txt)"
    grep -E '^game |Error' "$f" | sed 's/^/  /'
  fi
done
node "$src/tests/check_clock_bound.js" --least 0.5 --long 40 "$out"/*/games.pgn | tee "$out/bounds.txt" || status=1
[ $status -eq 0 ] && echo "all games within the bound" || echo "FAILED (games and logs in $out)"
exit $status
