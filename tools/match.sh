#!/usr/bin/env bash
# The match runner: plays games between engines, several at once, and
# writes the PGN, summary.json, the traffic log and report.html.
#
#   tools/match.sh [options]                        (tools/match.sh --help)
#   tools/match.sh ENGINE1 ENGINE2 [games] [time control] [options]
#   tools/match.sh merge DIR... --out DIR [--partial]  (joins shards' outputs)
#
# An engine of the short form is korvelan or braskovel (the program in the
# build directory, started with data/plansza1.txt and data/k2.txt in its
# working directory) or a Debian engine: fairymax, phalanx, or any other
# command line.  Games default to 2 (colours alternate), the time control to
# 40/60 (40 moves in 60 seconds); 60+1 means 60 seconds and 1 second a move.
# BUILD_DIR (default build) names the build directory; our engines are
# built there when missing.  Without --out or --resume the output goes to
# MATCH_DIR (default BUILD_DIR/matches/DATE-ENGINE1-ENGINE2); the report's
# path is printed last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/deps.sh"

if [ $# -lt 1 ]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
export BUILD_DIR="${BUILD_DIR:-$root/build}"
install_node_deps

# Our engines named anywhere on the command line are built first.
need=()
for a in "$@"; do
  case "$a" in
    korvelan|name=korvelan) need+=(korvelan) ;;
    braskovel|name=braskovel) need+=(braskovel) ;;
  esac
done
for e in "${need[@]}"; do
  [ -x "$BUILD_DIR/$e" ] || bash "$root/tools/build-engines.sh" "$e"
done

extra=()
case " $* " in
  *" --out "*|*" --out="*|*" --resume "*|*" --resume="*|*" --help "*|*" -h "*) ;;
  *)
    if [ "$1" != merge ]; then
      names=$( [ "${1#-}" = "$1" ] && echo "-${1##*/}-${2##*/}" || echo "")
      out="${MATCH_DIR:-$BUILD_DIR/matches/$(date +%Y%m%d-%H%M%S)$names}"
      extra=(--out "${out// /_}")
    fi
    ;;
esac
exec node "$root/match/run.js" "$@" "${extra[@]}"
