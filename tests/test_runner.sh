#!/usr/bin/env bash
# The match runner with stand-in engines: bad input stops it with one
# message before any game; games at once with openings in colour-swapped
# pairs, "easy" to every xboard engine, faults lost with their reason while
# the run goes on; shards merged equal the run in one process; a run
# stopped by SIGINT or killed by SIGKILL and resumed equals the whole run.
#   bash tests/test_runner.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
source "$src/tools/cores.sh"
cores=$(cores) || exit 1
conc=$(( cores < 2 ? 1 : 2 ))
fake="node $src/match/test/fake-engine.js"
run() { node "$src/match/run.js" "$@"; }
# Two stand-ins with their features ended by done=1 (a loaded machine
# cannot make the runner go on before they are in) and setboard; A thinks
# aloud.
# They are words for eval, quoted once more.
A="\"cmd=$fake --style=b --think --seed=3 --features='usermove=1;setboard=1;reuse=0;done=1'\" name=A"
B="\"cmd=$fake --style=b --seed=9 --features='usermove=1;setboard=1;reuse=0;done=1'\" name=B"
# shellcheck disable=SC2086
two() { echo --engine $A --engine $B; }

# Openings: two positions with White to move, one with Black to move.
cat >"$work/o.epd" <<'EPD'
rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - hmvc 0; fmvn 2;
rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2
r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3
EPD

# Bad input: exit 2, one message, no game played.
while IFS='|' read -r words want; do
  # shellcheck disable=SC2046,SC2086
  err=$(eval run $(two) $words --out "$work/bad" 2>&1 >/dev/null)
  rc=$?
  [ $rc -eq 2 ] || fail "$words: exit status $rc"
  echo "$err" | head -1 | grep -q "^match: .*$want" || fail "$words: expected '$want' in: $err"
  [ ! -e "$work/bad" ] || fail "$words: an output directory was made"
done <<EOF
--engine cmd=/no/engine name=C|no such engine program: /no/engine
--each tc=40/x|bad time control "40/x"
--openings file=$work/none.epd|cannot read the openings file
--shard 3/2|--shard: expected K/N
--sprt elo0=5 elo1=1|elo1 must be above elo0
EOF
run --help | grep -q -- '--sprt elo0=E0' || fail "--help does not document --sprt"

# Four pairs at once from the openings, played twice with colours swapped.
# shellcheck disable=SC2046
eval run $(two) --each tc=20+0.2 --games 8 --concurrency "$conc" --max-plies 40 --seed 4 \
  --openings file="$work/o.epd" order=sequential --out "$work/m" --quiet
rc=$?
[ $rc -eq 0 ] || fail "the match exits with $rc"
node "$src/match/check-pgn.js" "$work/m/games.pgn" --games 8 >/dev/null || fail "check-pgn rejects the runner's PGN"
node - "$work/m" <<'JS' || fail "summary or PGN of the match"
const fs = require('fs');
const dir = process.argv[2];
const s = JSON.parse(fs.readFileSync(`${dir}/summary.json`, 'utf8'));
const log = fs.readFileSync(`${dir}/games.jsonl`, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
const { readPgn } = require('@korvelan/match/pgn');
const pgn = readPgn(fs.readFileSync(`${dir}/games.pgn`, 'latin1'));
const byId = new Map(pgn.map((g) => [Number(g.tags.Round), g]));
const check = (ok, what) => { if (!ok) { console.error(what); process.exitCode = 1; } };
check(s.played === 8 && log.length === 8 && byId.size === 8, 'eight games');
for (let pair = 0; pair < 4; pair++) {
  const [a, b] = log.filter((g) => g.pair === pair);
  check(a.whiteName === b.blackName && a.blackName === b.whiteName, `pair ${pair}: colours not swapped`);
  check(byId.get(a.id).tags.FEN && byId.get(a.id).tags.FEN === byId.get(b.id).tags.FEN, `pair ${pair}: not the same opening`);
}
check(byId.get(3).tags.FEN.includes(' b '), 'the opening with Black to move');
const p = s.pairings[0];
check(p.games === 8 && p.wins + p.draws + p.losses === 8 && p.penta.reduce((x, y) => x + y) === 4, 'pairing tallies');
for (const k of ['reply', 'charged', 'overhead']) check(s.latencyMs[k].count > 0 && s.latencyMs[k].median !== null, `${k} latency recorded`);
check(s.loopDelayMs.max !== null, 'the event-loop delay recorded');
// A (the thinking stand-in) is White in game 1: score/depth and time.
check(/^([+-]\d+\.\d\d|0\.00)\/\d+ \d+\.\d\ds$/.test(byId.get(1).moves[0].comments[0] || ''), 'score/depth/time comment');
check(pgn.every((g) => g.moves.every((m) => m.comments.length <= 1)), 'at most one comment a move');
check(pgn.every((g) => /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} UTC$/.test(g.tags.GameStartTime) && g.tags.GameEndTime >= g.tags.GameStartTime && /^\d\d:\d\d:\d\d$/.test(g.tags.GameDuration)), 'timing tags');
check(pgn.every((g) => g.tags.TimeControl === '20+0.2' && g.tags.Termination), 'TimeControl and Termination tags');
// The report shows the figures of summary.json, with the same label.
const html = fs.readFileSync(`${dir}/report.html`, 'utf8');
const row = /<tr class="pairing-row">.*?<\/tr>/.exec(html)[0];
const cell = (name) => new RegExp(`<td class="${name}">([^<]*)</td>`).exec(row)[1];
const { modelLabel } = require('@korvelan/match/stats');
check(cell('model') === modelLabel(p) && modelLabel(p) === 'pentanomial, 4 pairs', `the report counts ${cell('model')}, the summary ${modelLabel(p)}`);
check(Math.abs(Number(cell('elo').replace('−', '-')) - p.elo) <= 0.5, `the report's Elo ${cell('elo')}, the summary's ${p.elo}`);
check(cell('los') === `${(100 * p.los).toFixed(1)}%`, `the report's LOS ${cell('los')}, the summary's ${p.los}`);
JS
# "easy" went to both engines in every game; --ponder would send "hard".
for side in w b; do
  n=$(grep -c -E "^[0-9]+ >[0-9]+$side: easy$" "$work/m/traffic.log")
  [ "$n" -eq 8 ] || fail "easy reached $n of 8 engines playing $side"
