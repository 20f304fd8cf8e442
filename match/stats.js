// Match statistics as pure functions, the one source of every figure the
// console, summary.json and the report show: win/draw/loss counts, the
// pentanomial counts of game pairs (the two games of one opening with
// colours swapped), Elo with its 95% interval, normalised Elo, the
// likelihood of superiority, and the generalised sequential probability
// ratio test on the pairs.  Every score is from the first engine's view.
//
// Two models: 'pentanomial' (the unit is a complete pair, whose spread
// counts the correlation the shared opening brings) wherever there are
// complete pairs, else 'trinomial' (the unit is a game).  The estimates add
// one pseudo-unit spread evenly over the outcomes, a small prior that keeps
// a one-sided record of a few games from claiming a zero-width interval or
// a certain LOS, and that fades as the units add up.
'use strict';

// Two-sided 95% quantile of the standard normal distribution.
const Z95 = 1.959963984540054;
// Scale of normalised Elo: Elo per standard deviation of a game's score at
// small differences (1600 / ln 10 Elo per unit of score, times 0.5, the
// deviation of a game without draws).
const NELO_SCALE = 800 / Math.LN10;
// Pair scores in points: loss-loss, loss-draw, draw-draw or win-loss,
// draw-win, win-win.
const PAIR_POINTS = [0, 0.5, 1, 1.5, 2];
// Each unit's score as a share of its points: pairs (of 2 points), games.
const PAIR_SHARES = PAIR_POINTS.map((p) => p / 2);
const GAME_SHARES = [0, 0.5, 1];
// Pseudo-units of the prior, spread evenly over a model's outcomes.
const PRIOR_UNITS = 1;
// The SPRT models: bounds as logistic or as normalised Elo.
const SPRT_MODELS = ['logistic', 'normalized'];

// Expected score of an Elo difference on the logistic curve.
function eloToScore(elo) {
  return 1 / (1 + 10 ** (-elo / 400));
}

// Elo difference of an expected score (infinite at 0 and 1).
function scoreToElo(score) {
  if (score <= 0) return -Infinity;
  if (score >= 1) return Infinity;
  return -400 * Math.log10(1 / score - 1);
}

// Standard normal distribution function, from the error function by the
// rational approximation 7.1.26 of Abramowitz and Stegun (error < 1.5e-7).
function normalCdf(x) {
  const z = Math.abs(x) / Math.SQRT2;
  const t = 1 / (1 + 0.3275911 * z);
  const poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  const erf = 1 - poly * Math.exp(-z * z);
  return x >= 0 ? (1 + erf) / 2 : (1 - erf) / 2;
}

// Mean and variance of a distribution given as counts of values.
function moments(values, counts) {
  const n = counts.reduce((a, c) => a + c, 0);
  if (!n) return { n: 0, mean: 0, variance: 0 };
  const mean = values.reduce((a, v, i) => a + v * counts[i], 0) / n;
  const variance = values.reduce((a, v, i) => a + counts[i] * (v - mean) ** 2, 0) / n;
  return { n, mean, variance };
}

// The pentanomial counts [LL, LD, DD+WL, WD, WW] of pair results given
// as the first engine's points in each pair (0, 0.5, 1, 1.5 or 2).
function pentanomial(pairPoints) {
  const counts = [0, 0, 0, 0, 0];
  for (const p of pairPoints) counts[Math.round(p * 2)]++;
  return counts;
}

// The model, its units and the counts of its outcomes for a record.
function modelOf({ wins = 0, draws = 0, losses = 0, penta = [0, 0, 0, 0, 0] }) {
  const pairs = penta.reduce((a, c) => a + c, 0);
  return pairs
    ? { model: 'pentanomial', units: pairs, counts: penta, shares: PAIR_SHARES, gamesPerUnit: 2 }
    : { model: 'trinomial', units: wins + draws + losses, counts: [losses, draws, wins], shares: GAME_SHARES, gamesPerUnit: 1 };
}

// "pentanomial, 12 pairs" or "trinomial, 5 games": what a figure counts.
function modelLabel(s) {
  return `${s.model}, ${s.units} ${s.model === 'pentanomial' ? 'pair' : 'game'}${s.units === 1 ? '' : 's'}`;
}

// The statistics of one pairing from W/D/L counts and the pentanomial
// counts of its complete pairs.  Returns {games, wins, draws, losses,
// points, penta, score, drawRatio (of all games), model, units (pairs or
// games the estimates count), elo, eloLow, eloHigh, nElo, los}; the
// estimates are null with no unit.
function summarize(record) {
  const { wins = 0, draws = 0, losses = 0, penta = [0, 0, 0, 0, 0] } = record;
  const games = wins + draws + losses;
  const points = wins + draws / 2;
  const { model, units, counts, shares, gamesPerUnit } = modelOf(record);
  const out = {
    games, wins, draws, losses, points, penta,
    score: games ? points / games : null,
    drawRatio: games ? draws / games : null,
    model, units, elo: null, eloLow: null, eloHigh: null, nElo: null, los: null,
  };
  if (!units) return out;
  const prior = PRIOR_UNITS / counts.length;
  const m = moments(shares, counts.map((c) => c + prior));
  const se = Math.sqrt(m.variance / m.n);
  const off = m.mean - 0.5;
  out.elo = scoreToElo(m.mean);
  out.eloLow = scoreToElo(m.mean - Z95 * se);
  out.eloHigh = scoreToElo(m.mean + Z95 * se);
  out.los = normalCdf(off / se);
  out.nElo = (off / Math.sqrt(m.variance * gamesPerUnit)) * NELO_SCALE;
  return out;
}

