#!/usr/bin/env bash
# Plays a match under the real xboard front end, headless, then checks the
# PGN it wrote: every move replayed by chess.js, and no game lost by an
# invalid move, on time (what a crashed or hung engine comes to), by a false
# claim or a disconnect, and no game unfinished.
#
#   tools/xboard-match.sh ENGINE1 ENGINE2 [games] [time control]
#
# Engines as for tools/match.sh: korvelan or braskovel (from the build
# directory, each run in a directory holding data/plansza1.txt and
# data/k2.txt), fairymax, phalanx, or another command line; also the
# adapter's forms korvelan-xb, braskovel-xb and, through polyglot,
# korvelan-uci and braskovel-uci.  Games default
# to 2, the time control to 40/60 (40 moves in 60 s; 60+1 is 60 s and 1 s a
# move).  xboard adjudicates a draw after ADJUDICATE_MOVES moves (default
# 150); every game starts from START_FEN when it is set.  The PGN, xboard's
# debug log (all engine traffic) and the engines' directories go to
# MATCH_DIR (default BUILD_DIR/matches/xboard-DATE-...).
# xboard does not exit by itself after a match when run with -noGUI: the
# script watches the PGN and xboard's output and ends it when the match is
# over, or when the match takes longer than any game of it can (a front end
# that hangs).  Then writes the match's report.html beside the PGN and prints
# its path last.  Exit status 0 only if every game passed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/deps.sh"

if [ $# -lt 2 ]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
e1=$1 e2=$2 games=${3:-2} tc=${4:-40/60}
build="${BUILD_DIR:-$root/build}"
install_node_deps
for tool in xboard xvfb-run; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: source tools/deps.sh; install_deps" >&2; exit 2; }
done

out="${MATCH_DIR:-$build/matches/xboard-$(date +%Y%m%d-%H%M%S)-${e1##*/}-${e2##*/}}"
out="${out// /_}"
mkdir -p "$out/first" "$out/second"
pgn="$out/match.pgn"
rm -f "$pgn"

# Time control as xboard's -mps/-tc/-inc; $total is the most seconds one side
# can have in a game of ADJUDICATE_MOVES moves, for the watchdog.  An -inc of
# 0 or more makes xboard play base plus increment and ignore -mps, so moves
# per session go with xboard's "no increment", -1.
adjudicate=${ADJUDICATE_MOVES:-150}
if [[ "$tc" =~ ^([0-9]+)/([0-9]+)$ ]]; then
  mps=${BASH_REMATCH[1]} base=${BASH_REMATCH[2]} inc=-1
  total=$(( base * ((adjudicate + mps - 1) / mps) ))
elif [[ "$tc" =~ ^([0-9]+)(\+([0-9.]+))?$ ]]; then
  mps=0 base=${BASH_REMATCH[1]} inc=${BASH_REMATCH[3]:-0}
  total=$(( base + ${inc%.*} * adjudicate + adjudicate ))
else
  echo "bad time control $tc (use MOVES/SECONDS or SECONDS+INCREMENT)" >&2
  exit 2
fi
tcarg="$(( base / 60 )):$(printf %02d $(( base % 60 )))"

xbargs=()
# Adds xboard's options for engine $1 (first or second) named $2.
engine_args() {
  local side=$1 name=$2 cmd target dir="$out/$1" flag=${1:0:1}
  case "$name" in
    korvelan|braskovel|korvelan-xb|braskovel-xb|korvelan-uci|braskovel-uci)
      # The four adapter forms are links to one program, the target adapter.
      target=$name
      [[ "$name" == *-* ]] && target=adapter
      [ -x "$build/$name" ] || BUILD_DIR="$build" bash "$root/tools/build-engines.sh" "$target"
      cmd="$build/$name"
      # The UCI forms run under xboard through Debian's polyglot.
      [[ "$name" == *-uci ]] && xbargs+=("-${flag}UCI")
      for f in "$root/data/plansza1.txt" "$root/data/k2.txt"; do
        [ -f "$f" ] && cp "$f" "$dir/"
      done
      ;;
    phalanx) cmd="phalanx -l-" ;;
    # Debian's fairymax sometimes crashes on a command it does not know, such
    # as "computer": send it none.
    fairymax) cmd="fairymax"; xbargs+=("-${side}ComputerString" "") ;;
    *) cmd="$name" ;;
  esac
  xbargs+=("-${flag}cp" "$cmd" "-${flag}d" "$dir")
}
engine_args first "$e1"
engine_args second "$e2"
# START_FEN: every game starts from this position, sent to the engines with
# setboard.
if [ -n "${START_FEN:-}" ]; then
  echo "$START_FEN" >"$out/start.fen"
  xbargs+=(-loadPositionFile "$out/start.fen")
fi

echo "xboard match: $e1 - $e2, $games games at $tc; PGN $pgn"
# xboard is ended by a signal below; it must not write its settings over the
# user's ~/.xboardrc then.
setsid xvfb-run -a xboard -noGUI "${xbargs[@]}" -mg "$games" -mps "$mps" -tc "$tcarg" -inc "$inc" \
  -autoCallFlag true -adjudicateDrawMoves "$adjudicate" -sgf "$pgn" -saveSettingsOnExit false \
  -debug -nameOfDebugFile "$out/xboard-debug.txt" -soundProgram /bin/true \
  >"$out/xboard-output.txt" 2>&1 &
xpid=$!
stop_xboard() { kill -- -"$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; }
trap stop_xboard EXIT

# Each game: both engines' clocks, xboard's feature waits (10 s an engine
# without done=1, twice at the first game) and a margin.
limit=$(( games * (2 * total + 40) + 30 ))
start=$SECONDS
finished=0 seen=0
while [ $(( SECONDS - start )) -lt "$limit" ]; do
  sleep 1
  if grep -q 'final score' "$out/xboard-output.txt" 2>/dev/null; then finished=1; break; fi
  n=$(grep -c '^\[Result "' "$pgn" 2>/dev/null || true)
  if [ "${n:-0}" -ne "$seen" ]; then
    seen=$n
    grep -v '^$' "$pgn" | tail -n 1 | sed "s/^/game $seen: /"
  fi
  if [ "${n:-0}" -ge "$games" ]; then finished=1; break; fi
  if ! kill -0 "$xpid" 2>/dev/null; then break; fi
done
sleep 1
stop_xboard
trap - EXIT

grep -h 'final score' "$out/xboard-output.txt" || true
status=0
node "$root/match/check-pgn.js" "$pgn" --games "$games" || status=1
if [ "$finished" -ne 1 ]; then
  echo "xboard did not finish the match within $limit s (hang or crash); debug log: $out/xboard-debug.txt"
  status=1
fi
echo "PGN: $pgn  debug log: $out/xboard-debug.txt"
node "$root/report/report.js" "$pgn" "$out" || status=1
exit $status
