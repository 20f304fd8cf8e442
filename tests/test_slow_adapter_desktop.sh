#!/usr/bin/env bash
# The adapter under desktop front ends, run under Xvfb with their windows
# driven by xdotool: GNOME Chess plays korvelan-xb (xboard protocol) and
# braskovel-uci (UCI), each game to its end with the engine as Black.  The user's moves are chosen by
# tests/front_end_player.js, which also replays every move with chess.js;
# after the third move the user takes one back, which must reach the
# adapter.  Screenshots and the adapter's logs go to
# BUILD_DIR/test-adapter-desktop.  Skipped (77) when Xvfb, xdotool,
# ImageMagick's import or GNOME Chess is missing.
#   bash tests/test_slow_adapter_desktop.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh"
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
for tool in xvfb-run xdotool import dbus-run-session gsettings gnome-chess; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
out="$build/test-adapter-desktop"
rm -rf "$out"
mkdir -p "$out"
export PLAYER="$src/tests/front_end_player.js"

# The X side of one game: starts GNOME Chess against the engine set up in
# its engines.conf, plays the user's moves by clicking the squares and waits
# for each of the engine's replies in the adapter's log.
cat >"$out/game.sh" <<'DRIVER'
set -u
dir=$1 name=$2
log="$dir/adapter.log"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config"
# GNOME Chess starts a game against the engine as Black; the board as its
# first window lays it out (left, top, square size).
gsettings set org.gnome.Chess opponent "$name"
gsettings set org.gnome.Chess play-as white
gsettings set org.gnome.Chess difficulty easy
gnome-chess >"$dir/gnome-chess.out" 2>&1 &
for _ in $(seq 100); do [ -s "$log" ] && break; sleep 0.2; done
sleep 3
left=158 top=82 size=48
take_back() { xdotool mousemove 28 28 click 1; }   # the window's undo button
click() {
  local f=$(( $(printf %d "'${1:0:1}") - 96 )) r=${1:1:1}
  xdotool mousemove $(( left + (f - 1) * size + size / 2 )) $(( top + (8 - r) * size + size / 2 )) click 1
}
replies() { grep -cE '>gui +(best)?move ' "$log" 2>/dev/null; }
last_reply() { grep -E '>gui +(best)?move ' "$log" | tail -n 1 | awk '{ print $NF }'; }
import -window root "$dir/start.png"
moves=()
took_back=0
for turn in $(seq 120); do
  next=$(node "$PLAYER" "${moves[@]}") || { echo "FAILED: $next"; exit 1; }
  case "$next" in over*) echo "game over: ${next#over }, ${#moves[@]} plies"; break ;; esac
  set -- $next
  seen=$(replies)
  click "$1"; sleep 0.3; click "$2"
  moves+=("$1$2")
  for _ in $(seq 300); do [ "$(replies)" -gt "$seen" ] && break; sleep 0.1; done
  if [ "$(replies)" -le "$seen" ]; then
    import -window root "$dir/stalled.png"
    echo "FAILED: no reply to ${moves[-1]} within 30 s"; exit 1
  fi
  moves+=("$(last_reply)")
  if [ "$turn" -eq 3 ] && [ $took_back -eq 0 ]; then
    sleep 1
    import -window root "$dir/before-take-back.png"
    take_back   # the user's move and the engine's reply
    sleep 2
    unset 'moves[-1]' 'moves[-1]'
    took_back=1
    import -window root "$dir/after-take-back.png"
  fi
done
sleep 1
import -window root "$dir/end.png"
[ "${next%% *}" = over ] || { echo "FAILED: the game did not end in 120 moves"; exit 1; }
DRIVER

# Sets up directory $1 for adapter form $2 (protocol $3 as GNOME Chess names
# it): the data files, a start script with the adapter's log, and GNOME
# Chess's engine list naming it.
setup() {
  local dir=$1 form=$2 protocol=$3
  mkdir -p "$dir/home/.config/gnome-chess" "$dir/play"
  cp "$src/data/plansza1.txt" "$src/data/k2.txt" "$dir/play/"
  printf '#!/bin/sh\ncd "%s" && exec "%s" --log "%s"\n' "$dir/play" "$build/$form" "$dir/adapter.log" >"$dir/engine"
  chmod +x "$dir/engine"
  printf '[%s]\nprotocol=%s\nbinary=%s\noption-easy-0=sd 1\nuci-go-option-easy-0=depth 1\n' \
    "$form" "$protocol" "$dir/engine" >"$dir/home/.config/gnome-chess/engines.conf"
}

status=0
for game in "korvelan-xb cecp" "braskovel-uci uci"; do
  set -- $game
  dir="$out/gnome-chess-$1"
  setup "$dir" "$1" "$2"
  echo "== GNOME Chess against $1"
  timeout 900 xvfb-run -a -s '-screen 0 1024x768x24' dbus-run-session -- \
    bash "$out/game.sh" "$dir" "$1" 2>"$dir/x.err" || { status=1; echo "FAILED: GNOME Chess against $1 (see $dir)"; }
  # The take-back reached the adapter: xboard's undo or remove, or a UCI
  # position sent again (the one before the taken-back moves).
  grep -qE 'gui> +(undo|remove)' "$dir/adapter.log" ||
    [ -n "$(grep -E 'gui> +position' "$dir/adapter.log" | cut -c12- | sort | uniq -d)" ] ||
    { status=1; echo "FAILED: no take-back reached the adapter"; }
done
[ $status -eq 0 ] && echo "front-end games passed" || echo "front-end games FAILED (see $out)"
exit $status
