#!/usr/bin/env bash
# Short matches under the real xboard front end (headless): korvelan against
# braskovel (two games, one in each colour) and each against fairymax (one
# game, korvelan as Black and braskovel as White: tests/test_slow_games.sh
# plays them the other way round under the referee).  Fails on any game
# that xboard's PGN shows lost by an invalid move, on time (crash or hang),
# by a false claim or unfinished, or whose moves chess.js does not replay.
# Skipped (status 77) when a tool it needs is not installed.
#   bash tests/test_slow_xboard.sh BUILD_DIR SOURCE_DIR
# XBOARD_GAMES_TC (default 40: 40 s a game; the referee's games test 40/40
# with its period reset) and ADJUDICATE_MOVES (default 50) change
# the games; PGNs and xboard's debug logs go to BUILD_DIR/test-xboard.
set -uo pipefail
source "$(dirname "$0")/referee_games_env.sh" "$@"
for tool in xboard xvfb-run; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (source tools/deps.sh; install_deps)"
    exit 77
  fi
done
both_engines_answer

tc="${XBOARD_GAMES_TC:-40}"
export ADJUDICATE_MOVES="${ADJUDICATE_MOVES:-50}"
export BUILD_DIR="$build"
# xboard-match.sh ends xboard with a signal: the user's settings file must
# come out of every match as it went in.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
printf -- '-boardSize small\n-showCoords true\n' > "$home/.xboardrc"
cp "$home/.xboardrc" "$home/settings-before"
export HOME="$home"
status=0
for match in "korvelan braskovel 2" "fairymax korvelan 1" "braskovel fairymax 1"; do
  set -- $match
  echo "== $1 - $2 under xboard, $3 game(s) at $tc"
  MATCH_DIR="$build/test-xboard/$1-$2" bash "$src/tools/xboard-match.sh" "$1" "$2" "$3" "$tc" || status=1
  if ! cmp -s "$home/.xboardrc" "$home/settings-before"; then
    echo "FAILED: xboard rewrote the settings file ~/.xboardrc"
    status=1
  fi
done
[ $status -eq 0 ] && echo "all xboard games passed" || echo "some xboard games FAILED (see $build/test-xboard)"
exit $status