// Stopping bounds of the log-likelihood ratio for error rates alpha (false
// acceptance of elo1) and beta (false acceptance of elo0).
function sprtBounds(alpha, beta) {
  return { lower: Math.log(beta / (1 - alpha)), upper: Math.log((1 - beta) / alpha) };
}

// The multiplier t of the most likely distribution of pair scores with
// mean s near the observed shares p at scores x: p_i / (1 + t (x_i - s)),
// where t solves sum p_i (x_i - s) / (1 + t (x_i - s)) = 0 (a decreasing
// function of t, bisected over the range that keeps every share positive).
function tilt(p, x, s) {
  let lo = -1 / (Math.max(...x) - s);
  let hi = 1 / (s - Math.min(...x));
  for (let i = 0; i < 80; i++) {
    const t = (lo + hi) / 2;
    const f = p.reduce((a, pi, j) => a + (pi * (x[j] - s)) / (1 + t * (x[j] - s)), 0);
    if (f > 0) lo = t; else hi = t;
  }
  return (lo + hi) / 2;
}

// The pair shares of an SPRT: zero counts get 0.001 each, so a one-sided
// record early on stays close to 0 instead of deciding at once.
function sprtShares(penta) {
  const counts = penta.map((c) => c || 1e-3);
  const n = counts.reduce((a, c) => a + c, 0);
  return { n, p: counts.map((c) => c / n) };
}

// Log-likelihood ratio of the generalised SPRT on pentanomial counts, the
// bounds as logistic Elo: with the observed shares p over N pairs and, for
// the expected scores s0 and s1 of elo0 and elo1, the most likely
// distributions q0 and q1 with those means, LLR = N sum p_i ln(q1_i / q0_i).
function sprtLlr(penta, elo0, elo1) {
  if (!penta.some((c) => c > 0)) return 0;
  const { n, p } = sprtShares(penta);
  const logShare = (s) => {
    const t = tilt(p, PAIR_SHARES, s);
    return PAIR_SHARES.map((xi) => -Math.log(1 + t * (xi - s)));
  };
  const l0 = logShare(eloToScore(elo0));
  const l1 = logShare(eloToScore(elo1));
  return n * p.reduce((a, pi, i) => a + pi * (l1[i] - l0[i]), 0);
}

// Log-likelihood ratio with the bounds as normalised Elo, in the normal
// approximation: a pair's score has the observed mean m and variance v;
// nElo E stands for the mean s = 1/2 + E / NELO_SCALE x sqrt(2 v) (the
// deviation of a game's score being sqrt(2 v)), and
// LLR = N (s1 - s0) (2 m - s0 - s1) / (2 v).
function sprtLlrNormalized(penta, nelo0, nelo1) {
  if (!penta.some((c) => c > 0)) return 0;
  const { n, p } = sprtShares(penta);
  const { mean, variance } = moments(PAIR_SHARES, p);
  const perGame = Math.sqrt(2 * variance);
  const [s0, s1] = [nelo0, nelo1].map((e) => 0.5 + (e / NELO_SCALE) * perGame);
  return (n * (s1 - s0) * (2 * mean - s0 - s1)) / (2 * variance);
}

// The state of an SPRT {elo0, elo1, alpha, beta, model} after the pairs
// so far: {llr, lower, upper, decision} with decision 'H1' (elo1 accepted),
// 'H0' (elo0 accepted) or null while the test goes on.
function sprtState(sprt, penta) {
  const { lower, upper } = sprtBounds(sprt.alpha, sprt.beta);
  const llr = (sprt.model === 'normalized' ? sprtLlrNormalized : sprtLlr)(penta, sprt.elo0, sprt.elo1);
  const decision = llr >= upper ? 'H1' : llr <= lower ? 'H0' : null;
  return { llr, lower, upper, decision };
}

// The test run over pair results in their order (points of the first
// engine, 0 to 2 each), as one process would have checked it after each
// pair: {decision, pairs (how many it took), llr} at the first bound
// crossed, or null when none is.
function sprtFirstDecision(sprt, pairPoints) {
  const penta = [0, 0, 0, 0, 0];
  let pairs = 0;
  for (const p of pairPoints) {
    penta[Math.round(p * 2)]++;
    pairs++;
    const st = sprtState(sprt, penta);
    if (st.decision) return { decision: st.decision, pairs, llr: st.llr };
  }
  return null;
}

module.exports = {
  eloToScore, scoreToElo, normalCdf, pentanomial, summarize, modelLabel, sprtBounds, sprtLlr, sprtLlrNormalized,
  sprtState, sprtFirstDecision, PAIR_POINTS, NELO_SCALE, SPRT_MODELS,
};
