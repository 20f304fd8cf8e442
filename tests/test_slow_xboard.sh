#!/usr/bin/env bash
# Short matches under the real xboard front end (headless): korvelan against
# braskovel and each against fairymax.  Fails on any game that xboard's PGN
# shows lost by an invalid move, on time (crash or hang), by a false claim or
# unfinished, or whose moves chess.js does not replay.  Skipped (status 77)
# when a tool it needs is not installed.
#   bash tests/test_slow_xboard.sh BUILD_DIR SOURCE_DIR
# XBOARD_GAMES_TC (default 40: 40 s a game; the referee's games test 40/40
# with its period reset) and ADJUDICATE_MOVES (default 50) change
# the games; PGNs and xboard's debug logs go to BUILD_DIR/test-xboard.
set -uo pipefail
build="$(cd "${1:-build}" && pwd)"
src="$(cd "${2:-$(dirname "$0")/..}" && pwd)"
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
for tool in node xboard xvfb-run fairymax; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (source tools/deps.sh; install_deps)"
    exit 77
  fi
done
if [ ! -f "$src/node_modules/.package-lock.json" ]; then
  echo "SKIPPED: the workspace's npm packages are missing (source tools/deps.sh; install_deps)"
  exit 77
fi
for e in korvelan braskovel; do
  dir=$(mktemp -d)
  cp "$src/data/plansza1.txt" "$dir/"
  answer=$(cd "$dir" && { printf 'xboard\nprotover 2\nnew\nusermove e2e4\n'; sleep 10; printf 'quit\n'; } |
    timeout 15 "$build/$e" 2>/dev/null | grep -m1 '^move ')
  rm -rf "$dir"
  if [ -z "$answer" ]; then
    echo "FAILED: $e did not answer the first move of a game"
    exit 1
  fi
done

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
for pair in "korvelan braskovel" "korvelan fairymax" "braskovel fairymax"; do
  set -- $pair
  echo "== $1 - $2 under xboard, 2 games at $tc"
  MATCH_DIR="$build/test-xboard/$1-$2" bash "$src/tools/xboard-match.sh" "$1" "$2" 2 "$tc" || status=1
  if ! cmp -s "$home/.xboardrc" "$home/settings-before"; then
    echo "FAILED: xboard rewrote the settings file ~/.xboardrc"
    status=1
  fi
done
[ $status -eq 0 ] && echo "all xboard games passed" || echo "some xboard games FAILED (see $build/test-xboard)"
exit $status
