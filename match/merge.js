// `run.js merge DIR... --out DIR`: joins the outputs of the shards of one
// run into one games.pgn, summary.json and report.
'use strict';
const fs = require('fs');
const path = require('path');
const { UsageError } = require('./cli');
const out = require('./outputs');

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
  dirs.forEach((d, k) => {
    const pgn = out.pgnById(path.join(d, 'games.pgn'));
    for (const g of parts[k].games) {
      if (texts.has(g.id)) throw new UsageError(`game ${g.id} is in more than one directory`);
      games.push(g);
      texts.set(g.id, pgn.get(g.id));
    }
  });
  const dest = words[i + 1];
  fs.mkdirSync(dest, { recursive: true });
  const base = { ...parts[0], settings: { ...parts[0].settings, shard: null }, skipped: parts.flatMap((p) => p.skipped), scheduled: parts.reduce((a, p) => a + p.scheduled, 0), merged: dirs.map((d) => path.resolve(d)) };
  const latencies = parts.flatMap((p) => p.latencies || []);
  const summary = out.buildSummary(base, games, latencies);
  const sorted = summary.games.map((g) => texts.get(g.id)).filter(Boolean);
  out.writeWhole(path.join(dest, 'games.pgn'), sorted.join('\n'));
  out.writeWhole(path.join(dest, 'summary.json'), out.toJson({ ...summary, latencies }));
  finish(summary, dest, false);
  return 0;
}

module.exports = { merge };
