// The levels' calibration: the fit against values worked by hand, the plan's
// choice of opponents, and the table's relabelling and layout.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { fitRatings, plan, apply, formatLevels } = require('../levels-fit');

const near = (a, b, tol, what) => assert.ok(Math.abs(a - b) <= tol, `${what}: ${a} is not ${b}`);
const games = (n, a, b, score) => Array.from({ length: n }, (_, i) => ({ a, b, score: typeof score === 'function' ? score(i) : score }));

test('one level against one anchor: the logistic rating of its score with the pseudo-draw, and its interval', () => {
  // 30 of 40 and the pseudo-draw: 30.5 of 41, 1500 + 400 log10(30.5 / 10.5).
  const f = fitRatings(games(40, 'korvelan-L1', 'stockfish-1500', (i) => (i < 30 ? 1 : 0)))['korvelan-L1'];
  near(f.rating, 1500 + 400 * Math.log10(30.5 / 10.5), 0.01, 'rating');
  // 1.96 / sqrt(41 k^2 s (1 - s)), k = ln 10 / 400.
  const s = 30.5 / 41, k = Math.log(10) / 400;
  near(f.high - f.rating, 1.96 / Math.sqrt(41 * k * k * s * (1 - s)), 0.01, 'half interval');
  assert.deepStrictEqual([f.games, f.points], [40, 30]);
  // A clean sweep stays finite.
  assert.ok(Number.isFinite(fitRatings(games(10, 'braskovel-L8', 'stockfish-2000', 1))['braskovel-L8'].rating));
});

test('a level that met only the level above is placed through it, with a wider interval', () => {
  const f = fitRatings([...games(20, 'korvelan-L1', 'korvelan-L2', 0.5), ...games(20, 'stockfish-1600', 'korvelan-L2', 0.5)]);
  near(f['korvelan-L1'].rating, 1600, 0.01, 'L1');
  near(f['korvelan-L2'].rating, 1600, 0.01, 'L2');
  // Its variance is L2's and that of their difference, each of 21 even games.
  near(f['korvelan-L1'].high - 1600, Math.SQRT2 * (f['korvelan-L2'].high - 1600), 0.01, 'L1 interval');
});

const three = () => ({
  scale: 'Stockfish 15.1 UCI_Elo',
  control: 'not yet calibrated',
  levels: [
    { level: 1, replace: 1, noise: 400, time: 0.05, guard: false, korvelan: { rating: 990, low: 990, high: 990, games: 0 } },
    { level: 2, replace: 0.5, noise: 100, time: 0.3, guard: true, korvelan: { rating: 1400, low: 1400, high: 1400, games: 0 } },
    { level: 3, replace: 0, noise: 0, time: 1, guard: true, korvelan: { rating: 2000, low: 1900, high: 2100, games: 80, control: '20+0.2' } },
  ],
});

test('the first round: Stockfish 100 either side of a label, held to 1350; a level below its reach meets the two above', () => {
  const lines = plan(three(), 1, 2, ['korvelan'], []).map((l) => l.split(' ').slice(2).join(' '));
  assert.deepStrictEqual(lines, [
    'korvelan-L3@2000 stockfish-1900@1900', 'korvelan-L3@2000 stockfish-2100@2100',
    'korvelan-L2@1400 stockfish-1350@1350', 'korvelan-L2@1400 stockfish-1500@1500',
    'korvelan-L1@990 korvelan-L2@1400', 'korvelan-L1@990 korvelan-L3@2000',
  ]);
});

test('levels played alone (after a retune) meet the levels above, and Stockfish at 1350 when within 400 of it', () => {
  const opponents = (levels, only) => plan(levels, 1, 3, ['korvelan'], [], only).map((l) => l.split(' ').slice(2).join(' '));
  assert.deepStrictEqual(opponents(three(), [1]), ['korvelan-L1@990 korvelan-L2@1400', 'korvelan-L1@990 korvelan-L3@2000', 'korvelan-L1@990 stockfish-1350@1350']);
  const far = three();
  far.levels[0].korvelan.rating = 940;
  assert.deepStrictEqual(opponents(far, [1]), ['korvelan-L1@940 korvelan-L2@1400', 'korvelan-L1@940 korvelan-L3@2000', 'korvelan-L1@940 korvelan-L2@1400']);
});

test('a label the interval misses by more than 100, or one of no games at this control, becomes the fit; the file keeps its layout and reads back', () => {
  const levels = three();
  const fitted = {
    'korvelan-L1': { rating: 1200, low: 1100, high: 1300, games: 20 },
    'korvelan-L2': { rating: 1350.4, low: 1250, high: 1450, games: 30 },
    'korvelan-L3': { rating: 1890, low: 1800, high: 1980, games: 40 },
  };
  Object.assign(levels.levels[1].korvelan, { games: 12, control: '10+0.1' });
  Object.assign(levels.levels[2].korvelan, { control: '10+0.1' });
  const table = apply(levels, fitted, '10+0.1', ['korvelan']);
  assert.deepStrictEqual(levels.levels[0].korvelan, { rating: 1200, fit: 1200, low: 1100, high: 1300, games: 20, control: '10+0.1' });
  assert.strictEqual(levels.levels[1].korvelan.rating, 1400);
  assert.deepStrictEqual(table.slice(2), [
    '| 1 | korvelan | 1200 (was 990) | 1200 | [1100, 1300] | 20 | 10+0.1 |',
    '| 2 | korvelan | 1400 | 1350 | [1250, 1450] | 30 | 10+0.1 |',
    '| 3 | korvelan | 2000 | 1890 | [1800, 1980] | 40 | 10+0.1 |',
  ]);
  // A placeholder label (no games, or games at another control) takes the
  // fit however near it is.
  const fresh = three();
  apply(fresh, { 'korvelan-L2': fitted['korvelan-L2'], 'korvelan-L3': fitted['korvelan-L3'] }, '10+0.1', ['korvelan']);
  assert.deepStrictEqual([fresh.levels[1].korvelan.rating, fresh.levels[2].korvelan.rating], [1350, 1890]);
  assert.deepStrictEqual(fresh.levels[0].korvelan, three().levels[0].korvelan, 'a level not fitted stays');
  const text = formatLevels(levels, ['korvelan']);
  assert.deepStrictEqual(JSON.parse(text), levels);
  assert.match(text, /\n {4}\{ "level": 1, "replace": 1\.00, "noise": 400, "time": 0\.05, "guard": false,\n {6}"korvelan": \{ "rating": 1200,/);
});
