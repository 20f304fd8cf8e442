#!/usr/bin/env bash
# The adapter under real front ends, headless on Xvfb: GNOME Chess and
# PyChess play with korvelan and braskovel through the -xb forms and the
# -uci forms.  Each program plays games to their end (mate after a given
# opening), a game against the "user" (mouse clicks or the program's own
# move calls) with a take-back, and a new game; GNOME Chess also plays
# korvelan-xb and braskovel-uci each a whole game to its end against the
# user's clicked moves, with a take-back.  Every adapter session is
# logged (--log) and replayed by tests/check_adapter_log.js: each engine move
# must be legal in the front end's game.  Screenshots and logs go to
# BUILD_DIR/test-front-ends.  A program that is not installed is skipped;
# with neither, or without Xvfb, xdotool or ImageMagick, the test is
# skipped (77).  It runs only with FRONT_END_TESTS=1 (the programs are large
# installs for CI).  FRONT_ENDS=pychess (or gnome_chess) runs one program.
#   FRONT_END_TESTS=1 bash tests/test_slow_front_ends.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh"
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
if [ "${FRONT_END_TESTS:-0}" != 1 ]; then
  echo "SKIPPED: set FRONT_END_TESTS=1 to run the front-end games (apt-get install gnome-chess pychess xdotool imagemagick)"
  exit 77
fi
for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install xvfb xdotool imagemagick)"
    exit 77
  fi
done
# FRONT_ENDS (default "gnome_chess pychess") picks the programs.
programs=()
for program in ${FRONT_ENDS:-gnome_chess pychess}; do
  case $program in
    gnome_chess) command -v gnome-chess >/dev/null && programs+=(gnome_chess) ;;
    pychess) [ -x /usr/bin/python3 ] && command -v pychess >/dev/null && programs+=(pychess) ;;
  esac
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "SKIPPED: neither gnome-chess nor pychess is installed"
  exit 77
fi

out="$build/test-front-ends"
rm -rf "$out"
mkdir -p "$out/bin" "$out/runs" "$out/home"
status=0
fail() {
  echo "FAILED: $*"
  status=1
}

# Each adapter form gets a start script that runs it in a fresh directory
# with the data files and its own log, one directory per start, named by
# the time of the start.
for engine in korvelan braskovel; do
  for form in xb uci; do
    cat >"$out/bin/$engine-$form" <<EOF
#!/bin/sh
dir="$out/runs/$engine-$form.\$(date +%s%N)"
mkdir "\$dir" || exit 1
cp "$src/data/plansza1.txt" "$src/data/k2.txt" "\$dir/"
cd "\$dir" && exec "$build/$engine-$form" --log "\$dir/adapter.log"
EOF
    chmod +x "$out/bin/$engine-$form"
  done
done

