#!/usr/bin/env bash
# The runner's judging of games and the PGN checker against stand-in
# engines: clean games pass, every kind of engine fault fails the game with
# its own reason, promotions written without a letter are queens, a move
# after the game's mate is a fault, and xboard-style PGN endings that show a
# fault are caught.
#   bash tests/test_referee.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
need_npm
ref="$src/match"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runner keeps the working directories of failed games: keep them here.
export TMPDIR="$work"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
fake="node $ref/test/fake-engine.js"
# Stand-ins that end their features with done=1, so a loaded machine cannot
# make the runner go on before the features are in.
done1="--features='usermove=1;setboard=1;reuse=0;done=1'"
runner() { node "$ref/run.js" "$@"; }
# A match of A against B, one game at a time, from the stand-ins' words.
two() { runner --engine "cmd=$fake $1" name=A --engine "cmd=$fake $2" name=B --tournament match --concurrency 1 "${@:3}"; }

# Clean games, both protocol styles in both colours, the feature lines of our
# engines (no done=1: the runner waits its feature time-out); greedy play
# reaches promotions, which the engines write without a letter.
out=$(two "--style=a --greedy --bare-promotion --seed=11" "--style=b --greedy --bare-promotion --seed=12" \
  --games 2 --each tc=40/10 --max-plies 300 --out "$work/clean")
rc=$?
[ $rc -eq 0 ] || fail "clean games exit with $rc: $out"
[ "$(grep -c '^\[Result ' "$work/clean/games.pgn")" -eq 2 ] || fail "clean games: not two games in the PGN"
echo "$out" | grep -q '2 of 2 games played; 0 failed' || fail "clean games: totals line: $out"
node "$ref/check-pgn.js" "$work/clean/games.pgn" --games 2 >/dev/null || fail "check-pgn rejects the runner's own PGN"
log="$work/clean/traffic.log"
# A promotion written without a letter must reach the other side as a
# queen move.
bare=0
while read -r promo; do
  grep -q -E "<[0-9]+[wb]: move ${promo%q}\$" "$log" && bare=1
done < <(grep -o -E 'usermove [a-h][27][a-h][18]q' "$log" | sed 's/usermove //')
[ $bare -eq 1 ] || fail "clean games: no promotion written without a letter was forwarded as a queen move"
# xboard's order: the opener gets black/time/otim/white/go, the other side
# its first move as usermove, then black and go.
grep ' >1w: ' "$log" | grep -A1 ': computer$' | grep -q '>1w: black$' || fail "opening sequence lacks black"
awk '$3 == "usermove" && !(p1[$2] == "otim" && p2[$2] == "time") { bad = 1 } { p2[$2] = p1[$2]; p1[$2] = $3 } END { exit bad }' \
  "$log" || fail "a move is not sent as time, otim, usermove"

# Each fault at a ply of B (Black) fails the game with its reason and makes
# the exit status 1.
while read -r fault reason; do
  out=$(two "--style=a --seed=3 $done1" "--style=b --seed=9 --fault=$fault $done1" --games 1 --each tc=40/2 --margin 1 --max-plies 30)
  rc=$?
  [ $rc -eq 1 ] || fail "$fault: exit status $rc"
  echo "$out" | grep -q "^game 1: A - B 1-0 (B $reason" || fail "$fault: expected '$reason' in: $out"
done <<'EOF'
illegal@6 illegal move: a1a1
badline@6 malformed move line: move banana
crash@4 crashed: exit code 3
hang@4 hang: no move within
slow@8 loses on time
claim@6 false result claim: 1-0 {White mates}
longline@6 protocol fault: a line longer than 65536 bytes
EOF
# Resigning is no fault.
out=$(two "--style=a --seed=3 $done1" "--style=b --seed=9 --fault=resign@8 $done1" --games 1 --each tc=40/2)
[ $? -eq 0 ] && echo "$out" | grep -q '1-0 (B resigns)' || fail "resign: $out"

# After a mate the mated side may say so, but must not move: from 1.f3 e5
# 2.g4 the greedy Black mates at once.
echo 'rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2' >"$work/fool.epd"
while read -r flag want; do
  out=$(two "--style=b --seed=3 $flag $done1" "--style=b --greedy --seed=9 $done1" --games 1 --each tc=40/10 \
    --openings file="$work/fool.epd")
  echo "$out" | grep -q "^game 1: A - B $want" || fail "mate answered with $flag: expected '$want' in: $out"
