#!/usr/bin/env bash
# One SPRT across shards.  A greedy stand-in against a random one (a known,
# large difference): in one process the test stops the run itself; split
# into three shards, no shard stops on its own, each plays its whole share,
# and the merge decides on the pairs of all shards, at the pair where one
# process playing them in order would have stopped.
#   bash tests/test_runner_sprt.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
fake="node $src/match/test/fake-engine.js --style=b --features='usermove=1;setboard=1;reuse=0;done=1'"
run() { node "$src/match/run.js" "$@"; }
# 15 pairs: the one-process test decides after 9 of them (each a pair won
# twice by the greedy stand-in), more than any shard's 5.
common=(--engine "cmd=$fake --greedy --seed=3" name=G --engine "cmd=$fake --seed=9" name=R
  --each tc=10+0.1 --games 30 --max-plies 120 --seed 4 --sprt elo0=0 elo1=150 --quiet --concurrency 2)

run "${common[@]}" --out "$work/one" || fail "the one-process SPRT run fails"
for k in 1 2 3; do
  run "${common[@]}" --shard "$k/3" --out "$work/s$k" || fail "shard $k fails"
done
run merge "$work/s1" "$work/s2" "$work/s3" --out "$work/merged" >"$work/merge.out" || fail "the merge fails"
grep -q "SPRT logistic \[0, 150\]: LLR [0-9.]* (-2.94, 2.94) H1 accepted" "$work/merge.out" || fail "the merge does not print the decision: $(cat "$work/merge.out")"

node - "$work" <<'JS' || fail "the decision of the sharded run"
const fs = require('fs');
const { sprtFirstDecision, sprtState } = require('@korvelan/match/stats');
const dir = process.argv[2];
const summary = (d) => JSON.parse(fs.readFileSync(`${dir}/${d}/summary.json`, 'utf8'));
const log = (d) => fs.readFileSync(`${dir}/${d}/games.jsonl`, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
const check = (ok, what) => { if (!ok) { console.error(what); process.exitCode = 1; } };
const sprt = { elo0: 0, elo1: 150, alpha: 0.05, beta: 0.05, model: 'logistic' };

const one = summary('one');
check(one.sprt.decision === 'H1' && /^SPRT: H1 accepted after \d+ pairs$/.test(one.stopped) && one.played < 30, `one process: ${one.stopped}, ${one.played} games`);
for (const k of [1, 2, 3]) {
  const s = summary(`s${k}`);
  check(s.stopped === null && s.played === s.scheduled && s.played === 10, `shard ${k} stopped (${s.stopped}) after ${s.played} games`);
  check(s.sprt.decision === null && /merge of the shards decides/.test(s.sprt.note), `shard ${k} decided on its own`);
  // The shard's own pairs do not decide: the decision needs the others'.
  check(!sprtState(sprt, s.pairings[0].penta).decision, `shard ${k}'s own pairs decide`);
}
const merged = summary('merged');
const games = log('merged');
check(games.length === 30 && merged.played === 30, `${games.length} games merged`);
// The pairs in schedule order, recomputed from the merged log.
const points = new Map();
for (const g of games) {
  const pts = g.white === 0 ? { '1-0': 1, '0-1': 0 }[g.result] ?? 0.5 : { '1-0': 0, '0-1': 1 }[g.result] ?? 0.5;
  points.set(g.pair, (points.get(g.pair) || 0) + pts);
}
const first = sprtFirstDecision(sprt, [...points.keys()].sort((a, b) => a - b).map((p) => points.get(p)));
check(first && merged.sprt.decision === first.decision && merged.sprt.decidedAfter === first.pairs, `merged decision ${JSON.stringify(merged.sprt)}, recomputed ${JSON.stringify(first)}`);
check(merged.sprt.pairs === 15 && merged.sprt.pairsPastDecision === 15 - first.pairs, 'the pairs played past the decision');
check(new Set(games.filter((g) => g.pair < first.pairs).map((g) => g.pair % 3)).size === 3, 'the deciding pairs come from every shard');
check(merged.stopped === `SPRT: ${first.decision} accepted after ${first.pairs} pairs of 15 played`, `merged: ${merged.stopped}`);
// The report shows the same test, from the same module.
for (const [d, s] of [['merged', merged], ['one', one]]) {
  const html = fs.readFileSync(`${dir}/${d}/report.html`, 'utf8');
  const want = `SPRT (logistic, elo0 0.0, elo1 150.0): LLR ${s.sprt.llr.toFixed(2)} (-2.94, 2.94) over ${s.sprt.pairs} pairs: H1 accepted after ${s.sprt.decidedAfter} pairs.`;
  check(html.includes(want), `${d}: the report lacks "${want}": ${(/<p class="sprt">.*?<\/p>/.exec(html) || ['none'])[0]}`);
}
JS

# The normalised model names itself in the progress line.
run --engine "cmd=$fake --greedy --seed=3" name=G --engine "cmd=$fake --seed=9" name=R --each tc=10+0.1 --games 2 \
  --max-plies 20 --sprt elo0=0 elo1=5 model=normalized --concurrency 2 >"$work/n.out" 2>&1
grep -q '^progress: 2/2 games.*SPRT normalized \[0, 5\]: LLR' "$work/n.out" || fail "no normalized SPRT in the progress line: $(cat "$work/n.out")"

if [ $fails -eq 0 ]; then echo "sharded SPRT tests passed"; exit 0; fi
echo "$fails sharded SPRT test(s) failed"
exit 1