# A private X display and home: no settings of the user's are read or written.
exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_DATA_HOME="$out/home/.local/share"
export XDG_CACHE_HOME="$out/home/.cache" GSETTINGS_BACKEND=keyfile
# No session bus, portal or accessibility services behind the programs.
export DBUS_SESSION_BUS_ADDRESS=disabled: GTK_USE_PORTAL=0 GTK_A11Y=none NO_AT_BRIDGE=1
gui=
cleanup() {
  [ -n "$gui" ] && kill -- -"$gui" 2>/dev/null
  kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' TERM INT

# Polls until the command succeeds; false after TIMEOUT seconds.
wait_for() {
  local timeout=$1
  shift
  local end=$((SECONDS + timeout))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}
wait_for 10 test -s "$out/display" || { echo "FAILED: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$out/display")"

title_is() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# A screenshot once the last move's animation is over.
shot() {
  sleep 0.5
  import -window root "$out/$1.png"
}
gui_running() { kill -0 "$gui" 2>/dev/null; }
# The log of the newest start of an adapter form, such as korvelan-xb.
newest_log() { ls -d "$out/runs/$1".* 2>/dev/null | sort | tail -1 | sed 's|$|/adapter.log|'; }
# How many moves the engine of that log has sent to the front end.
engine_moves() { grep -cE '>gui +(move|bestmove) ' "$(newest_log "$1")" 2>/dev/null; }
moves_reach() { local n; n=$(engine_moves "$1"); [ "${n:-0}" -ge "$2" ]; }
log_has() { grep -qE "$2" "$(newest_log "$1")" 2>/dev/null; }

# Ends the running program: its quit key, then its process group.
stop_gui() {
  [ -z "$gui" ] && return
  xdotool key ctrl+q 2>/dev/null
  wait_for 10 bash -c "! kill -0 $gui 2>/dev/null" || kill -- -"$gui" 2>/dev/null
  wait "$gui" 2>/dev/null
  gui=
}

# The board's frame in a screenshot of the window (GNOME Chess draws a
# border of half a square around the squares): sets board_x, board_y and
# square, the top-left corner of the frame and a square's size.
find_board() {
  local w x y
  read -r w x y < <(convert "$out/$1.png" -fill white +opaque "$2" -trim -format '%w %X %Y\n' info: | tr -d +)
  square=$((w / 9))
  board_x=$x
  board_y=$y
  [ "$square" -gt 10 ]
}
# A screenshot NAME.png in which the board is found.
board_shown() { shot "$1" && find_board "$1" '#2E3436' 2>/dev/null; }
# Clicks a square (such as e2) of a board shown with White at the bottom.
click_square() {
  local file=$(($(printf %d "'${1:0:1}") - 97)) rank=$((${1:1:1} - 1))
  xdotool mousemove $((board_x + square * (file + 1))) $((board_y + square * (8 - rank))) click 1
}
# Answers GNOME Chess's question whether to save the game, until its New
# Game dialog shows.
abandon_game() {
  title_is "^New Game$" && return
  xdotool key alt+a
  false
}
user_move() {
  click_square "${1:0:2}"
  sleep 0.3
  click_square "${1:2:2}"
}

# Two openings that leave a mate in two: Legal's mate for White, and the
# same with colours swapped for Black (after a waiting move a3).
WHITE_MATES="1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1"
BLACK_MATES="1. a3 e5 2. e4 Nf6 3. d3 Bc5 4. Bg5 Nc6 5. g3 Nxe4 6. Bxd8"

# ------------------------------------------------------------ GNOME Chess
gnome_chess_start() {
  # It reopens the game it saved when it last quit; each run starts afresh.
  rm -f "$XDG_DATA_HOME/gnome-chess/autosave.pgn"
  setsid gnome-chess "$@" >>"$out/gnome-chess.out" 2>&1 &
  gui=$!
}

# GNOME Chess plays one engine against the user.  A PGN with its player tag
# hands the engine a mate in two: the engine checks, the user plays the one
# king move there is (a click on each square), the engine mates.
gnome_chess_mate() {
  local engine=$1 side=$2 moves=$3 user=$4 king_move=$5 name=$6
  cat >"$out/$name.pgn" <<EOF
[Event "adapter test"]
[Result "*"]
[X-GNOME-${side}AI "$engine"]
[X-GNOME-${side}Level "easy"]

$moves *
EOF
  gnome_chess_start "$out/$name.pgn"
  if wait_for 60 moves_reach "$engine" 1 && wait_for 10 title_is "^$user (to Move|is in Check)$"; then
    shot "$name-check"
    find_board "$name-check" '#2E3436' && user_move "$king_move"
  fi
  if wait_for 60 title_is "^$side Wins$"; then
    echo "ok: GNOME Chess, $engine as $side mates"
  else
    fail "GNOME Chess, $engine as $side: no mate (see $out/$name.png)"
  fi
  shot "$name"
  stop_gui
}

# A game against the user: e2e4 and the engine's answer, taken back; d2d4
# and the answer; then a new game (Ctrl+N) and e2e4 again.
# Starts GNOME Chess with the user as White against adapter form ENGINE
# (under the name OPPONENT of its engine list, ENGINE unless given; at
# DIFFICULTY, easy unless given) and finds the board; on failure the
# program is stopped.  Shots go to NAME-*.png.
gnome_chess_play_white() {
  local engine=$1 name=$2 opponent=${3:-$1} difficulty=${4:-easy}
  gsettings set org.gnome.Chess opponent "$opponent"
  gsettings set org.gnome.Chess play-as white
  gsettings set org.gnome.Chess difficulty "$difficulty"
  gnome_chess_start
  if ! wait_for 30 title_is "^White to Move$" || ! wait_for 30 test -s "$(newest_log "$engine")"; then
    fail "GNOME Chess with $engine did not start a game"
    shot "$name-start"
    stop_gui
    return 1
  fi
  # Its first window may show before the board is drawn.
  wait_for 10 board_shown "$name-start" && return
  fail "GNOME Chess: no board found in $name-start.png"
  stop_gui
  return 1
}

gnome_chess_user() {
  local engine=$1 name="gnome-chess-user-$1"
  gnome_chess_play_white "$engine" "$name" || return
  local steps="" log
  user_move e2e4
  wait_for 60 moves_reach "$engine" 1 && steps+=" e2e4"
  wait_for 10 title_is "^White to Move$"
  shot "$name-before-take-back"
  xdotool key ctrl+z
  # The take-back reaches the engine with the next move, in UCI.
  [ "${engine##*-}" = uci ] || wait_for 10 log_has "$engine" 'gui> +(undo|remove)' && steps+=" take-back"
  user_move d2d4
  wait_for 60 moves_reach "$engine" 2 && steps+=" d2d4"
  shot "$name-after-take-back"
  log=$(newest_log "$engine")
  # White's second rank after the take-back and d2d4.
  if ! node "$src/tests/check_adapter_log.js" "$log" | grep -q '/PPP1PPPP/'; then
    fail "GNOME Chess with $engine: after the take-back the game is not 1. d4 (steps:$steps; see $log)"
  fi
  wait_for 10 title_is "^White to Move$"
  # A new game: Ctrl+N, "Abandon game" (Alt+A) in the question whether to
  # save this one, and Start in the New Game dialog's header bar.
  local sessions
  sessions=$(ls -d "$out/runs/$engine".* | wc -l)
  xdotool key ctrl+n
  wait_for 10 abandon_game
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "^New Game$" | head -1)")"
  xdotool mousemove $((X + WIDTH - 45)) $((Y + 28))
  sleep 0.3
  xdotool click 1
  if wait_for 30 bash -c "[ \$(ls -d '$out'/runs/'$engine'.* | wc -l) -gt $sessions ]" &&
    wait_for 10 title_is "^White to Move$"; then
    user_move e2e4
    wait_for 60 moves_reach "$engine" 1 && steps+=" new-game"
  fi
  wait_for 10 title_is "^White to Move$"
  shot "$name-new-game-e2e4"
  stop_gui
  if [ "$steps" = " e2e4 take-back d2d4 new-game" ]; then
    echo "ok: GNOME Chess with $engine:$steps"
  else
    fail "GNOME Chess with $engine: only$steps (see $out/$name-*.png)"
  fi
}

