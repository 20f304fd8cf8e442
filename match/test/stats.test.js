// The statistics against values worked by hand, and the sequential test in
// a simulation.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {
  summarize, modelLabel, pentanomial, sprtLlr, sprtLlrNormalized, sprtBounds, sprtState, sprtFirstDecision, eloToScore, scoreToElo, normalCdf,
} = require('../stats');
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

test('pentanomial statistics worked by hand, with the prior of one pair', () => {
  // 20 pairs [LL, LD, DD+WL, WD, WW] = [1, 3, 8, 6, 2], plus 0.2 of a pair
  // in each: 21 pairs [1.2, 3.2, 8.2, 6.2, 2.2] at 0, .25, .5, .75, 1 a
  // game: mean 11.75 / 21 = 0.5595238; variance (1.2 x .5595^2 + 3.2 x
  // .3095^2 + 8.2 x .0595^2 + 6.2 x .1905^2 + 2.2 x .4405^2) / 21 =
  // 0.0649093; standard error sqrt(v / 21) = 0.0555960.  Elo
  // -400 log10(1 / .5595 - 1) = 41.558; interval from .5595 -/+ 1.96 x
  // .0555960: -34.469 to 121.839.  LOS Phi(.0595238 / .0555960) = 0.857836;
  // normalised Elo .0595238 / sqrt(2 v) x 800 / ln 10 = 57.398.
  const s = summarize({ wins: 16, draws: 14, losses: 10, penta: [1, 3, 8, 6, 2] });
  assert.deepStrictEqual([s.games, s.points, s.model, s.units, modelLabel(s)], [40, 23, 'pentanomial', 20, 'pentanomial, 20 pairs']);
  near(s.drawRatio, 0.35, 1e-12, 'draw ratio');
  near(s.elo, 41.558453547489, 1e-9, 'Elo');
  near(s.eloLow, -34.46874958086495, 1e-6, 'low end');
  near(s.eloHigh, 121.83933792463037, 1e-6, 'high end');
  near(s.los, 0.8578362462768342, 1e-6, 'LOS');
  near(s.nElo, 57.397974343335044, 1e-9, 'normalised Elo');
});

test('no certainty from +2=0-0, and the trinomial model of games not in pairs', () => {
  // One pair won twice, with the prior [.2, .2, .2, .2, 1.2]: mean 0.75,
  // variance 0.125, standard error 0.25; Elo 190.8, interval from .26 to
  // 1.24: -181.7 to no upper end; LOS Phi(1) = 84.1%.
  const pair = summarize({ wins: 2, penta: [0, 0, 0, 0, 1] });
  near(pair.elo, 190.848501887865, 1e-9, 'Elo');
  near(pair.eloLow, -181.6952192134977, 1e-6, 'low end');
  assert.strictEqual(pair.eloHigh, Infinity);
  near(pair.los, 0.8413447460685429, 1e-6, 'LOS');
  // The same two wins as games: [1/3, 1/3, 7/3] at 0, .5, 1: mean 5/6,
  // variance 1/9, standard error 0.19245; LOS Phi(1.7321) = 95.8%.
  const games = summarize({ wins: 2 });
  assert.deepStrictEqual([games.model, modelLabel(games)], ['trinomial', 'trinomial, 2 games']);
  near(games.elo, 279.5880017344076, 1e-9, 'Elo');
  near(games.eloLow, -30.55692249807192, 1e-6, 'low end');
  near(games.los, 0.9583677416682248, 1e-6, 'LOS');
  near(games.nElo, 347.43558552260146, 1e-9, 'normalised Elo');
  // 6 wins, 2 draws, 2 losses and the prior: mean 7.5 / 11 = 0.681818,
  // variance 0.163912, standard error 0.122070: LOS Phi(1.48946).
  const s = summarize({ wins: 6, draws: 2, losses: 2 });
  near(s.elo, 132.3972876165697, 1e-9, 'Elo');
  near(s.eloHigh, 426.82241466537516, 1e-6, 'high end');
  near(s.los, 0.9318166972413602, 1e-6, 'LOS');
  for (const r of [{ wins: 2 }, { wins: 2, penta: [0, 0, 0, 0, 1] }, { losses: 4, penta: [2, 0, 0, 0, 0] }, { draws: 2, penta: [0, 0, 1, 0, 0] }]) {
    const t = summarize(r);
    assert.ok(t.eloLow < t.elo && t.elo < t.eloHigh, `${JSON.stringify(r)}: a zero-width interval`);
    assert.ok(t.los > 0.001 && t.los < 0.999, `${JSON.stringify(r)}: LOS ${t.los}`);
  }
  const none = summarize({});
  assert.deepStrictEqual([none.elo, none.los, none.units], [null, null, 0]);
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

test('SPRT with normalised Elo bounds worked by hand, and the first decision in pair order', () => {
  // The counts above: mean m = 0.5625, variance v = 0.06171875, a game's
  // deviation sqrt(2 v) = 0.351337; nElo 0 and 10 stand for s0 = 0.5 and
  // s1 = 0.5 + 10 / 347.43559 x 0.351337 = 0.510112; LLR = 20 x .010112 x
  // (1.125 - 1.010112) / (2 v) = 0.188237.
  near(sprtLlrNormalized([1, 3, 8, 6, 2], 0, 10), 0.18823732136022764, 1e-9, 'LLR');
  const st = sprtState({ elo0: 0, elo1: 10, alpha: 0.05, beta: 0.05, model: 'normalized' }, [1, 3, 8, 6, 2]);
  near(st.llr, 0.18823732136022764, 1e-9, 'state LLR');
  assert.strictEqual(sprtLlrNormalized([0, 0, 0, 0, 0], 0, 5), 0);
  // In pair order the test decides where one process would have stopped:
  // 400 won pairs accept elo1 (the logistic LLR passes 2.944 first at the
  // pair below), and the drawn pairs after it do not undo that.
  const sprt = { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05 };
  const order = [...Array(400).fill(2), ...Array(200).fill(1)];
  const first = sprtFirstDecision(sprt, order);
  let n = 1;
  while (!sprtState(sprt, [0, 0, 0, 0, n]).decision) n++;
  assert.deepStrictEqual([first.decision, first.pairs], ['H1', n]);
  assert.ok(n < 400 && first.llr >= sprtBounds(0.05, 0.05).upper);
  assert.strictEqual(sprtFirstDecision(sprt, [2, 0, 1]), null);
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
