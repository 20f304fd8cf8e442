// The statistics against values worked by hand, and the sequential test in
// a simulation.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { summarize, pentanomial, sprtLlr, sprtBounds, sprtState, eloToScore, scoreToElo, normalCdf } = require('../stats');
const { seededRandom } = require('../schedule');

const near = (a, b, tol, what) => assert.ok(Math.abs(a - b) <= tol, `${what}: ${a} is not ${b}`);

test('Elo and the normal distribution at known points', () => {
  near(scoreToElo(0.75), 190.848501887865, 1e-9, 'Elo of 75%');
  near(eloToScore(scoreToElo(0.3)), 0.3, 1e-12, 'round trip');
  assert.strictEqual(scoreToElo(1), Infinity);
  near(normalCdf(1.959963984540054), 0.975, 1e-7, 'Phi(z95)');
  near(normalCdf(-1), 0.15865525393145707, 1e-7, 'Phi(-1)');
  assert.deepStrictEqual(pentanomial([0, 2, 1, 1, 1.5, 0.5]), [1, 1, 2, 1, 1]);
});

test('pentanomial statistics worked by hand', () => {
  // 20 pairs [LL, LD, DD+WL, WD, WW] = [1, 3, 8, 6, 2] with pair scores
  // 0, .25, .5, .75, 1 a game: mean 11.25 / 20 = 0.5625; variance
  // (1 x .5625^2 + 3 x .3125^2 + 8 x .0625^2 + 6 x .1875^2 + 2 x .4375^2) / 20
  // = 1.234375 / 20 = 0.06171875; standard error sqrt(v / 20) = 0.0555512.
  // Elo -400 log10(1 / .5625 - 1) = 43.658; interval from the scores
  // .5625 -/+ 1.96 x .0555512 = .453621 and .671379: -32.320 to 124.108.
  // LOS Phi(.0625 / .0555512) = Phi(1.12509) = 0.869724; normalised Elo
  // .0625 / sqrt(2 v) x 800 / ln 10 = 61.806.
  const s = summarize({ wins: 16, draws: 14, losses: 10, penta: [1, 3, 8, 6, 2] });
  assert.strictEqual(s.games, 40);
  assert.strictEqual(s.points, 23);
  near(s.drawRatio, 0.35, 1e-12, 'draw ratio');
  near(s.elo, 43.65778777002724, 1e-9, 'Elo');
  near(s.eloLow, -32.31990499905478, 1e-6, 'low end');
  near(s.eloHigh, 124.10848853940632, 1e-6, 'high end');
  near(s.los, 0.8697241060957064, 1e-6, 'LOS');
  near(s.nElo, 61.806016996276966, 1e-9, 'normalised Elo');
});

test('statistics from games alone, and the degenerate records', () => {
  // 6 wins, 2 draws, 2 losses: mean 0.7, variance (6 x .09 + 2 x .04 +
  // 2 x .49) / 10 = 0.16, standard error 0.126491; LOS Phi(1.58114).
  const s = summarize({ wins: 6, draws: 2, losses: 2 });
  near(s.elo, scoreToElo(0.7), 1e-9, 'Elo');
  near(s.los, 0.9430769689, 1e-6, 'LOS');
  near(s.nElo, (0.2 / 0.4) * 800 / Math.LN10, 1e-9, 'normalised Elo');
  const none = summarize({});
  assert.strictEqual(none.elo, null);
  assert.strictEqual(none.los, null);
  const allWins = summarize({ wins: 4, penta: [0, 0, 0, 0, 2] });
  assert.strictEqual(allWins.elo, Infinity);
  assert.strictEqual(allWins.los, 1);
  assert.strictEqual(allWins.nElo, null);
});

test('SPRT log-likelihood ratio and bounds worked by hand', () => {
  // The counts above against elo0 = 0, elo1 = 10: s0 = 0.5, s1 =
  // 1 / (1 + 10^(-10/400)) = 0.514387.  The most likely distributions with
  // those means are p_i / (1 + t (x_i - s)) with t0 = 0.922709 (q0 = .092825,
  // .194977, .4, .243768, .068430) and t1 = 0.730262 (q1 = .080082, .185890,
  // .404247, .255960, .073821); LLR = 20 x sum p_i ln(q1_i / q0_i) = 0.238144.
  near(sprtLlr([1, 3, 8, 6, 2], 0, 10), 0.23814436024522875, 1e-9, 'LLR');
  const b = sprtBounds(0.05, 0.05);
  near(b.lower, -2.9444389791664403, 1e-12, 'lower bound ln(beta / (1 - alpha))');
  near(b.upper, 2.9444389791664403, 1e-12, 'upper bound ln((1 - beta) / alpha)');
  near(sprtBounds(0.05, 0.1).lower, Math.log(0.1 / 0.95), 1e-12, 'lower bound with beta 0.1');
  assert.strictEqual(sprtLlr([0, 0, 0, 0, 0], 0, 5), 0);
  // A one-sided record does not decide after a pair or two, but does in
  // the end.
  const sprt = { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05 };
  assert.strictEqual(sprtState(sprt, [0, 0, 0, 0, 2]).decision, null);
  assert.strictEqual(sprtState(sprt, [0, 0, 0, 0, 300]).decision, 'H1');
  assert.strictEqual(sprtState(sprt, [300, 0, 0, 0, 0]).decision, 'H0');
});

// Plays SPRT runs of simulated game pairs at a true Elo difference, with
// draws, until the test decides; returns the share that accepted elo1.
function acceptRate(trueElo, sprt, runs, random) {
  const draw = 0.4;
  const win = eloToScore(trueElo) - draw / 2;
  const game = () => { const r = random(); return r < win ? 1 : r < win + draw ? 0.5 : 0; };
  let accepted = 0;
  for (let run = 0; run < runs; run++) {
    const penta = [0, 0, 0, 0, 0];
    for (let pair = 1; ; pair++) {
      penta[Math.round((game() + game()) * 2)]++;
      const st = sprtState(sprt, penta);
      if (st.decision) { if (st.decision === 'H1') accepted++; break; }
    }
  }
  return accepted / runs;
}

test('SPRT simulation: elo1 accepted at about 1 - beta, elo0 at about 1 - alpha', () => {
  // 400 runs each: the share's standard error is about 0.015 at 0.9 and
  // 0.011 at 0.05; the test is checked after every pair, as the runner does.
  const sprt = { elo0: 0, elo1: 40, alpha: 0.05, beta: 0.1 };
  const random = seededRandom(7);
  const atElo1 = acceptRate(40, sprt, 400, random);
  assert.ok(atElo1 > 0.85 && atElo1 < 0.95, `accepted at elo1 in ${atElo1} of runs, expected about 0.90`);
  const atElo0 = acceptRate(0, sprt, 400, random);
  assert.ok(atElo0 > 0.02 && atElo0 < 0.09, `accepted at elo0 in ${atElo0} of runs, expected about 0.05`);
});
