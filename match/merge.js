// `run.js merge DIR... --out DIR`: joins the outputs of the shards of one
// run into one games.pgn, summary.json and report.
'use strict';
const fs = require('fs');
const path = require('path');
const { UsageError } = require('./cli');
const out = require('./outputs');
const { Totals, Histogram, readGameLog, LATENCIES } = require('./totals');

// Joins the outputs of shards into one directory.
// finish(summary, dir, quiet) prints the closing lines and writes the report.
function merge(words, finish) {
  const i = words.indexOf('--out');
  const dirs = words.filter((w, k) => k !== i && k !== i + 1);
  if (i < 0 || !words[i + 1] || !dirs.length) throw new UsageError('usage: merge DIR... --out DIR');
  const parts = dirs.map((d) => out.readSummary(d));
  const key = (s) => JSON.stringify({ ...s.settings, shard: null });
  const odd = parts.find((p) => key(p) !== key(parts[0]));
  if (odd) throw new UsageError('the directories hold different runs (their settings differ)');
  const games = [];
  const texts = new Map();
  dirs.forEach((d) => {
    const pgn = out.pgnById(path.join(d, 'games.pgn'));
    for (const g of readGameLog(path.join(d, 'games.jsonl'))) {
      if (texts.has(g.id)) throw new UsageError(`game ${g.id} is in more than one directory`);
      games.push(g);
      texts.set(g.id, pgn.get(g.id));
    }
  });
  games.sort((x, y) => x.id - y.id);
  const dest = words[i + 1];
  fs.mkdirSync(dest, { recursive: true });
  const base = { ...parts[0], settings: { ...parts[0].settings, shard: null }, skipped: parts.flatMap((p) => p.skipped), scheduled: parts.reduce((a, p) => a + p.scheduled, 0), merged: dirs.map((d) => path.resolve(d)), stopped: null };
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
  out.writeWhole(path.join(dest, 'games.pgn'), games.map((g) => texts.get(g.id)).filter(Boolean).join('\n'));
  out.writeWhole(path.join(dest, 'games.jsonl'), games.map((g) => `${JSON.stringify(g)}\n`).join(''));
  out.writeWhole(path.join(dest, 'summary.json'), out.toJson(summary));
  finish(summary, dest, false);
  return 0;
}

module.exports = { merge };
