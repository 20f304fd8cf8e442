// `run.js merge DIR... --out DIR [--partial]`: joins the outputs of the
// shards of one run into one games.pgn, games.jsonl, summary.json,
// traffic.log and report, and decides an SPRT on the pairs of all shards.  Every shard of the run must be there, each once and whole, or
// the merge is refused (exit 2) naming what is missing; --partial merges
// what there is and says so in the summary.  The output is never one of
// the inputs nor another run's directory.
'use strict';
const fs = require('fs');
const path = require('path');
const { UsageError } = require('./cli');
const out = require('./outputs');
const { runSchedule, shard } = require('./schedule');
const { OutputError, lockOutput, lockedByOther } = require('./out-dir');
const { Totals, Histogram, readGameLog, LATENCIES } = require('./totals');

// The words of a merge: {dirs, dest, partial}.
function mergeWords(words) {
  const rest = words.filter((w) => w !== '--partial');
  const i = rest.indexOf('--out');
  const dirs = rest.filter((w, k) => k !== i && k !== i + 1);
  if (i < 0 || !rest[i + 1] || !dirs.length || dirs.some((d) => d.startsWith('-'))) {
    throw new UsageError('usage: merge DIR... --out DIR [--partial]');
  }
  return { dirs, dest: rest[i + 1], partial: words.includes('--partial') };
}

// The output may be new, empty or an earlier merge's, never an input nor
// the directory of a run; an input must not be still played.
function checkPlaces(dirs, dest) {
  const real = (d) => { try { return fs.realpathSync(d); } catch (e) { return path.resolve(d); } };
  const input = dirs.find((d) => real(d) === real(dest));
  if (input) throw new UsageError(`--out ${dest} is one of the shards merged: give another directory`);
  if (fs.existsSync(path.join(dest, 'summary.json'))) {
    let own = true;
    try { own = !out.readSummary(dest).merged; } catch (e) { /* unreadable: not a merge's */ }
    if (own) throw new UsageError(`--out ${dest} holds a run of its own, not a merge: give another directory`);
  }
  const busy = dirs.find(lockedByOther);
  if (busy) throw new UsageError(`${busy} is still being played (a runner holds its lock)`);
}

// Checks that the parts are every shard of one run, each once, holding
// every game of its share (idsOf(k): the game ids of part k).  Returns
// {shard, scheduled} for the summary: with a whole set shard is null; with
// --partial it names the shards merged and what is missing.  Throws
// UsageError naming every gap and inconsistency otherwise.
function checkShards(dirs, parts, idsOf, partial) {
  const problems = [];
  const settings = parts[0].settings;
  const notShard = dirs.filter((d, k) => !parts[k].settings.shard);
  if (notShard.length) throw new UsageError(`not a shard (played without --shard): ${notShard.join(', ')}`);
  const count = settings.shard.count;
  const odd = dirs.filter((d, k) => parts[k].settings.shard.count !== count);
  if (odd.length) throw new UsageError(`shards of different counts: ${odd.join(', ')} not of ${count}`);
  const all = runSchedule(settings);
  const byIndex = new Map();
  dirs.forEach((d, k) => {
    const index = parts[k].settings.shard.index;
    if (byIndex.has(index)) problems.push(`shard ${index}/${count} given twice (${byIndex.get(index)} and ${d})`);
    else byIndex.set(index, d);
  });
  const missing = [];
  for (let index = 1; index <= count; index++) if (!byIndex.has(index)) missing.push(index);
  if (missing.length) problems.push(`missing shard${missing.length > 1 ? 's' : ''} ${missing.map((m) => `${m}/${count}`).join(', ')}`);
  const incomplete = [];
  dirs.forEach((d, k) => {
    const { index } = parts[k].settings.shard;
    const share = new Set(shard(all, index, count).map((g) => g.id));
    const skipped = new Set((parts[k].skipped || []).map((g) => g.id));
    const ids = new Set(idsOf(k));
    const strays = [...ids].filter((id) => !share.has(id));
    if (strays.length) problems.push(`${d} (shard ${index}/${count}) holds game ${strays[0]}, which is not of its share`);
    const want = [...share].filter((id) => !skipped.has(id));
    const played = want.filter((id) => ids.has(id)).length;
    if (played < want.length) {
      incomplete.push({ index, played, of: want.length });
      const why = parts[k].stopped ? `, stopped: ${parts[k].stopped}` : '';
      problems.push(`shard ${index}/${count} (${d}) has ${played} of its ${want.length} games${why}`);
    }
  });
  if (problems.length && !partial) throw new UsageError(`the shards are not a whole run: ${problems.join('; ')} (--partial merges them anyway)`);
  if (!problems.length) return { shard: null, scheduled: all.length, problems };
  return {
    shard: { partial: true, count, merged: [...byIndex.keys()].sort((a, b) => a - b), missing, incomplete },
    scheduled: all.length, problems,
  };
}