done
grep -q -E ' >[0-9]+[wb]: hard$' "$work/m/traffic.log" && fail "hard sent without --ponder"

# A crash (at C's second move as Black) loses that game with its reason and
# the run goes on.
eval run --engine "$A" --engine "\"cmd=$fake --style=b --seed=9 --fault=crash@4 --features='usermove=1;reuse=0;done=1'\"" name=C \
  --each tc=10+0.1 --games 2 --concurrency "$conc" --out "$work/f" --quiet
rc=$?
[ $rc -eq 1 ] || fail "a crashed game: exit status $rc"
grep -q ', C crashed: exit code 3, signal null} 1-0$' "$work/f/games.pgn" || fail "no game lost by the crash with its reason"
grep -q '^\[Termination "abandoned"\]$' "$work/f/games.pgn" || fail "the crash is not told by its Termination tag"
[ "$(grep -c '^\[Round ' "$work/f/games.pgn")" -eq 2 ] || fail "the run did not go on after the crash"

# Shards: four shards merged are the run of one process.
common="--each tc=20+0.2 --games 4 --rounds 2 --max-plies 30 --seed 11 --openings file=$work/o.epd order=random --quiet --concurrency $conc"
# shellcheck disable=SC2046
eval run $(two) $common --out "$work/one"
for k in 1 2 3 4; do
  # shellcheck disable=SC2046
  eval run $(two) $common --shard $k/4 --out "$work/s$k"
