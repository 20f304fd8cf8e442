// The report's numbers against known values and the tallies of engines and
// pairings.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { matchStats, eloFromScore, erf, summarize } = require('../stats.js');
const { readMatch } = require('../read.js');

const near = (actual, want, tol, what) => assert.ok(Math.abs(actual - want) <= tol, `${what}: ${actual}, want ${want}`);

test('Elo of a score and the error function', () => {
  near(eloFromScore(0.75), 190.849, 0.001, 'Elo of 75%'); // 3:1 odds
  near(eloFromScore(0.64), 99.951, 0.001, 'Elo of 64%');
  assert.strictEqual(eloFromScore(0.5), 0);
  near(eloFromScore(0.25), -190.849, 0.001, 'Elo of 25%');
  assert.strictEqual(eloFromScore(1), Infinity);
  assert.strictEqual(eloFromScore(0), -Infinity);
  for (const [x, want] of [[0, 0], [0.5, 0.5204999], [1, 0.8427008], [2, 0.9953223], [-1, -0.8427008]]) near(erf(x), want, 2e-7, `erf(${x})`);
});

test('score, Elo, 95% interval and likelihood of superiority', () => {
  // [wins, draws, losses] -> [score, Elo, low, high, LOS]
  const cases = [
    [[6, 2, 2], [7, 147.191, -33.399, 504.033, 0.921350]], // LOS = (1 + erf(1)) / 2
    [[1, 1, 0], [1.5, 190.849, -67.889, Infinity, 0.841345]],
    [[10, 20, 5], [20, 49.975, -23.941, 128.758, 0.901647]],
    [[12, 40, 28], [32, -70.437, -126.423, -17.866, 0.005706]],
    [[0, 10, 0], [5, 0, null, null, 0.5]], // no decisive game, no spread
    [[3, 0, 0], [3, Infinity, null, null, 0.958368]],
  ];
  for (const [[w, d, l], [score, elo, low, high, los]] of cases) {
    const s = matchStats(w, d, l);
    const what = `+${w} =${d} -${l}`;
    assert.deepStrictEqual([s.games, s.wins, s.draws, s.losses, s.score], [w + d + l, w, d, l, score], what);
    for (const [k, want] of Object.entries({ elo, low, high })) {
      if (Number.isFinite(want)) near(s[k], want, 0.001, `${what} ${k}`);
      else assert.strictEqual(s[k], want, `${what} ${k}`);
    }
    near(s.los, los, 1e-6, `${what} LOS`);
  }
  assert.deepStrictEqual(matchStats(0, 0, 0), {
    games: 0, wins: 0, draws: 0, losses: 0, score: 0, fraction: null, elo: null, low: null, high: null, los: null,
  });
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
