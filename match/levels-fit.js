#!/usr/bin/env node
// The strength levels' calibration (tools/calibrate.sh): plans the games of
// a round and fits one rating per level to the games played so far.
//
//   node match/levels-fit.js plan LEVELS.json ROUND PAIRS ENGINES [--levels N,N] DIR...
//   node match/levels-fit.js fit LEVELS.json CONTROL ENGINES [--write] DIR...
//
// Players are named ENGINE-LN (level N of an engine's adapter) and
// stockfish-E (Stockfish at UCI_Elo E, a fixed anchor).  The fit is the
// logistic (Elo) model by maximum likelihood over every game of the
// directories' games.jsonl, all levels at once, so that a level that met
// only other levels is placed through them; a draw counts half a point,
// and one drawn pseudo-game per pairing keeps a clean sweep finite.  The
// interval is 95% from the likelihood's curvature.
'use strict';
const fs = require('fs');
const path = require('path');
const { readGameLog } = require('./totals');
const { eloToScore } = require('./stats');

const ANCHOR = /^stockfish-(\d+)$/;
const ANCHOR_MIN = 1350; // Stockfish 15.1's lowest UCI_Elo
const ANCHOR_MAX = 3190;
// A level estimated this far below the lowest anchor or lower meets the
// levels above it instead of Stockfish.
const ANCHOR_REACH = 100;
// Such a level within this of the lowest anchor meets it as well: a score
// near a tenth places it on the scale itself, not only through the levels.
const ANCHOR_STRETCH = 400;
const SPREAD = 100; // anchors at the estimate less and plus this
const RELABEL_MISS = 100;
const K = Math.log(10) / 400;
// The openings the pairs start from, by their line's number.
const OPENINGS = path.join(__dirname, '..', 'data', 'openings.epd');

const levelName = (engine, level) => `${engine}-L${level}`;

function readGames(dirs) {
  const games = [];
  for (const d of dirs) {
    for (const g of readGameLog(path.join(d, 'games.jsonl'))) {
      const white = g.result === '1-0' ? 1 : g.result === '0-1' ? 0 : g.result === '1/2-1/2' ? 0.5 : null;
      if (white !== null) games.push({ a: g.whiteName, b: g.blackName, score: white });
    }
  }
  return games;
}

