// The numbers of a match report: each engine's and each pairing's wins,
// draws and losses, score, and the Elo difference with its 95% interval
// and the likelihood of superiority from the match runner's statistics,
// the same figures its console and summary.json show; and the endings
// counted by kind.  Games are counted in pairs (the pentanomial model)
// where the runner's game log beside the PGN says which games form a pair,
// else one by one (the trinomial model); each figure names its model.
'use strict';
const { summarize: statistics, modelLabel, sprtState } = require('@korvelan/match/stats');

// Points of White in a result, or null for an unfinished game.
function whitePoints(result) {
  return { '1-0': 1, '0-1': 0, '1/2-1/2': 0.5 }[result] ?? null;
}

// Endings always listed, in this order; others follow when they occur.
const TERMINATIONS = ['mate', 'stalemate', 'repetition', '50 moves', 'material', 'adjudication', 'time',
  'illegal move', 'crash', 'resignation', 'other', 'unfinished'];

const blank = () => ({ wins: 0, draws: 0, losses: 0, penta: [0, 0, 0, 0, 0] });

// Counts one game's points (1, 0.5, 0) into a record.
function addOutcome(record, points) {
  if (points === 1) record.wins++; else if (points === 0) record.losses++; else record.draws++;
}

// The figures of a record as the report shows them: {games, wins, draws,
// losses, score (points), fraction, elo, low, high, los, model (its label)}.
function figures(record) {
  const s = statistics(record);
  return {
    games: s.games, wins: s.wins, draws: s.draws, losses: s.losses, score: s.points, fraction: s.score,
    elo: s.elo, low: s.eloLow, high: s.eloHigh, los: s.los, model: s.units ? modelLabel(s) : '',
  };
}

// The match's numbers, counted one game of read.js at a time; summary()
// gives {engines: [{name, ...figures}] in the order named, then of first
// appearance,
// pairings: [{first, second, ...figures of first}], terminations: [[kind,
// count]], unfinished}.  pairOf(game) gives the pair a game belongs to
// (the runner's game log), or null when the games are not in pairs; names
// are engines known beforehand, in the order they are told (the run's).
class Tally {
  constructor(pairOf = () => null, names = []) {
    this.pairOf = pairOf;
    this.engines = new Map();
    for (const name of names) this.engine(name);
    this.pairings = new Map();
    this.halves = new Map();
    this.endings = new Map(TERMINATIONS.map((k) => [k, 0]));
    this.unfinished = 0;
  }

  engine(name) {
    if (!this.engines.has(name)) this.engines.set(name, { name, ...blank() });
    return this.engines.get(name);
  }

  add(g) {
    this.endings.set(g.termination, (this.endings.get(g.termination) || 0) + 1);
    const p = whitePoints(g.result);
    if (p === null) { this.unfinished++; return; }
    this.engine(g.white);
    this.engine(g.black);
    // A pairing is told from the side of the engine seen first.
    const order = [...this.engines.keys()];
    const [first, second] = [g.white, g.black].sort((a, b) => order.indexOf(a) - order.indexOf(b));
    const key = JSON.stringify([first, second]);
    if (!this.pairings.has(key)) this.pairings.set(key, { first, second, ...blank() });
    const pairing = this.pairings.get(key);
    const pts = first === g.white ? p : 1 - p;
    addOutcome(pairing, pts);
    addOutcome(this.engines.get(first), pts);
    addOutcome(this.engines.get(second), 1 - pts);
    const pair = this.pairOf(g);
    if (pair == null) return;
    const half = this.halves.get(pair);
    if (half === undefined) { this.halves.set(pair, pts); return; }
    this.halves.delete(pair);
    const k = Math.round((half + pts) * 2);
    pairing.penta[k]++;
    this.engines.get(first).penta[k]++;
    this.engines.get(second).penta[4 - k]++;
  }

  // The run's SPRT (summary.json's sprt: its settings and the decision it
  // took, pair by pair) on the first pairing's pairs counted here:
  // {model, elo0, elo1, llr, lower, upper, pairs, decision, decidedAfter}.
  sprt(run) {
    const [pairing] = this.pairings.values();
    const penta = pairing ? pairing.penta : [0, 0, 0, 0, 0];
    return {
      model: run.model || 'logistic', elo0: run.elo0, elo1: run.elo1, ...sprtState(run, penta),
      pairs: penta.reduce((a, c) => a + c, 0), decision: run.decision ?? null, decidedAfter: run.decidedAfter ?? null,
    };
  }

  summary() {
    const withFigures = ({ wins, draws, losses, penta, ...names }) => ({ ...names, ...figures({ wins, draws, losses, penta }) });
    return {
      // Engines named beforehand that finished no game are left out.
      engines: [...this.engines.values()].filter((e) => e.wins + e.draws + e.losses).map(withFigures),
      pairings: [...this.pairings.values()].map(withFigures),
      terminations: [...this.endings],
      unfinished: this.unfinished,
    };
  }
}

// The numbers of a list of games.
function summarize(games, pairOf) {
  const tally = new Tally(pairOf);
  for (const g of games) tally.add(g);
  return tally.summary();
}

module.exports = { figures, summarize, Tally };
