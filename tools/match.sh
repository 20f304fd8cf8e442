#!/usr/bin/env bash
# Plays a match between two engines under the referee, printing every move as
# it is played and the result of each game.
#
#   tools/match.sh ENGINE1 ENGINE2 [games] [time control]
#
# An engine is korvelan or braskovel (the program in the build directory,
# started with data/plansza1.txt and data/k2.txt in its working directory)
# or a Debian engine: fairymax, phalanx, or any other command line.
# Games default to 2 (colours alternate), the time control to 40/60 (40 moves
# in 60 seconds); 60+1 means 60 seconds and 1 second a move.
# BUILD_DIR (default build) names the build directory, MATCH_DIR (default
# BUILD_DIR/matches/DATE-ENGINE1-ENGINE2) the folder for the match's PGN,
# traffic log and report.html, whose path is printed last; further referee
# options may be given in REFEREE_OPTS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/deps.sh"

if [ $# -lt 2 ]; then
  sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
e1=$1 e2=$2 games=${3:-2} tc=${4:-40/60}
build="${BUILD_DIR:-$root/build}"
install_node_deps

args=()
# Adds the referee options for engine number $1 named $2.
engine_args() {
  local n=$1 name=$2 cmd files=
  case "$name" in
    korvelan|braskovel)
      [ -x "$build/$name" ] || BUILD_DIR="$build" bash "$root/tools/build-engines.sh" "$name"
      cmd="$build/$name"
      for f in "$root/data/plansza1.txt" "$root/data/k2.txt"; do
        [ -f "$f" ] && files="${files:+$files,}$f"
      done
      args+=("--name$n" "$name")
      [ -n "$files" ] && args+=("--files$n" "$files")
      ;;
    phalanx) cmd="phalanx -l-"; args+=("--loose$n") ;;
    fairymax) cmd="fairymax"; args+=("--loose$n" "--no-computer") ;;
    *) cmd="$name"; args+=("--loose$n") ;;
  esac
  if [ "$n" = 1 ]; then args+=(--first "$cmd"); else args+=(--second "$cmd"); fi
}
engine_args 1 "$e1"
engine_args 2 "$e2"

out="${MATCH_DIR:-$build/matches/$(date +%Y%m%d-%H%M%S)-${e1##*/}-${e2##*/}}"
out="${out// /_}"
mkdir -p "$out"
# shellcheck disable=SC2086
exec node "$root/match/match.js" "${args[@]}" --games "$games" --tc "$tc" \
  --pgn "$out/match.pgn" --report "$out/report.html" --follow ${REFEREE_OPTS:-}
