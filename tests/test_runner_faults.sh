#!/usr/bin/env bash
# The match runner against bad settings, bad openings, busy or unwritable
# output directories and engines that leave processes behind, with the
# stand-in engine in both protocols:
# - an option an engine does not declare, an opening that is mate,
#   stalemate or illegal, an --out that cannot be made, and a second runner
#   on one --out are each one message and exit 2 before any game;
# - st=, depth=, nodes=, tc=inf and timemargin= reach the engines as each
#   protocol says them; --pgnout min and --epdout are written;
# - a process an engine starts in a session of its own ends with its game;
# - the working directories of failed games go unless --keep-failed.
#   bash tests/test_runner_faults.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
fake="node $src/match/test/fake-engine.js"
run() { node "$src/match/run.js" "$@"; }
XB="--style=b --features='usermove=1;setboard=1;reuse=0;option=\"Skill -spin 1 1 9\";done=1'"
# A UCI stand-in declaring Hash and Threads, and the xboard one declaring
# Skill, both logging what they are sent: uci LOG [KEY=VALUE...] adds one
# to the engines of the next run.
eng=()
uci() { eng+=(--engine "cmd=$fake --uci --options=Hash,Threads --log=$work/$1.log" name=U proto=uci "${@:2}"); }
xb() { eng+=(--engine "cmd=$fake $XB --log=$work/$1.log" name=X "${@:2}"); }
# Runs the runner with the engines gathered, which it uses up.
play() { local e=("${eng[@]}"); eng=(); run "${e[@]}" "$@"; }

# Usage errors: exit 2, the one line given, no game played.
cat >"$work/mate.epd" <<'EPD'
rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2
7k/6Q1/6K1/8/8/8/8/8 b - - 0 1
EPD
printf '7k/8/6QK/8/8/8/8/8 b - - 0 1\n' >"$work/stalemate.epd"
printf '8/8/8/3kK3/8/8/8/8 w - - 0 1\n' >"$work/kings.epd"
printf 'x' >"$work/a-file"
# refused WANT [OPTIONS...]: the engines gathered, then the options.
refused() {
  local want=$1 err rc
  shift
  err=$(play "$@" --games 2 --max-plies 6 2>&1 >/dev/null)
  rc=$?
  eng=()
  [ $rc -eq 2 ] || fail "$want: exit status $rc"
  [ "$(echo "$err" | head -1)" = "$want" ] || fail "expected '$want', got: $err"
  if grep -q '^go' "$work/bad.log" 2>/dev/null; then fail "$want: a game was played"; fi
  rm -f "$work/bad.log"
}
uci bad option.NoSuchOption=1; xb bad
refused 'match: U has no option "NoSuchOption" (it declares "Hash", "Threads")' --out "$work/u1"
uci bad; xb bad option.Threads=2
refused 'match: X has no option "Threads" (it declares "Skill")' --out "$work/u2"
for f in mate:2:'the game is over: mate' stalemate:1:'the game is over: stalemate' \
         kings:1:'illegal: the kings stand side by side on e5 and d5'; do
  IFS=: read -r name line why <<<"$f"
  uci bad; xb bad
  refused "match: $work/$name.epd:$line: $why (--skip-bad-openings leaves such openings out)" --openings file="$work/$name.epd"
done
uci bad; xb bad
refused "match: cannot make the --out directory $work/a-file/out: ENOTDIR (mkdir)" --out "$work/a-file/out"
uci bad; xb bad
refused "match: cannot write $work/a-file/x.pgn: ENOTDIR" --pgnout "$work/a-file/x.pgn"
[ ! -e "$work/u1" ] && [ ! -e "$work/u2" ] || fail "an output directory was made for a refused run"

# The limits as each protocol says them, the declared options set, the bad
# opening left out and listed, the extra outputs.
uci u option.hash=4 st=0.25 depth=3; xb x option.Skill=3 st=1 depth=2
out=$(play --games 2 --max-plies 8 --concurrency 2 --openings file="$work/mate.epd" --skip-bad-openings \
  --pgnout "$work/copy.pgn" min --epdout "$work/final.epd" --out "$work/limits")
rc=$?
eng=()
[ $rc -eq 0 ] || fail "the run with limits exits with $rc: $out"
echo "$out" | grep -qF "opening at line 2 of $work/mate.epd is left out: the game is over: mate" || fail "the bad opening is not listed: $out"
grep -q '^setoption name hash value 4$' "$work/u.log" || fail "UCI: the option is not set"
[ "$(grep -c '^go movetime 250 depth 3$' "$work/u.log")" -ge 4 ] || fail "UCI: no 'go movetime 250 depth 3'"
for line in 'st 1' 'sd 2' 'option Skill=3'; do
  grep -q "^$line\$" "$work/x.log" || fail "xboard: '$line' not sent"
