#!/usr/bin/env bash
# Whole games at fast time controls, as many at once as the machine has
# cores (tools/cores.sh; never more, so that no engine waits for a core
# while its clock runs), because load is what makes an engine overrun its
# clock: each engine against fairymax and against the other engine at 15 s
# + 0.2 s a move, 1 minute a game and 20 moves in 10 s (repeating).  Every
# move is checked by the match runner (chess.js); any loss on time, illegal move,
# crash or hang fails the test (fairymax's own time losses are only
# results).  Prints, per engine, opponent and control, the games, the
# engine's time losses (a hang past the clock counts as one) and other
# failures, its moves, those that used more than 40% of the time left, and
# the worst single move (the largest share of the time left that one move
# used).  Skipped (status 77) when a tool it needs is missing.
#   bash tests/test_slow_clock_games.sh BUILD_DIR SOURCE_DIR
# CLOCK_GAMES (default 2: games per pairing and control, colours
# alternating, so each engine plays both colours in every pairing and
# control), CLOCK_GAMES_JOBS (default and most: the number of cores),
# CLOCK_GAMES_PLIES (adjudication, default 200) and CLOCK_GAMES_OUT (default
# BUILD_DIR/test-clock-games: the games' outputs, the summary) change the run.
set -uo pipefail
source "$(dirname "$0")/referee_games_env.sh" "$@"
games="${CLOCK_GAMES:-2}"
most=$(cores) || exit 1
jobs="${CLOCK_GAMES_JOBS:-$most}"
((jobs > most)) && jobs=$most
plies="${CLOCK_GAMES_PLIES:-200}"
out="${CLOCK_GAMES_OUT:-$build/test-clock-games}"

for e in korvelan braskovel; do
  [ -x "$build/$e" ] || { echo "FAILED: $build/$e is missing"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
# Runner options for the engine named $1.
engine_args() {
  if [ "$1" = fairymax ]; then echo "--engine cmd=fairymax name=fairymax"; else echo "--engine name=$1"; fi
}

# One game: its number, White, Black, the time control; its outputs go to
# a directory of that name, the runner's lines beside it.
play() {
  local n=$1 white=$2 black=$3 tc=$4 name
  name="$out/$(printf '%03d' "$n")-${tc//\//in}-$white-$black"
  # shellcheck disable=SC2046
  BUILD_DIR="$build" node "$ref/run.js" $(engine_args "$white") $(engine_args "$black") --tournament match --games 1 \
    --each "tc=$tc" --max-plies "$plies" --concurrency 1 --out "$name" > "$name.txt" 2>&1
}

echo "== $((games * 9)) games, $jobs at once, adjudicated after $plies plies"
n=0
for tc in 15+0.2 60 20/10; do
  for pair in "korvelan fairymax" "braskovel fairymax" "korvelan braskovel"; do
    set -- $pair
    for ((g = 0; g < games; g++)); do
      n=$((n + 1))
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      if ((g % 2 == 0)); then play "$n" "$1" "$2" "$tc" & else play "$n" "$2" "$1" "$tc" & fi
    done
  done
done
wait

# Per engine, opponent and control: games, time losses, other failures, and
# the move that used the largest share of its time left, from the traffic
# logs (the clock in the last "time" sent to the engine, the time from the
# move or "go" sent to its answer).
status=0
# fairymax's own time losses under this load are results, not failures.
for f in "$out"/*.txt; do
  if ! grep -q '^1 of 1 games played' "$f" ||
    grep '^game .*: FAILED$' "$f" | grep -qvE '\(fairymax (loses on time|hang)'; then
    status=1
    echo "FAILED: $(basename "$f" .txt)"
    grep -E '^game |working directories|stderr|Error' "$f" | sed 's/^/  /'
  fi
done
{
  printf '%-10s %-10s %-7s %5s %11s %8s %6s %5s  %s\n' engine opponent control games time-losses failures \
    moves ">40%" "worst move (used of left)"
  for pair in "korvelan fairymax" "korvelan braskovel" "braskovel fairymax" "braskovel korvelan"; do
    set -- $pair
    for tc in 15+0.2 60 20/10; do
      awk -v e="$1" -v o="$2" -v tc="$tc" -v pat="-${tc//\//in}-" '
        FNR == 1 {
          left = 0; label = ""
          n = split(FILENAME, p, "/")
          game = p[n] == "traffic.log" ? p[n - 1] : p[n]
          ours = index(game, pat) > 0 && index(game, "-" e) > 0 && index(game, "-" o) > 0
        }
        !ours { next }
        FILENAME ~ /\.txt$/ {
          if (/^game /) {
            games++
            if ($0 ~ ("\\(" e " (loses on time|hang)")) losses++
            else if (/FAILED$/ && index($0, "(" e " ") > 0) fails++
          }
          next
        }
        / #runner: game / {
          for (i = 2; i <= NF; i++) if ($(i - 1) == e && ($i == "(white)" || $i == "(black)")) label = "1" substr($i, 2, 1)
          next
        }
        { who = substr($2, 2); sub(/:$/, "", who); if (who != label) next }
        substr($2, 1, 1) == ">" && $3 == "time" { left = $4 * 10; next }
        substr($2, 1, 1) == ">" && ($3 == "usermove" || $3 == "go") { sent = $1; next }
        substr($2, 1, 1) == "<" && $3 == "move" && left > 0 {
          used = $1 - sent
          moves++
          if (used > 0.4 * left) long++
          if (used / left > worst) { worst = used / left; wu = used; wl = left }
        }
        END {
          w = wl ? sprintf("%.2f s of %.2f s (%.0f%%)", wu / 1000, wl / 1000, 100 * worst) : "-"
          printf "%-10s %-10s %-7s %5d %11d %8d %6d %5d  %s\n", e, o, tc, games, losses, fails, moves, long, w
        }' "$out"/*.txt "$out"/*/traffic.log
    done
  done
} | tee "$out/summary.txt"
[ $status -eq 0 ] && echo "all games passed" || echo "some games FAILED (PGNs and logs in $out)"
exit $status
