#!/usr/bin/env bash
# The runner's cost stays flat as a run grows: 5,000 very short games of
# the stand-in engine, and the runner's own CPU time per game over the last
# thousand within 1.5 times that over the first thousand.  summary.json
# stays small and the game log holds every game.
#   bash tests/test_slow_runner_scale.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
source "$src/tools/cores.sh"
cores=$(cores) || exit 1
conc=$(( cores < 3 ? 2 : 4 ))

node - "$src" "$work" "$conc" <<'JS'
const fs = require('fs');
const { spawn } = require('child_process');
const [src, work, conc] = process.argv.slice(2);
const GAMES = 5000;
const fake = `node ${src}/match/test/fake-engine.js --style=b --features='usermove=1;setboard=1;reuse=0;done=1'`;
const out = `${work}/run`;
const runner = spawn('node', [`${src}/match/run.js`, '--engine', `cmd=${fake} --seed=3`, 'name=A', '--engine', `cmd=${fake} --seed=9`, 'name=B',
  '--each', 'tc=10+0.1', '--games', String(GAMES), '--max-plies', '6', '--seed', '1', '--concurrency', conc, '--quiet', '--out', out],
{ stdio: ['ignore', 'inherit', 'inherit'] });
// The runner's own CPU time (user + system, in clock ticks) from /proc.
const ticks = () => {
  try {
    const f = fs.readFileSync(`/proc/${runner.pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return Number(f[11]) + Number(f[12]);
  } catch (e) {
    return null;
  }
};
// Games logged so far: the lines of games.jsonl, read on from where the
// last look ended.
let logged = 0;
let offset = 0;
const count = () => {
  let fd;
  try { fd = fs.openSync(`${out}/games.jsonl`, 'r'); } catch (e) { return logged; }
  const buf = Buffer.alloc(1 << 16);
  for (let n; (n = fs.readSync(fd, buf, 0, buf.length, offset)) > 0; offset += n) {
    for (let i = 0; i < n; i++) if (buf[i] === 10) logged++;
  }
  fs.closeSync(fd);
  return logged;
};
const marks = new Map(); // games logged -> CPU ticks when first seen
const wanted = [0, 1000, 4000, 5000];
const timer = setInterval(() => {
  const n = count();
  const t = ticks();
  if (t === null) return;
  for (const w of wanted) if (n >= w && !marks.has(w)) marks.set(w, { n, t });
}, 50);
runner.on('exit', (code) => {
  clearInterval(timer);
  const fail = (what) => { console.error(`FAIL: ${what}`); process.exit(1); };
  if (code !== 0) fail(`the runner exits with ${code}`);
  if (wanted.some((w) => !marks.has(w))) fail(`not every mark seen: ${JSON.stringify([...marks])}`);
  const perGame = (a, b) => (marks.get(b).t - marks.get(a).t) / (marks.get(b).n - marks.get(a).n);
  const first = perGame(0, 1000);
  const last = perGame(4000, 5000);
  const summary = fs.statSync(`${out}/summary.json`).size;
  console.log(`runner CPU per game: ${(first * 10).toFixed(2)} ms over the first thousand, ${(last * 10).toFixed(2)} ms over the last; summary.json ${summary} bytes`);
  if (last > 1.5 * first) fail('the runner\'s CPU time per game grows with the run');
  if (count() !== GAMES) fail(`${count()} games in the log`);
  if (summary > 64 * 1024) fail(`summary.json is ${summary} bytes`);
  console.log('scale test passed');
});
JS
