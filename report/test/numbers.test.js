// The report's numbers against known values and the tallies of engines and
// pairings.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const stats = require('@korvelan/match/stats');
const { figures, summarize } = require('../stats.js');
const { readMatch } = require('../read.js');

const near = (actual, want, tol, what) => assert.ok(Math.abs(actual - want) <= tol, `${what}: ${actual}, want ${want}`);

test('the figures are the match runner\'s, labelled with their model', () => {
  // The report shows what the runner's statistics module gives, in pairs
  // where the pairs are known and game by game where not.
  for (const record of [{ wins: 6, draws: 2, losses: 2 }, { wins: 2, penta: [0, 0, 0, 0, 1] }, { wins: 16, draws: 14, losses: 10, penta: [1, 3, 8, 6, 2] }]) {
    const s = stats.summarize(record);
    const f = figures(record);
    assert.deepStrictEqual([f.games, f.score, f.fraction, f.elo, f.low, f.high, f.los, f.model],
      [s.games, s.points, s.score, s.elo, s.eloLow, s.eloHigh, s.los, stats.modelLabel(s)]);
  }
  assert.strictEqual(figures({ wins: 2, penta: [0, 0, 0, 0, 1] }).model, 'pentanomial, 1 pair');
  assert.strictEqual(figures({ wins: 2 }).model, 'trinomial, 2 games');
  assert.deepStrictEqual(figures({}), {
    games: 0, wins: 0, draws: 0, losses: 0, score: 0, fraction: null, elo: null, low: null, high: null, los: null, model: '',
  });
  // Games 1 and 2 a pair: +2=0-0 in one pair, no certainty claimed.
  const game = (round, white, black, result) => ({ round, white, black, result, termination: 'mate' });
  const pairOf = (g) => Math.ceil(Number(g.round) / 2);
  const t = summarize([game('1', 'A', 'B', '1-0'), game('2', 'B', 'A', '0-1'), game('3', 'A', 'B', '1-0')], pairOf);
  const p = t.pairings[0];
  assert.deepStrictEqual([p.wins, p.model], [3, 'pentanomial, 1 pair']);
  assert.ok(p.high === Infinity && p.low < p.elo && p.los < 0.9, `LOS ${p.los}`);
});

test('engines and pairings counted from the games, in both colours', () => {
  const games = [...readMatch(path.join(__dirname, 'fixtures', 'referee.pgn')).games,
    ...readMatch(path.join(__dirname, 'fixtures', 'xboard.pgn')).games];
  const s = summarize(games);
  assert.deepStrictEqual(s.engines.map((e) => [e.name, e.games, e.wins, e.draws, e.losses, e.score]), [
    ['korvelan', 5, 2, 2, 1, 3],
    ['braskovel', 3, 1, 1, 1, 1.5],
    ['Fairy-Max 5.0b', 2, 0, 1, 1, 0.5],
  ]);
  assert.deepStrictEqual(s.pairings.map((p) => [p.first, p.second, p.wins, p.draws, p.losses]), [
    ['korvelan', 'braskovel', 1, 1, 1],
    ['korvelan', 'Fairy-Max 5.0b', 1, 1, 0],
  ]);
  const endings = Object.fromEntries(s.terminations);
  assert.deepStrictEqual([endings.mate, endings.adjudication, endings.crash, endings.time, endings.repetition, endings.stalemate],
    [1, 1, 1, 1, 1, 0]);
});