done <<'EOF'
--think 0-1 (Black mates)
--move-after-end 0-1 (A moved after the game ended: move a1a1)
EOF

# A chatty engine's traffic is cut per game, with a note where it was cut.
out=$(two "--style=a --seed=3 --chat=300 $done1" "--style=b --seed=9 $done1" \
  --games 2 --each tc=40/10 --max-plies 20 --out "$work/chat" --log-limit 0.05)
[ $? -eq 0 ] || fail "chat: $out"
log="$work/chat/traffic.log"
[ "$(grep -c 'traffic log of game [12] cut here' "$log")" -eq 2 ] || fail "chat: no cut note for each game"
grep -q '#runner: game 2:' "$log" || fail "chat: the second game's start is not logged"
[ "$(stat -c %s "$log")" -lt 150000 ] || fail "chat: the log is $(stat -c %s "$log") bytes"

# Whatever an engine starts ends with it: after the game, and when the
# runner itself is stopped.
gone() { # PIDFILE
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 1
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill "$pid"
  return 1
}
two "--style=a --seed=3 $done1" "--style=b --seed=9 --child=$work/child1 $done1" --games 1 --each tc=40/10 --max-plies 10 >/dev/null
gone "$work/child1" || fail "a process started by an engine outlived its game"
node "$ref/run.js" --engine "cmd=$fake --style=a --seed=3 $done1" name=A \
  --engine "cmd=$fake --style=b --seed=9 --fault=hang@2 --child=$work/child2 $done1" name=B \
  --games 1 --each tc=40/60 --out "$work/killed" >/dev/null &
ref_pid=$!
for _ in $(seq 100); do [ -s "$work/child2" ] && break; sleep 0.1; done
kill -TERM $ref_pid
wait $ref_pid
[ $? -eq 143 ] || fail "the stopped runner does not exit with 143"
gone "$work/child2" || fail "a process started by an engine outlived the stopped runner"
# The game cut short by the stop is not recorded: a resume plays it.
[ ! -s "$work/killed/games.pgn" ] || fail "the game in progress when the runner was stopped is in its PGN"

# A bad time control is a usage error.
runner --engine cmd=true name=A --engine cmd=true name=B --each tc=40/x >/dev/null 2>&1
[ $? -eq 2 ] || fail "bad time control is not a usage error"

# The PGN checker on xboard-style endings.
pgn() { # NAME RESULT MOVES COMMENT
  printf '[Event "t"]\n[White "A"]\n[Black "B"]\n[Result "%s"]\n\n%s {%s} %s\n\n' "$2" "$3" "$4" "$2" >"$work/$1.pgn"
}
while read -r want name result comment; do
  moves="1. e4 e5 2. Nf3 Nc6"
  case "$name" in
    mate) moves="1. f3 e5 2. g4 Qh4#" ;;
    badmove) moves="1. e4 e5 2. Ke3" ;;
  esac
  pgn "$name" "$result" "$moves" "${comment//_/ }"
  node "$ref/check-pgn.js" "$work/$name.pgn" --games 1 >/dev/null
  rc=$?
  [ "$want" = ok ] && [ $rc -ne 0 ] && fail "check-pgn rejects $name"
  [ "$want" = bad ] && [ $rc -eq 0 ] && fail "check-pgn accepts $name"
done <<'EOF'
ok mate 0-1 Black_mates
ok resign 1-0 Black_resigns
ok long 1/2-1/2 Xboard_adjudication:_long_game
bad forfeit 1-0 Xboard:_Forfeit_due_to_invalid_move:_a1a1
bad ontime 1-0 White_wins_on_time
bad falsemate 1-0 White_mates
bad unfinished * xboard_exit
bad badmove 1-0 Black_resigns
EOF
# wrongresult: mate by Black written as 1-0.
pgn wrongresult 1-0 "1. f3 e5 2. g4 Qh4#" "Xboard adjudication: Checkmate"
node "$ref/check-pgn.js" "$work/wrongresult.pgn" >/dev/null && fail "check-pgn accepts a mate with the wrong result"
node "$ref/check-pgn.js" "$work/mate.pgn" --games 2 >/dev/null && fail "check-pgn accepts a missing game"

# The node tests of the match room (its progress line).
(cd "$src" && run_npm test --silent --workspace=match) || fail "the node tests of match/"

if [ $fails -eq 0 ]; then echo "referee tests passed"; exit 0; fi
echo "$fails referee test(s) failed"
exit 1
