// Match statistics as pure functions: win/draw/loss counts, the pentanomial
// counts of game pairs (the two games of one opening with colours swapped),
// Elo with its 95% interval, normalised Elo, the likelihood of superiority,
// and the generalised sequential probability ratio test on the pairs.
// Every score is from the first engine's point of view.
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

// The statistics of one pairing from W/D/L counts and, when there are
// complete pairs, their pentanomial counts.  Elo, its interval, LOS and
// normalised Elo come from the pairs when there are any (their spread
// counts the correlation the shared opening brings), else from the games.
// Returns {games, wins, draws, losses, points, score, drawRatio, elo,
// eloLow, eloHigh, nElo, los, penta}.
function summarize({ wins = 0, draws = 0, losses = 0, penta = [0, 0, 0, 0, 0] }) {
  const games = wins + draws + losses;
  const points = wins + draws / 2;
  const pairs = penta.reduce((a, c) => a + c, 0);
  const m = pairs
    ? moments(PAIR_POINTS.map((p) => p / 2), penta)
    : moments([0, 0.5, 1], [losses, draws, wins]);
  const gamesPerUnit = pairs ? 2 : 1;
  const se = Math.sqrt(m.variance / (m.n || 1));
  const out = {
    games, wins, draws, losses, points, penta,
    score: games ? points / games : null,
    drawRatio: games ? draws / games : null,
    elo: null, eloLow: null, eloHigh: null, nElo: null, los: null,
  };
  if (!m.n) return out;
  out.elo = scoreToElo(m.mean);
  out.eloLow = scoreToElo(m.mean - Z95 * se);
  out.eloHigh = scoreToElo(m.mean + Z95 * se);
  const off = m.mean - 0.5;
  out.los = se ? normalCdf(off / se) : off > 0 ? 1 : off < 0 ? 0 : 0.5;
  out.nElo = m.variance ? (off / Math.sqrt(m.variance * gamesPerUnit)) * NELO_SCALE : null;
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

// Log-likelihood ratio of the generalised SPRT on pentanomial counts: with
// the observed shares p over N pairs and, for the expected scores s0 and s1
// of elo0 and elo1, the most likely distributions q0 and q1 with those
// means, LLR = N sum p_i ln(q1_i / q0_i).  Zero counts get 0.001 each, so a
// one-sided record early on stays close to 0 instead of deciding at once.
function sprtLlr(penta, elo0, elo1) {
  if (!penta.some((c) => c > 0)) return 0;
  const counts = penta.map((c) => c || 1e-3);
  const n = counts.reduce((a, c) => a + c, 0);
  const p = counts.map((c) => c / n);
  const x = PAIR_POINTS.map((v) => v / 2);
  const logShare = (s) => {
    const t = tilt(p, x, s);
    return x.map((xi) => -Math.log(1 + t * (xi - s)));
  };
  const l0 = logShare(eloToScore(elo0));
  const l1 = logShare(eloToScore(elo1));
  return n * p.reduce((a, pi, i) => a + pi * (l1[i] - l0[i]), 0);
}

// The state of an SPRT {elo0, elo1, alpha, beta} after the pairs so far:
// {llr, lower, upper, decision} with decision 'H1' (elo1 accepted), 'H0'
// (elo0 accepted) or null while the test goes on.
function sprtState(sprt, penta) {
  const { lower, upper } = sprtBounds(sprt.alpha, sprt.beta);
  const llr = sprtLlr(penta, sprt.elo0, sprt.elo1);
  const decision = llr >= upper ? 'H1' : llr <= lower ? 'H0' : null;
  return { llr, lower, upper, decision };
}

module.exports = {
  eloToScore, scoreToElo, normalCdf, pentanomial, summarize, sprtBounds, sprtLlr, sprtState, PAIR_POINTS,
};
