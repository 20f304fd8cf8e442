#!/usr/bin/env bash
# Whole games under the match runner, every move checked by chess.js: each engine
# against fairymax, against the other engine and against itself.  Fails on
# any illegal move, crash, protocol error, hang or loss on time, and when an
# engine's peak resident memory over a game passes its limit (korvelan 16 MiB,
# braskovel 220 MiB).  Skipped (status 77) when a tool it needs is not installed.
#   bash tests/test_slow_games.sh BUILD_DIR SOURCE_DIR
# SLOW_GAMES_TC (default 40/40) and SLOW_GAMES_PLIES (adjudication, default
# 100) change the games; their outputs go to BUILD_DIR/test-games.  Long
# games are adjudicated early to keep the run short; the fast-clock games
# of test_slow_clock_games.sh play on longer.
set -uo pipefail
source "$(dirname "$0")/referee_games_env.sh" "$@"
tc="${SLOW_GAMES_TC:-40/40}"
plies="${SLOW_GAMES_PLIES:-100}"
out="$build/test-games"
mkdir -p "$out"

both_engines_answer

limit_kib() { case "$1" in korvelan) echo $((16 * 1024)) ;; braskovel) echo $((220 * 1024)) ;; esac; }
status=0
# Plays GAMES games between two engines (korvelan, braskovel or fairymax).
pairing() {
  local a=$1 b=$2 games=$3 args=() n e name log
  for n in 1 2; do
    if [ $n = 1 ]; then e=$a; else e=$b; fi
    name=$e
    [ "$a" = "$b" ] && name="$e-$n"
    if [ "$e" = fairymax ]; then args+=(--engine cmd=fairymax "name=$name")
    else args+=(--engine "cmd=$build/$e" "name=$name"); fi
  done
  log="$out/$a-$b"
  echo "== $a - $b, $games games at $tc"
  BUILD_DIR="$build" node "$ref/run.js" "${args[@]}" --tournament match --games "$games" --each "tc=$tc" \
    --max-plies "$plies" --concurrency 1 --out "$log" | tee "$log.txt"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # Peak memory over the games against the engine's limit.
  while read -r name kib; do
    e=${name%-[12]}
    lim=$(limit_kib "$e")
    [ -n "$lim" ] || continue
    if [ "$kib" -gt "$lim" ]; then
      echo "FAIL: peak RSS of $name is $kib KiB, over its limit of $lim KiB"
      status=1
    fi
  done < <(sed -n 's/^peak RSS of \(.*\): \([0-9]*\) KiB$/\1 \2/p' "$log.txt")
}
# One game against fairymax each, korvelan as White and braskovel as Black
# (tests/test_slow_xboard.sh plays them the other way round, and the clock
# games both ways at three other controls); two between the engines, one
# in each colour.
pairing korvelan fairymax 1
pairing fairymax braskovel 1
pairing korvelan braskovel 2
pairing korvelan korvelan 1
pairing braskovel braskovel 1
[ $status -eq 0 ] && echo "all games passed" || echo "some games FAILED (PGNs and logs in $out)"
exit $status