# The longest an engine took over a move in an adapter log: from the front
# end's last line to the engine's move, in seconds.
longest_move() {
  awk '$2 == "gui>" { asked = $1 } $2 == ">gui" && ($3 == "move" || $3 == "bestmove") && $1 - asked > most { most = $1 - asked }
    END { printf "%.1f\n", most }' "$1"
}

# A whole game with adapter form ENGINE as Black, to its end, under the
# name OPPONENT (at DIFFICULTY, easy unless given): each user's move is
# chosen by check_adapter_log.js --next from the adapter's log and clicked
# on the board.  After the user's third move and the engine's answer the
# user takes both back (Ctrl+Z) and plays that move again, so a UCI engine
# is sent the same position twice.  No engine move may take 10 s or more
# (GNOME Chess gives up on an engine after 30 s).
gnome_chess_game() {
  local engine=$1 opponent=$2 difficulty=${3:-easy} name="gnome-chess-game-$2"
  gnome_chess_play_white "$engine" "$name" "$opponent" "$difficulty" || return
  local log next seen turn=0 again=0
  log=$(newest_log "$engine")
  while [ $turn -lt 150 ]; do
    if [ $again -eq 0 ]; then
      next=$(node "$src/tests/check_adapter_log.js" --next "$log") || { fail "GNOME Chess, game with $opponent: $next (see $log)"; break; }
      [ "${next%% *}" = over ] && break
    fi
    again=0
    turn=$((turn + 1))
    seen=$(engine_moves "$engine")
    # The board shrinks while a bar above it says that White is in check.
    wait_for 10 board_shown "$name-board" && user_move "${next/ /}"
    if ! wait_for 60 moves_reach "$engine" $((seen + 1)) || ! wait_for 10 title_is "^(White (to Move|is in Check)|Black Wins|Game is Drawn)$"; then
      shot "$name-stalled"
      fail "GNOME Chess, game with $opponent: no answer to the user's ${next/ /} (see $out/$name-stalled.png)"
      break
    fi
    if [ $turn -eq 3 ]; then
      shot "$name-before-take-back"
      xdotool key ctrl+z
      sleep 1
      shot "$name-after-take-back"
      again=1
    fi
  done
  shot "$name-end"
  stop_gui
  # The take-back reached the adapter: xboard's undo or remove, or in UCI
  # the position before the taken-back moves sent again.
  if ! grep -qE 'gui> +(undo|remove)' "$log" &&
    [ -z "$(sed -n 's/^.*gui> *position /position /p' "$log" | sort | uniq -d)" ]; then
    fail "GNOME Chess, game with $opponent: the take-back did not reach the adapter (see $log)"
  elif [ "${next%% *}" != over ]; then
    fail "GNOME Chess, game with $opponent: not over after $turn user's moves (see $out/$name-end.png)"
  elif ! awk -v s="$(longest_move "$log")" 'BEGIN { exit !(s < 10) }'; then
    fail "GNOME Chess, game with $opponent: a move took $(longest_move "$log") s (see $log)"
  else
    echo "ok: GNOME Chess, whole game with $opponent as Black at $difficulty: ${next#over } after $turn user's moves" \
      "and a take-back, the longest move $(longest_move "$log") s"
  fi
}

