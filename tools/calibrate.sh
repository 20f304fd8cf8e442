#!/usr/bin/env bash
# Calibrates the adapter's strength levels (data/levels.json) on Stockfish
# 15.1's UCI_Elo scale: every level of korvelan-uci and braskovel-uci plays
# Debian's Stockfish at fixed UCI_LimitStrength/UCI_Elo values (1350, its
# lowest, and up) under the match runner, in opening pairs from
# data/openings.epd with colours swapped; a level below Stockfish's reach
# plays the two levels next above it instead (and Stockfish's lowest, when
# within 400 of it).  The games come in rounds:
# the first picks each level's opponents by its label, every later one by
# the fit of the rounds before (Stockfish 100 below and 100 above it).  At
# the end match/levels-fit.js fits one rating per level with a 95% interval
# (logistic, maximum likelihood), writes them into data/levels.json and
# prints the levels' table (docs/front-ends.md).  A level whose interval misses its label by
# more than 100 is relabelled with its fitted rating.
#
#   tools/calibrate.sh [--control TC] [--games N] [--rounds R]
#                      [--concurrency C] [--engines korvelan,braskovel]
#                      [--levels N,N] [--keep DIR] [--out DIR]
#                      [--no-write] [--fit-only]
#
#   --control TC     the time control of every game (default 60+0.6, the
#                    control Stockfish's UCI_Elo is calibrated at)
#   --games N        games per level and engine over all rounds (default 40)
#   --rounds R       rounds (default 2)
#   --concurrency C  games at once (default the cores less one)
#   --levels N,N     play these levels only (default all): after a change
#                    of their parameters, with --keep the others' games
#   --keep DIR       fit also the games of an earlier run in DIR (its
#                    --out), but for those of a level played now: they
#                    were of its parameters before
#   --out DIR        where the games go (default build/calibration/DATE);
#                    a second run on the same DIR plays only what is missing
#   --no-write       print the table, leave data/levels.json as it is
#   --fit-only       play nothing: fit the games already in --out DIR (a
#                    run stopped midway, or another table from the same games)
#
# The levels are those of the build (BUILD_DIR, default build/): rebuild
# after editing data/levels.json by hand.  Each opening pair is a runner
# of its own, C of them at once, so that no core waits for a slow game but
# at the very end.  Stockfish is /usr/games/stockfish or STOCKFISH.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/deps.sh"
source "$root/tools/cores.sh"
export BUILD_DIR="${BUILD_DIR:-$root/build}"

control=60+0.6 games=40 rounds=2 concurrency=$(($(cores) - 1)) engines=korvelan,braskovel
out="" write=1 play=1 only="" keep=""
usage() { sed -n '2,/^set -e/{/^set -e/d;p}' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --control) control=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --concurrency) concurrency=$2; shift 2 ;;
    --engines) engines=$2; shift 2 ;;
    --levels) only=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-write) write=0; shift ;;
    --fit-only) play=0; shift ;;
    -h|--help) usage ;;
    *) echo "calibrate.sh: unknown argument $1" >&2; usage ;;
  esac
done
for v in "$games" "$rounds" "$concurrency"; do
  [[ $v =~ ^[1-9][0-9]*$ ]] || { echo "calibrate.sh: --games, --rounds and --concurrency take whole numbers above 0" >&2; exit 2; }
