// What a run writes to its output directory: games.pgn (a game appended as
// it ends), summary.json (the settings, every game, the statistics and the
// SPRT state, replaced whole after each game) and report.html.
// Also the tallies the statistics are worked from, and the merge of shards.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { formatPgn, splitGames, parseGame } = require('./pgn');
const { pgnTimeControl } = require('./timecontrol');
const { summarize, sprtState } = require('./stats');
const { START_FEN } = require('./openings');

// The PGN text of a finished game.
function gamePgn(job, record, date = new Date()) {
  const tcW = pgnTimeControl(job.white.tc);
  const tcB = pgnTimeControl(job.black.tc);
  const headers = [
    ['Event', 'match'],
    ['Site', os.hostname()],
    ['Date', date.toISOString().slice(0, 10).replace(/-/g, '.')],
    ['Round', String(job.id)],
    ['White', job.white.name],
    ['Black', job.black.name],
    ['Result', record.result],
  ];
  if (record.startFen !== START_FEN) headers.push(['SetUp', '1'], ['FEN', record.startFen]);
  if (tcW === tcB) headers.push(['TimeControl', tcW]);
  else headers.push(['WhiteTimeControl', tcW], ['BlackTimeControl', tcB]);
  headers.push(['Termination', record.termination], ['PlyCount', String(record.plies)]);
  return formatPgn(headers, record.sans, record.comments, record);
}

// Points of a result for White.
const whitePoints = (result) => ({ '1-0': 1, '0-1': 0, '1/2-1/2': 0.5 }[result]);

// Statistics of every pairing (from its first engine's view) and of every
// engine against the field, from the game entries of a summary.
function tallies(games, names, pairList) {
  const blank = () => ({ wins: 0, draws: 0, losses: 0, penta: [0, 0, 0, 0, 0] });
  const byPairing = pairList.map(() => blank());
  const byEngine = names.map(() => blank());
  const pairs = new Map();
  const add = (t, pts) => { if (pts === 1) t.wins++; else if (pts === 0) t.losses++; else t.draws++; };
  for (const g of games) {
    const w = whitePoints(g.result);
    if (w === undefined) continue;
    const [a, b] = pairList[g.pairing];
    const aPts = g.white === a ? w : 1 - w;
    add(byPairing[g.pairing], aPts);
    add(byEngine[a], aPts);
    add(byEngine[b], 1 - aPts);
    const p = pairs.get(g.pair) || { pairing: g.pairing, points: [] };
    p.points.push(aPts);
    pairs.set(g.pair, p);
  }
  for (const p of pairs.values()) {
    if (p.points.length !== 2) continue;
    const k = Math.round((p.points[0] + p.points[1]) * 2);
    const [a, b] = pairList[p.pairing];
    byPairing[p.pairing].penta[k]++;
    byEngine[a].penta[k]++;
    byEngine[b].penta[4 - k]++;
  }
  return {
    pairings: pairList.map(([a, b], i) => ({ first: names[a], second: names[b], ...summarize(byPairing[i]) })),
    engines: names.map((name, i) => ({ name, ...summarize(byEngine[i]) })),
  };
}

// Median and 99th percentile of a list of milliseconds.
function percentiles(list) {
  if (!list.length) return { count: 0, median: null, p99: null, max: null };
  const s = list.slice().sort((x, y) => x - y);
  const at = (q) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)];
  return { count: s.length, median: at(0.5), p99: at(0.99), max: s[s.length - 1] };
}

// The summary object of a run from its settings and game entries.
function buildSummary(base, games, latencies) {
  const sorted = games.slice().sort((x, y) => x.id - y.id);
  const t = tallies(sorted, base.settings.engines.map((e) => e.name), base.pairList);
  const sprt = base.settings.sprt ? { ...base.settings.sprt, ...sprtState(base.settings.sprt, t.pairings[0].penta) } : null;
  // The peak resident memory of each engine over its games.
  const peak = (i) => sorted.reduce((m, g) => Math.max(m, (g.white === i && g.peakKiB?.[0]) || 0, (g.black === i && g.peakKiB?.[1]) || 0), 0);
  const engines = t.engines.map((e, i) => ({ ...e, peakKiB: peak(i) }));
  return {
    ...base, games: sorted, pairings: t.pairings, engines, sprt,
    timeLosses: sorted.filter((g) => g.termination === 'time forfeit').length,
    // Hangs (no move within the clock and the margin) beside the time losses.
    hangs: sorted.filter((g) => g.failure && g.failure.kind === 'hang').length,
    // Engine processes that outlived their games, even SIGKILL.
    leftRunning: sorted.flatMap((g) => (g.leftRunning || []).map((x) => ({ game: g.id, ...x }))),
    failures: sorted.filter((g) => g.failure).length,
    latencyMs: percentiles(latencies),
  };
}

// JSON with infinite Elo figures written as strings.
function toJson(value) {
  return JSON.stringify(value, (k, v) => (typeof v === 'number' && !Number.isFinite(v) ? String(v) : v), 2) + '\n';
}

function fromJson(text) {
  return JSON.parse(text, (k, v) => (v === 'Infinity' ? Infinity : v === '-Infinity' ? -Infinity : v));
}

// Replaces a file whole: written beside it, then renamed over it, so a
// killed runner leaves the old or the new text, never half of one.
function writeWhole(file, text) {
  const tmp = `${file}.${process.pid}.tmp`;
  try {
    fs.writeFileSync(tmp, text);
    fs.renameSync(tmp, file);
  } catch (e) {
    fs.rmSync(tmp, { force: true });
    throw e;
  }
}

function readSummary(dir) {
  const file = path.join(dir, 'summary.json');
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (e) {
    throw new Error(`no summary.json in ${dir}`);
  }
  return fromJson(text);
}

// The PGN texts of a games.pgn by game id (its Round tag).
function pgnById(file) {
  const out = new Map();
  if (!fs.existsSync(file)) return out;
  for (const { text } of splitGames(fs.readFileSync(file, 'latin1'))) {
    const id = Number(parseGame(text).tags.Round);
    if (id) out.set(id, text.trim() + '\n');
  }
  return out;
}

// Writes report.html with the report maker; returns its path or null.
function writeReport(dir) {
  try {
    return require('@korvelan/report').writeReport(path.join(dir, 'games.pgn'), { out: path.join(dir, 'report.html') });
  } catch (err) {
    console.error(`match: no report: ${err.message}`);
    return null;
  }
}

module.exports = {
  gamePgn, tallies, percentiles, buildSummary, toJson, fromJson, writeWhole, readSummary, pgnById, writeReport,
};