// traffic.log of the merge: the shards' logs one after the other, each
// behind a line naming its shard.  Copied in pieces: logs can be large.
function joinTraffic(dirs, parts, dest) {
  const file = path.join(dest, 'traffic.log');
  const to = fs.openSync(file, 'w');
  try {
    const buffer = Buffer.alloc(1 << 20);
    dirs.forEach((d, k) => {
      const s = parts[k].settings.shard;
      fs.writeSync(to, `0 #runner: the traffic of shard ${s.index}/${s.count} from ${path.resolve(d)}\n`);
      let from;
      try { from = fs.openSync(path.join(d, 'traffic.log'), 'r'); } catch (e) { return; }
      try {
        let n;
        while ((n = fs.readSync(from, buffer, 0, buffer.length, null)) > 0) fs.writeSync(to, buffer, 0, n);
      } finally {
        fs.closeSync(from);
      }
    });
  } finally {
    fs.closeSync(to);
  }
}

// Joins the outputs of shards into one directory.
// finish(summary, dir, quiet) prints the closing lines and writes the report.
function merge(words, finish) {
  const { dirs, dest, partial } = mergeWords(words);
  checkPlaces(dirs, dest);
  const parts = dirs.map((d) => out.readSummary(d));
  const key = (s) => JSON.stringify({ ...s.settings, shard: null });
  const odd = parts.find((p) => key(p) !== key(parts[0]));
  if (odd) throw new UsageError('the directories hold different runs (their settings differ)');
  const logs = dirs.map((d) => readGameLog(path.join(d, 'games.jsonl')));
  const whole = checkShards(dirs, parts, (k) => logs[k].map((g) => g.id), partial);
  for (const p of whole.problems) console.log(`partial merge: ${p}`);
  const games = [];
  const texts = new Map();
  // A shard given twice (--partial) counts once.
  const taken = new Set();
  dirs.forEach((d, k) => {
    if (taken.has(parts[k].settings.shard.index)) return;
    taken.add(parts[k].settings.shard.index);
    const pgn = out.pgnById(path.join(d, 'games.pgn'));
    for (const g of logs[k]) {
      if (texts.has(g.id)) throw new UsageError(`game ${g.id} is in more than one directory`);
      games.push(g);
      texts.set(g.id, pgn.get(g.id));
    }
  });
  games.sort((x, y) => x.id - y.id);
  lockOutput(dest);
  const base = {
    ...parts[0], settings: { ...parts[0].settings, shard: whole.shard }, skipped: parts.flatMap((p) => p.skipped),
    scheduled: whole.scheduled, merged: dirs.map((d) => path.resolve(d)), stopped: null,
  };
  // The games in the order of the schedule: the SPRT decides at the first
  // pair that crosses a bound, as one process playing the pairs in order
  // would have; the pairs after it are the price of shards that play on.
  const settings = base.settings;
  const totals = new Totals(settings.engines.map((e) => e.name), base.pairList, settings.sprt, { paired: settings.paired !== false });
  for (const g of games) totals.add(g);
  for (const p of parts) for (const k of LATENCIES) if (p.latencyHistograms?.[k]) totals.latency[k].addAll(new Histogram(p.latencyHistograms[k]));
  const summary = { ...base, ...totals.summary(), loopDelayMs: null };
  if (summary.sprt && summary.sprt.decision) {
    summary.stopped = `SPRT: ${summary.sprt.decision} accepted after ${summary.sprt.decidedAfter} pairs of ${summary.sprt.pairs} played`;
  }
  try {
    out.writeWhole(path.join(dest, 'games.pgn'), games.map((g) => texts.get(g.id)).filter(Boolean).join('\n'));
    out.writeWhole(path.join(dest, 'games.jsonl'), games.map((g) => `${JSON.stringify(g)}\n`).join(''));
    out.writeWhole(path.join(dest, 'summary.json'), out.toJson(summary));
    joinTraffic(dirs, parts, dest);
  } catch (e) {
    throw new OutputError(`cannot write the merge into ${dest}: ${e.code || e.message}`);
  }
  finish(summary, dest, false);
  return 0;
}

module.exports = { merge, checkShards };