done
((concurrency < 1)) && concurrency=1
[[ -z $only || $only =~ ^[1-9][0-9]*(,[1-9][0-9]*)*$ ]] || { echo "calibrate.sh: --levels takes level numbers, as 1,2" >&2; exit 2; }
[[ -z $keep || -d $keep ]] || { echo "calibrate.sh: no earlier run in $keep" >&2; exit 2; }
# Opening pairs a level plays in each round.
pairs=$(((games + 2 * rounds - 1) / (2 * rounds)))
stockfish=${STOCKFISH:-/usr/games/stockfish}
[ -x "$stockfish" ] || { echo "calibrate.sh: no Stockfish at $stockfish (apt-get install stockfish)" >&2; exit 2; }
out=${out:-$BUILD_DIR/calibration/$(date +%Y%m%d-%H%M%S)}
install_node_deps
for e in ${engines//,/ }; do
  [ -x "$BUILD_DIR/$e-uci" ] || bash "$root/tools/build-engines.sh" "$e"
  [ -x "$BUILD_DIR/$e-uci" ] || { echo "calibrate.sh: no $BUILD_DIR/$e-uci" >&2; exit 2; }
done
mkdir -p "$out"
levels="$root/data/levels.json"
fit="$root/match/levels-fit.js"

# Appends to the array words the runner's --engine words of a player of
# the plan: stockfish-E@E or ENGINE-LN@UCI_ELO (the level's label, which
# picks the level).  Stockfish keeps 100 ms of its clock for the pipes, so
# that a loaded machine does not flag it at short controls.
engine_words() { # PLAYER@ELO SEED
  local name=${1%@*} elo=${1#*@}
  case "$name" in
    stockfish-*) words+=(--engine "cmd=$stockfish" "name=$name" proto=uci option.UCI_LimitStrength=true
                         "option.UCI_Elo=$elo" "option.Move Overhead=100") ;;
    *) words+=(--engine "cmd=$BUILD_DIR/${name%-L*}-uci" "name=$name" proto=uci option.UCI_LimitStrength=true
               "option.UCI_Elo=$elo" "option.Seed=$2") ;;
  esac
}

# One opening pair: JOB OPENING PLAYER PLAYER, into DIR/JOB; skipped when
# both games are there from an earlier run.  The seed of the levels' own
# moves and of the runner is the pair's number.
play_pair() { # DIR JOB OPENING PLAYER PLAYER
  local dir=$1/$2 round=${2%%-*} seed words=()
  seed=$((${round#r} * 10000 + 10#${2##*-}))
  [ -f "$dir/games.jsonl" ] && [ "$(wc -l <"$dir/games.jsonl")" -ge 2 ] && return 0
  rm -rf "$dir"
  engine_words "$4" "$seed"
  engine_words "$5" "$seed"
  node "$root/match/run.js" "${words[@]}" --each tc="$control" --games 2 --concurrency 1 --seed "$seed" \
    --openings file="$root/data/openings.epd" order=sequential start="$3" \
    --out "$dir" --quiet >"$1/$2.log" 2>&1 || [ $? -eq 1 ]  # 1: a game failed, its result counts
}
export -f play_pair engine_words
export root stockfish control

# The earlier run's pairs that --keep takes: those whose two players are
# both of levels not played now (Stockfish is never played again).
replayed() { # PLAYER@ELO
  [[ -n $only && ${1%@*} =~ -L([0-9]+)$ ]] && [[ ,$only, == *,${BASH_REMATCH[1]},* ]]
}
kept=()
if [ -n "$keep" ]; then
  for p in "$keep"/round-*/plan.txt; do
    while read -r job _ a b; do
      replayed "$a" || replayed "$b" || [ ! -f "${p%/*}/$job/games.jsonl" ] || kept+=("${p%/*}/$job/")
    done <"$p"
  done
  echo "kept ${#kept[@]} opening pairs of $keep"
fi
levels_args=()
[ -n "$only" ] && levels_args=(--levels "$only")

started=$(date +%s)
for ((r = 1; play && r <= rounds; r++)); do
  mkdir -p "$out/round-$r"
  before=("${kept[@]}")
  for ((b = 1; b < r; b++)); do before+=("$out/round-$b"/r*-*/); done
  node "$fit" plan "$levels" "$r" "$pairs" "$engines" "${levels_args[@]}" "${before[@]}" >"$out/round-$r/plan.txt"
  echo "round $r of $rounds: $(wc -l <"$out/round-$r/plan.txt") opening pairs at $control, $concurrency at once"
  # xargs runs the pairs; one that fails to start is named in its log.
  xargs -P "$concurrency" -L 1 bash -c 'play_pair "$0" "$@" || echo "pair $1 failed: see $0/$1.log" >&2' "$out/round-$r" \
    <"$out/round-$r/plan.txt"
done
((play)) && echo "played in $(( ($(date +%s) - started) / 60 )) min"
args=()
[ "$write" = 1 ] && args+=(--write)
# shellcheck disable=SC2046 # the rounds' directories
node "$fit" fit "$levels" "$control" "$engines" "${args[@]}" "${kept[@]}" $(ls -d "$out"/round-*/r*-*/) | tee "$out/table.md"
[ "$write" = 1 ] && echo "data/levels.json updated; rebuild (cmake --build) to play the new labels"
exit 0