gnome_chess() {
  # Its engine list: engines.conf in its settings folder.
  local conf="$XDG_CONFIG_HOME/gnome-chess/engines.conf" engine
  mkdir -p "${conf%/*}"
  : >"$conf"
  for engine in korvelan braskovel; do
    printf '[%s-xb]\nprotocol=cecp\nbinary=%s\noption-easy-0=st 1\n\n' "$engine" "$out/bin/$engine-xb" >>"$conf"
    printf '[%s-uci]\nprotocol=uci\nbinary=%s\n\n' "$engine" "$out/bin/$engine-uci" >>"$conf"
  done
  # The whole games: two entries as docs/front-ends.md shows them, a depth as the
  # easy level.
  printf '[korvelan-xb-sd]\nprotocol=cecp\nbinary=%s\noption-easy-0=sd 1\n\n' "$out/bin/korvelan-xb" >>"$conf"
  printf '[braskovel-uci-depth]\nprotocol=uci\nbinary=%s\nuci-go-option-easy-0=depth 1\n\n' "$out/bin/braskovel-uci" >>"$conf"
  # And one at "hard", which sends no clock and no limit: the adapter's
  # bound on a move without a clock keeps each within 10 s.
  printf '[braskovel-xb-hard]\nprotocol=cecp\nbinary=%s\n\n' "$out/bin/braskovel-xb" >>"$conf"
  gsettings set org.gnome.Chess board-side white
  for engine in korvelan-xb braskovel-xb korvelan-uci braskovel-uci; do
    gnome_chess_mate "$engine" White "$WHITE_MATES" Black e8e7 "gnome-chess-$engine-mates-as-white"
    gnome_chess_mate "$engine" Black "$BLACK_MATES" White e1e2 "gnome-chess-$engine-mates-as-black"
  done
  for engine in korvelan-xb braskovel-xb korvelan-uci braskovel-uci; do
    gnome_chess_user "$engine"
  done
  gnome_chess_game korvelan-xb korvelan-xb-sd
  gnome_chess_game braskovel-uci braskovel-uci-depth
  gnome_chess_game braskovel-xb braskovel-xb-hard hard
}

# ---------------------------------------------------------------- PyChess
# PyChess takes its engines from engines.json in its settings folder; the
# driver plays through PyChess's own game calls (tests/front_end_pychess.py).
pychess() {
  local dir="$XDG_CONFIG_HOME/pychess" sep="" engine form protocol
  mkdir -p "$dir"
  {
    echo "["
    for engine in korvelan braskovel; do
      for form in xb uci; do
        protocol=$([ $form = xb ] && echo xboard || echo uci)
        printf '%s{"name": "%s-%s", "protocol": "%s", "command": "%s", "workingDirectory": "%s", "recheck": true, "country": "unknown", "comment": "", "level": 20}\n' \
          "$sep" $engine $form $protocol "$out/bin/$engine-$form" "$out"
        sep=","
      done
    done
    echo "]"
  } >"$dir/engines.json"
  BLACK_MATES_FEN=$(cd "$src" && node -e "const { Chess } = require('chess.js'); const g = new Chess();
    for (const m of process.argv[1].replace(/[0-9]+\\./g, ' ').trim().split(/ +/)) g.move(m); console.log(g.fen());" "$BLACK_MATES")
  # PATH without /usr/games: PyChess then looks for no other engines (it
  # waits 60 s for one, gnuchess, that does not answer its probe).
  setsid env PATH=/usr/bin:/bin WHITE_MATES="$WHITE_MATES" BLACK_MATES_FEN="$BLACK_MATES_FEN" \
    /usr/bin/python3 "$src/tests/front_end_pychess.py" "$out" >"$out/pychess.out" 2>&1 &
  gui=$!
  wait_for 600 grep -qs '^done$' "$out/pychess-steps.txt" || fail "PyChess did not finish its games (see $out/pychess.out)"
  wait_for 10 bash -c "! kill -0 $gui 2>/dev/null" || kill -- -"$gui" 2>/dev/null
  gui=
  grep -v '^done$' "$out/pychess-steps.txt"
  ! grep -q '^FAILED' "$out/pychess-steps.txt" || status=1
}

for program in "${programs[@]}"; do
  "$program"
done

# Every session any front end held: each engine move legal in its game.
for log in "$out"/runs/*/adapter.log; do
  [ -f "$log" ] || continue
  node "$src/tests/check_adapter_log.js" "$log" >"${log%.log}.check" || fail "$(cat "${log%.log}.check") in $log"
done
echo "$(ls "$out"/runs | wc -l) adapter sessions checked"
[ $status -eq 0 ] && echo "all front-end runs passed" || echo "some front-end runs FAILED (see $out)"
exit $status