// Solves m x = v by Gaussian elimination with partial pivoting.
function solve(m, v) {
  const n = v.length;
  const a = m.map((row, i) => [...row, v[i]]);
  for (let c = 0; c < n; c++) {
    let p = c;
    for (let r = c + 1; r < n; r++) if (Math.abs(a[r][c]) > Math.abs(a[p][c])) p = r;
    [a[c], a[p]] = [a[p], a[c]];
    for (let r = c + 1; r < n; r++) {
      const f = a[r][c] / a[c][c];
      for (let k = c; k <= n; k++) a[r][k] -= f * a[c][k];
    }
  }
  const x = new Array(n).fill(0);
  for (let r = n - 1; r >= 0; r--) {
    let s = a[r][n];
    for (let k = r + 1; k < n; k++) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return x;
}

// Maximum-likelihood ratings of every player not an anchor:
// {name: {rating, low, high, games, points}}.
function fitRatings(games) {
  const free = [...new Set(games.flatMap((g) => [g.a, g.b]))].filter((n) => !ANCHOR.test(n)).sort();
  const index = new Map(free.map((n, i) => [n, i]));
  const pairings = new Map();
  for (const g of games) pairings.set([g.a, g.b].sort().join('\n'), [g.a, g.b]);
  const all = [...games, ...[...pairings.values()].map(([a, b]) => ({ a, b, score: 0.5, pseudo: true }))];
  const r = free.map(() => 1500);
  const ratingOf = (n) => (index.has(n) ? r[index.get(n)] : Number(ANCHOR.exec(n)[1]));
  let info = [];
  for (let iter = 0; iter < 100; iter++) {
    const grad = free.map(() => 0);
    info = free.map(() => free.map(() => 0));
    for (const g of all) {
      const e = eloToScore(ratingOf(g.a) - ratingOf(g.b));
      const w = K * K * e * (1 - e);
      const ia = index.get(g.a), ib = index.get(g.b);
      if (ia !== undefined) { grad[ia] += K * (g.score - e); info[ia][ia] += w; }
      if (ib !== undefined) { grad[ib] -= K * (g.score - e); info[ib][ib] += w; }
      if (ia !== undefined && ib !== undefined) { info[ia][ib] -= w; info[ib][ia] -= w; }
    }
    if (!free.length) break;
    const step = solve(info, grad);
    let most = 0;
    step.forEach((s, i) => {
      const c = Math.max(-300, Math.min(300, s));
      r[i] += c;
      most = Math.max(most, Math.abs(c));
    });
    if (most < 0.01) break;
  }
  const out = {};
  free.forEach((n, i) => {
    const unit = new Array(free.length).fill(0);
    unit[i] = 1;
    const sd = Math.sqrt(solve(info, unit)[i]);
    const own = games.filter((g) => g.a === n || g.b === n);
    const points = own.reduce((s, g) => s + (g.a === n ? g.score : 1 - g.score), 0);
    out[n] = { rating: r[i], low: r[i] - 1.96 * sd, high: r[i] + 1.96 * sd, games: own.length, points };
  });
  return out;
}

const clampAnchor = (e) => Math.max(ANCHOR_MIN, Math.min(ANCHOR_MAX, Math.round(e / 10) * 10));

// The games of one round: for every engine and level, PAIRS opening pairs
// split between its opponents.  A level whose estimate (the fit of the
// rounds before, or its label in the first) reaches the anchors meets
// Stockfish just below and above it; a lower one meets the two levels next
// above it, and the lowest anchor too when it is within ANCHOR_STRETCH.
// `only` (level numbers) plays those levels alone, placed among the
// others' games in dirs.  Lines: JOB OPENING PLAYER@UCI_ELO PLAYER@UCI_ELO.
function plan(levels, round, pairs, engines, dirs, only = null) {
  const fitted = round > 1 ? fitRatings(readGames(dirs)) : {};
  const openings = fs.readFileSync(OPENINGS, 'utf8').split('\n').filter((l) => l.trim() && !l.startsWith('#')).length;
  const lines = [];
  let job = 0;
  const count = levels.levels.length;
  for (const engine of engines) {
    // The strongest first: their games are the longest, and the last games
    // of a round leave cores idle.
    for (const row of [...levels.levels].reverse()) {
      if (only && !only.includes(row.level)) continue;
      const name = levelName(engine, row.level);
      const label = row[engine].rating;
      const estimate = fitted[name] ? fitted[name].rating : label;
      let opponents;
      if (estimate >= ANCHOR_MIN - ANCHOR_REACH || row.level >= count - 1) {
        opponents = [estimate - SPREAD, estimate + SPREAD].map((e) => `stockfish-${clampAnchor(e)}@${clampAnchor(e)}`);
      } else {
        opponents = [row.level + 1, row.level + 2].map((l) => `${levelName(engine, l)}@${levels.levels[l - 1][engine].rating}`);
        if (estimate >= ANCHOR_MIN - ANCHOR_STRETCH) opponents.push(`stockfish-${ANCHOR_MIN}@${ANCHOR_MIN}`);
      }
      for (let p = 0; p < pairs; p++) {
        job++;
        const opening = ((round * 7919 + job * 104729) % openings) + 1;
        lines.push(`r${round}-${String(job).padStart(4, '0')} ${opening} ${name}@${label} ${opponents[p % opponents.length]}`);
      }
    }
  }
  return lines;
}

// data/levels.json in its own layout: a row a level, a line an engine.
function formatLevels(levels, engines) {
  const num = (v) => v.toFixed(2);
  const cell = (c) => `{ ${Object.entries(c).map(([k, v]) => `"${k}": ${JSON.stringify(v)}`).join(', ')} }`;
  const rows = levels.levels.map((row) => {
    const head = `    { "level": ${row.level}, "replace": ${num(row.replace)}, "noise": ${row.noise}, "time": ${num(row.time)}, "guard": ${row.guard},`;
    const names = engines.filter((e) => row[e]);
    return [head, ...names.map((e, i) => `      "${e}": ${cell(row[e])}${i + 1 < names.length ? ',' : ' }'}`)].join('\n');
  });
  const top = Object.entries(levels).filter(([k]) => k !== 'levels').map(([k, v]) => `  "${k}": ${JSON.stringify(v)},`);
  return `{\n${top.join('\n')}\n  "levels": [\n${rows.join(',\n')}\n  ]\n}\n`;
}

// Puts the fit into the table: a label whose interval misses it by more
// than RELABEL_MISS, or one of no games at this control, becomes the
// fitted rating.  Returns the rows of the levels' table (docs/front-ends.md).
function apply(levels, fitted, control, engines) {
  const table = ['| level | engine | rating | fit | 95% interval | games | control |', '| --- | --- | --- | --- | --- | --- | --- |'];
  for (const row of levels.levels) {
    for (const engine of engines) {
      const f = fitted[levelName(engine, row.level)];
      if (!f) continue;
      const old = row[engine].rating;
      const [rating, low, high] = [f.rating, f.low, f.high].map(Math.round);
      // A label with no games behind it at this control is a placeholder:
      // the fit replaces it.
      const placeholder = !(row[engine].games > 0 && row[engine].control === control);
      const label = placeholder || old < low - RELABEL_MISS || old > high + RELABEL_MISS ? rating : old;
      row[engine] = { rating: label, fit: rating, low, high, games: f.games, control };
      const mark = label === old ? '' : ` (was ${old})`;
      table.push(`| ${row.level} | ${engine} | ${label}${mark} | ${rating} | [${low}, ${high}] | ${f.games} | ${control} |`);
    }
  }
  levels.control = control;
  return table;
}

function main(argv) {
  const [cmd, file, ...rest] = argv;
  const levels = JSON.parse(fs.readFileSync(file, 'utf8'));
  if (cmd === 'plan') {
    const [round, pairs, engines, ...more] = rest;
    const at = more.indexOf('--levels');
    const only = at < 0 ? null : more.splice(at, 2)[1].split(',').map(Number);
    console.log(plan(levels, Number(round), Number(pairs), engines.split(','), more, only).join('\n'));
  } else if (cmd === 'fit') {
    const [control, engines, ...more] = rest;
    const write = more.includes('--write');
    const dirs = more.filter((d) => d !== '--write');
    const fitted = fitRatings(readGames(dirs));
    const table = apply(levels, fitted, control, engines.split(','));
    console.log(table.join('\n'));
    if (write) fs.writeFileSync(file, formatLevels(levels, ['korvelan', 'braskovel']));
  } else {
    console.error('usage: levels-fit.js plan LEVELS.json ROUND PAIRS ENGINES [--levels N,N] DIR... | fit LEVELS.json CONTROL ENGINES [--write] DIR...');
    process.exit(2);
  }
}

if (require.main === module) main(process.argv.slice(2));

module.exports = { fitRatings, plan, formatLevels, apply, readGames };
