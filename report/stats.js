// The numbers of a match report: each engine's and each pairing's wins,
// draws and losses, score, Elo difference with its 95% interval and the
// likelihood of superiority, and the endings counted by kind.
'use strict';

// Two-sided 95% quantile of the normal distribution.
const Z95 = 1.959963984540054;

// Elo difference that an expected score s (0..1) stands for; +-Infinity at
// a whole or zero score.
function eloFromScore(s) {
  if (s >= 1) return Infinity;
  if (s <= 0) return -Infinity;
  return 400 * Math.log10(s / (1 - s));
}

// Error function, by Abramowitz and Stegun 7.1.26 (error below 1.5e-7).
function erf(x) {
  const t = 1 / (1 + 0.3275911 * Math.abs(x));
  const y = 1 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))))
    * Math.exp(-x * x);
  return x < 0 ? -y : y;
}

// Statistics of w wins, d draws and l losses: {games, wins, draws, losses,
// score (points), fraction, elo, low, high, los}.  The interval is that of
// the mean score per game (normal approximation, the games' own variance),
// turned into Elo; the likelihood of superiority compares wins and losses
// alone.  With no games the fraction, Elo and interval are null, and so is
// the interval when every game had the same result; with no decisive game
// the likelihood is one half.
function matchStats(w, d, l) {
  const n = w + d + l;
  const out = { games: n, wins: w, draws: d, losses: l, score: w + d / 2, fraction: null, elo: null, low: null, high: null, los: null };
  if (n === 0) return out;
  const s = out.score / n;
  const variance = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n;
  const margin = Z95 * Math.sqrt(variance / n);
  out.fraction = s;
  out.elo = eloFromScore(s);
  // Games that all ended alike show no spread to build an interval on.
  if (variance > 0) {
    out.low = eloFromScore(s - margin);
    out.high = eloFromScore(s + margin);
  }
  out.los = w + l === 0 ? 0.5 : 0.5 * (1 + erf((w - l) / Math.sqrt(2 * (w + l))));
  return out;
}

// Points of White in a result, or null for an unfinished game.
function whitePoints(result) {
  return { '1-0': 1, '0-1': 0, '1/2-1/2': 0.5 }[result] ?? null;
}

// Endings always listed, in this order; others follow when they occur.
const TERMINATIONS = ['mate', 'stalemate', 'repetition', '50 moves', 'material', 'adjudication', 'time',
  'illegal move', 'crash', 'resignation', 'other', 'unfinished'];

// Counts one game's points (1, 0.5, 0) into a tally {w, d, l}.
function addOutcome(tally, points) {
  if (points === 1) tally.w++; else if (points === 0) tally.l++; else tally.d++;
}

// The match's numbers, counted one game of read.js at a time; summary()
// gives {engines: [{name, ...stats}] in order of first appearance,
// pairings: [{first, second, ...stats of first}], terminations: [[kind,
// count]], unfinished}.
class Tally {
  constructor() {
    this.engines = new Map();
    this.pairings = new Map();
    this.endings = new Map(TERMINATIONS.map((k) => [k, 0]));
    this.unfinished = 0;
  }

  engine(name) {
    if (!this.engines.has(name)) this.engines.set(name, { name, w: 0, d: 0, l: 0 });
    return this.engines.get(name);
  }

  add(g) {
    this.endings.set(g.termination, (this.endings.get(g.termination) || 0) + 1);
    const p = whitePoints(g.result);
    if (p === null) { this.unfinished++; return; }
    addOutcome(this.engine(g.white), p);
    addOutcome(this.engine(g.black), 1 - p);
    // A pairing is told from the side of the engine seen first.
    const order = [...this.engines.keys()];
    const [first, second] = [g.white, g.black].sort((a, b) => order.indexOf(a) - order.indexOf(b));
    const key = JSON.stringify([first, second]);
    if (!this.pairings.has(key)) this.pairings.set(key, { first, second, w: 0, d: 0, l: 0 });
    addOutcome(this.pairings.get(key), first === g.white ? p : 1 - p);
  }

  summary() {
    const withStats = ({ w, d, l, ...names }) => ({ ...names, ...matchStats(w, d, l) });
    return {
      engines: [...this.engines.values()].map(withStats),
      pairings: [...this.pairings.values()].map(withStats),
      terminations: [...this.endings],
      unfinished: this.unfinished,
    };
  }
}

// The numbers of a list of games.
function summarize(games) {
  const tally = new Tally();
  for (const g of games) tally.add(g);
  return tally.summary();
}

module.exports = { matchStats, eloFromScore, erf, summarize, Tally };