done
node - "$work" <<'JS' || fail "--pgnout min or --epdout"
const fs = require('fs');
const { Chess } = require('chess.js');
const dir = process.argv[2];
const games = fs.readFileSync(`${dir}/copy.pgn`, 'utf8').trim().split(/\n\n(?=\[Event )/);
const check = (ok, what) => { if (!ok) { console.error(what); process.exitCode = 1; } };
check(games.length === 2, `${games.length} games in the --pgnout copy`);
for (const g of games) {
  check(!/[{}]/.test(g) && !/\[(TimeControl|Termination|PlyCount) /.test(g), 'min PGN has comments or more tags');
  const board = new Chess();
  board.loadPgn(g);
  check(board.history().length === 8, 'min PGN does not replay');
}
const epd = fs.readFileSync(`${dir}/final.epd`, 'utf8').trim().split('\n');
check(epd.length === 2 && epd.every((l) => /^\S+ [wb] \S+ \S+ hmvc \d+; fmvn \d+; id "game \d"; c0 "(U - X|X - U) 1\/2-1\/2";$/.test(l)), `EPD lines: ${epd}`);
const s = JSON.parse(fs.readFileSync(`${dir}/limits/summary.json`, 'utf8'));
check(s.badOpenings.length === 1 && s.badOpenings[0].line === 2, 'summary: the bad opening');
JS
# tc=inf with depth and nodes: UCI's go has no clock.
uci inf tc=inf depth=4 nodes=500; xb inf2
play --games 1 --max-plies 4 --quiet --out "$work/inf" || fail "the tc=inf run fails"
grep -q '^go depth 4 nodes 500$' "$work/inf.log" || fail "UCI: no 'go depth 4 nodes 500' under tc=inf"

# timemargin= forgives a move 0.3 s over the clock; without it, the game is lost on time.
for margin in 0 1000; do
  xb "m$margin"
  eng+=(--engine "cmd=$fake --style=b --seed=9 --fault=slow@4 --features='usermove=1;reuse=0;done=1'" name=S timemargin=$margin)
  play --each tc=40/2 --games 1 --max-plies 8 --quiet --out "$work/margin$margin"
  losses=$(node -e "console.log(require('$work/margin$margin/summary.json').timeLosses)")
  [ "$losses" -eq $((margin ? 0 : 1)) ] || fail "timemargin=$margin: $losses time losses"
done

# An engine behind a wrapper shell (not exec'd) is measured whole; a hang
# is counted beside the time losses.
eng=(--engine "cmd=sh -c \"$fake --style=b --seed=9 --fault=hang@3 --features='usermove=1;reuse=0;done=1'; true\"" name=W)
xb w
play --each tc=40/2 --games 1 --max-plies 8 --margin 0.5 --quiet --out "$work/wrapped"
node -e "
  const s = require('$work/wrapped/summary.json');
  const w = s.engines.find((e) => e.name === 'W');
  process.exit(s.hangs === 1 && s.timeLosses === 0 && w.peakKiB > 20000 ? 0 : 1);" \
  || fail "the wrapped engine's peak memory or the hang count: $(head -c 600 "$work/wrapped/summary.json")"

# A second runner on a busy --out is refused; the first one goes on whole.
xb busy1; uci busy2
node "$src/match/run.js" "${eng[@]}" --each tc=40/20 --games 2 --max-plies 40 --concurrency 1 --quiet --out "$work/busy" &
first=$!
eng=()
for _ in $(seq 100); do [ -e "$work/busy/.match.lock" ] && break; sleep 0.1; done
xb busy3; uci busy4
err=$(play --games 2 --out "$work/busy" 2>&1 >/dev/null)
rc=$?
eng=()
[ $rc -eq 2 ] || fail "the second runner on one --out exits with $rc"
echo "$err" | grep -q "^match: $work/busy is in use by another runner (process $first " || fail "second runner: $err"
err=$(run --resume "$work/busy" 2>&1 >/dev/null)
[ $? -eq 2 ] || fail "--resume of a running run is not refused: $err"
wait $first || fail "the first runner fails"
[ "$(grep -c '^\[Round ' "$work/busy/games.pgn")" -eq 2 ] || fail "the first runner's games are not whole"
[ ! -e "$work/busy/.match.lock" ] || fail "the lock outlives its runner"
# A lock left by a dead runner is taken over.
echo "999999 $(hostname)" >"$work/busy/.match.lock"
run --resume "$work/busy" --quiet || fail "a stale lock blocks --resume"

# cutechess-cli's spellings, kept for --resume as given.
xb sp1; uci sp2
play -games 2 -srand 7 -maxmoves 3 -repeat --quiet --out "$work/spelled" || fail "a run in cutechess-cli's spellings fails"
run --resume "$work/spelled" --quiet || fail "the resume of a run in cutechess-cli's spellings fails"

# Processes an engine starts, in its process group or in a session of its
# own, end with its game, in both protocols; the directories of failed
# games go, unless --keep-failed.
gone() { local s; s=$(cat "/proc/$1/stat" 2>/dev/null) || return 0; [ "$(echo "$s" | sed 's/.*) //' | cut -c1)" = Z ]; }
for keep in "" --keep-failed; do
  rm -rf "$TMPDIR"/match-*
  eng=(--engine "cmd=$fake --uci --setsid-child=$work/c1.pid --child=$work/c2.pid" name=U proto=uci
       --engine "cmd=$fake --style=b --fault=crash@4 --features='usermove=1;reuse=0;done=1' --child=$work/c3.pid --setsid-child=$work/c4.pid" name=C)
  play --games 1 --max-plies 20 --quiet $keep --out "$work/family$keep"
  for c in 1 2 3 4; do gone "$(cat "$work/c$c.pid")" || fail "child $c of an engine outlives its game"; done
  dirs=$(find "$TMPDIR" -maxdepth 1 -name 'match-*' | wc -l)
  [ "$dirs" -eq $([ -n "$keep" ] && echo 2 || echo 0) ] || fail "${keep:-without --keep-failed}: $dirs working directories left"
done

if [ $fails -eq 0 ]; then echo "runner fault tests passed"; exit 0; fi
echo "$fails runner fault test(s) failed"
exit 1