done
run merge "$work/s1" "$work/s2" "$work/s3" "$work/s4" --out "$work/merged" >/dev/null || fail "merge fails"
# The same games: ids, players, openings and moves (the stand-ins' moves
# depend only on their seeds).
games() { node -e "
  const { readPgn } = require('@korvelan/match/pgn');
  const g = readPgn(require('fs').readFileSync('$1/games.pgn', 'latin1')).sort((a, b) => a.tags.Round - b.tags.Round);
  for (const x of g) console.log(x.tags.Round, x.tags.White, x.tags.Black, x.tags.FEN, x.result, x.moves.map((m) => m.san).join(' '));"; }
[ "$(games "$work/one" | wc -l)" -eq 8 ] || fail "the one-process run has not 8 games"
[ "$(games "$work/one")" = "$(games "$work/merged")" ] || fail "the merged shards differ from the one-process run"
node -e "
  const s = (d) => JSON.parse(require('fs').readFileSync(d + '/summary.json', 'utf8')).pairings[0];
  const t = (p) => JSON.stringify([p.wins, p.draws, p.losses, p.penta]);
  process.exit(t(s('$work/one')) === t(s('$work/merged')) ? 0 : 1);" || fail "the merged statistics differ"
run merge "$work/s1" "$work/m" --out "$work/bad2" >/dev/null 2>&1
[ $? -eq 2 ] || fail "merging different runs is not refused"
# The merged traffic log holds every shard's.
[ "$(grep -c '^0 #runner: the traffic of shard [1-4]/4 from ' "$work/merged/traffic.log")" -eq 4 ] || fail "the shards' traffic logs are not joined"
[ "$(grep -c ' >[0-9]*w: new$' "$work/merged/traffic.log")" -eq 8 ] || fail "the joined traffic log lacks games"
# Three shards of four: refused naming the missing one; --partial merges
# them and says so; the output is never an input.
err=$(run merge "$work/s1" "$work/s2" "$work/s4" --out "$work/part" 2>&1 >/dev/null)
[ $? -eq 2 ] || fail "an incomplete set of shards is merged"
echo "$err" | grep -q '^match: the shards are not a whole run: missing shard 3/4 (--partial merges them anyway)$' || fail "incomplete merge: $err"
[ ! -e "$work/part" ] || fail "the refused merge made its output"
err=$(run merge "$work/s1" "$work/s2" "$work/s2" "$work/s3" "$work/s4" --out "$work/part" 2>&1 >/dev/null)
echo "$err" | grep -q "^match: the shards are not a whole run: shard 2/4 given twice ($work/s2 and $work/s2)" || fail "a doubled shard: $err"
out=$(run merge "$work/s1" "$work/s2" "$work/s4" --out "$work/part" --partial)
echo "$out" | grep -q '^6 of 8 games played' || fail "the partial merge's totals: $out"
node -e "
  const s = JSON.parse(require('fs').readFileSync('$work/part/summary.json', 'utf8'));
  const p = s.settings.shard;
  process.exit(p.partial && p.missing.join() === '3' && p.merged.join() === '1,2,4' && s.scheduled === 8 ? 0 : 1);" \
  || fail "the partial merge's summary does not say it is partial"
for dest in "$work/s2" "$work/one"; do
  cp "$work/s2/summary.json" "$work/s2.before"
  run merge "$work/s1" "$work/s2" "$work/s3" "$work/s4" --out "$dest" >/dev/null 2>&1
  [ $? -eq 2 ] || fail "a merge into $dest is not refused"
  cmp -s "$work/s2/summary.json" "$work/s2.before" || fail "a merge wrote into its input"
done

# SIGINT after the second game, then --resume: the whole run, no game twice.
resumable="--each tc=20+0.2 --games 4 --max-plies 200 --seed 5 --concurrency 1 --quiet"
# (node itself in the background, so that the signal reaches it)
# Starts the resumable run into $1 and sends it signal $2 once $3 games are saved; rc is its status.
signal_after() {
  eval "node \"$src/match/run.js\" $(two) $resumable --out \"$1\" &"
  local pid=$! n
  for _ in $(seq 300); do
    n=$(grep -c '^\[Round ' "$1/games.pgn" 2>/dev/null)
    [ "${n:-0}" -ge "$3" ] && break
    sleep 0.1
  done
  kill "-$2" $pid
  wait $pid
  rc=$?
}
signal_after "$work/t" TERM 1
[ $rc -eq 143 ] || fail "the terminated run exits with $rc"
signal_after "$work/r" INT 2
[ $rc -eq 130 ] || fail "the interrupted run exits with $rc"
before=$(grep -c '^\[Round ' "$work/r/games.pgn")
{ [ "$before" -ge 2 ] && [ "$before" -lt 4 ]; } || fail "interrupted after $before games"
run --resume "$work/r" --quiet || fail "the resumed run fails"
# shellcheck disable=SC2046
eval run $(two) $resumable --out "$work/r-whole"
[ "$(games "$work/r")" = "$(games "$work/r-whole")" ] || fail "the resumed run differs from the whole run"
# A runner killed outright (SIGKILL, no chance to tidy up) loses only the
# game in progress: the resume plays it again and the run is whole.
signal_after "$work/k" KILL 1
run --resume "$work/k" --quiet || fail "the run resumed after SIGKILL fails"
[ "$(games "$work/k")" = "$(games "$work/r-whole")" ] || fail "the run resumed after SIGKILL differs from the whole run"

# Every PGN written above loads in chess.js, comments and all, and replays.
node - "$work" <<'JS' || fail "a PGN the runner wrote does not load in chess.js"
const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');
const { splitGames } = require('@korvelan/match/pgn');
let loaded = 0;
for (const d of fs.readdirSync(process.argv[2])) {
  const file = path.join(process.argv[2], d, 'games.pgn');
  if (!fs.existsSync(file)) continue;
  for (const { text } of splitGames(fs.readFileSync(file, 'latin1'))) {
    try {
      new Chess().loadPgn(text);
      loaded++;
    } catch (e) {
      console.error(`${file}: ${e.message}\n${text}`);
      process.exitCode = 1;
    }
  }
}
if (loaded < 40) { console.error(`only ${loaded} games loaded`); process.exitCode = 1; }
JS

if [ $fails -eq 0 ]; then echo "runner tests passed"; exit 0; fi
echo "$fails runner test(s) failed"
exit 1
