// The running totals of a run, kept in O(1) per game however long it gets:
// each pairing's and each engine's wins, draws and losses and the
// pentanomial counts of their complete pairs, failures and time losses,
// the engines' peak memory, the SPRT and the latencies as histograms.
// summary.json holds these totals only; the games themselves are in the
// appended log games.jsonl, one entry a line, from which the totals of a
// resumed run or of merged shards are counted again.
'use strict';
const fs = require('fs');
const { summarize, sprtState } = require('./stats');

// Points of a result for White.
const whitePoints = (result) => ({ '1-0': 1, '0-1': 0, '1/2-1/2': 0.5 }[result]);

// Milliseconds in buckets: whole milliseconds below 100, two significant
// digits above, so a histogram has at most a few hundred buckets and a
// percentile read from it is within 5% of the true one.
function bucketOf(ms) {
  const v = Math.max(0, ms);
  return v < 100 ? Math.round(v) : Number(v.toPrecision(2));
}

class Histogram {
  // counts: {bucket: count} as toJSON gives it.
  constructor(counts = {}) {
    this.counts = new Map(Object.entries(counts).map(([k, c]) => [Number(k), c]));
  }

  add(ms, n = 1) {
    const b = bucketOf(ms);
    this.counts.set(b, (this.counts.get(b) || 0) + n);
  }

  addAll(other) {
    for (const [b, c] of other.counts) this.add(b, c);
  }

  // {count, median, p99, max} in milliseconds (bucketed), nulls when empty.
  percentiles() {
    const keys = [...this.counts.keys()].sort((x, y) => x - y);
    const count = keys.reduce((a, k) => a + this.counts.get(k), 0);
    if (!count) return { count: 0, median: null, p99: null, max: null };
    const at = (q) => {
      const rank = Math.ceil(q * count);
      let seen = 0;
      for (const k of keys) if ((seen += this.counts.get(k)) >= rank) return k;
      return keys[keys.length - 1];
    };
    return { count, median: at(0.5), p99: at(0.99), max: keys[keys.length - 1] };
  }

  toJSON() {
    return Object.fromEntries([...this.counts].sort((x, y) => x[0] - y[0]));
  }
}

// The latency figures a game record brings: reply (a move to the runner's
// next command), charged (a move asked for to the move read: what the
// engine's clock is charged), overhead (the charge less the engine's own
// reported time, where it reports one).
const LATENCIES = ['reply', 'charged', 'overhead'];

class Totals {
  // names: the engines'; pairList: [[a, b]] of each pairing; sprt: the
  // settings' or null; shard: with --shard, the SPRT never decides here;
  // paired: whether the games come in colour-swapped pairs (else they are
  // counted one by one, the trinomial model).
  constructor(names, pairList, sprt, { shard = false, paired = true } = {}) {
    const blank = () => ({ wins: 0, draws: 0, losses: 0, penta: [0, 0, 0, 0, 0] });
    this.names = names;
    this.pairList = pairList;
    this.sprt = sprt;
    this.shard = shard;
    this.paired = paired;
    this.leftRunning = [];
    this.byPairing = pairList.map(blank);
    this.byEngine = names.map(blank);
    this.peakKiB = names.map(() => 0);
    this.halves = new Map(); // pair -> the first engine's points of its game played so far
    this.played = 0;
    this.failures = 0;
    this.timeLosses = 0;
    this.hangs = 0;
    this.decided = null;
    this.latency = Object.fromEntries(LATENCIES.map((k) => [k, new Histogram()]));
  }

  // Counts one game entry (as games.jsonl holds it) and, when it gives
  // a record, its latencies ({reply: [ms], ...}).
  add(g, latencies = null) {
    this.played++;
    if (g.failure) this.failures++;
    if (g.termination === 'time forfeit') this.timeLosses++;
    if (g.failure && g.failure.kind === 'hang') this.hangs++;
    if (g.peakKiB) {
      this.peakKiB[g.white] = Math.max(this.peakKiB[g.white], g.peakKiB[0] || 0);
      this.peakKiB[g.black] = Math.max(this.peakKiB[g.black], g.peakKiB[1] || 0);
    }
    for (const x of g.leftRunning || []) this.leftRunning.push({ game: g.id, ...x });
    if (latencies) for (const k of LATENCIES) for (const ms of latencies[k] || []) this.latency[k].add(ms);
    const w = whitePoints(g.result);
    if (w === undefined) return;
    const [a, b] = this.pairList[g.pairing];
    const aPts = g.white === a ? w : 1 - w;
    addPoints(this.byPairing[g.pairing], aPts);
    addPoints(this.byEngine[a], aPts);
    addPoints(this.byEngine[b], 1 - aPts);
    if (!this.paired) return;
    const half = this.halves.get(g.pair);
    if (half === undefined) { this.halves.set(g.pair, aPts); return; }
    this.halves.delete(g.pair);
    const k = Math.round((half + aPts) * 2);
    this.byPairing[g.pairing].penta[k]++;
    this.byEngine[a].penta[k]++;
    this.byEngine[b].penta[4 - k]++;
    // The test decides once, at the pair that crosses a bound.
    if (this.sprt && !this.shard && !this.decided) {
      const st = sprtState(this.sprt, this.byPairing[0].penta);
      if (st.decision) this.decided = { decision: st.decision, pairs: this.pairsDone(), llr: st.llr };
    }
  }

  pairsDone() {
    return this.byPairing[0].penta.reduce((x, y) => x + y, 0);
  }

  // The SPRT's figures on the pairs so far, with the decision taken.
  sprtSummary() {
    if (!this.sprt) return null;
    const st = sprtState(this.sprt, this.byPairing[0].penta);
    const out = { ...this.sprt, ...st, pairs: this.pairsDone(), decision: null, decidedAfter: null };
    if (this.shard) out.note = 'this shard\'s pairs only: the merge of the shards decides';
    else if (this.decided) {
      Object.assign(out, { decision: this.decided.decision, decidedAfter: this.decided.pairs, decisionLlr: this.decided.llr });
      out.pairsPastDecision = out.pairs - out.decidedAfter;
    }
    return out;
  }

  // The figures summary.json and the console show.
  summary() {
    return {
      played: this.played,
      pairings: this.pairList.map(([a, b], i) => ({ first: this.names[a], second: this.names[b], ...summarize(this.byPairing[i]) })),
      engines: this.names.map((name, i) => ({ name, ...summarize(this.byEngine[i]), peakKiB: this.peakKiB[i] })),
      sprt: this.sprtSummary(),
      failures: this.failures, timeLosses: this.timeLosses, hangs: this.hangs,
      // Engine processes that outlived their games, even SIGKILL.
      leftRunning: this.leftRunning,
      latencyMs: Object.fromEntries(LATENCIES.map((k) => [k, this.latency[k].percentiles()])),
      latencyHistograms: this.latency,
    };
  }
}

function addPoints(t, pts) {
  if (pts === 1) t.wins++; else if (pts === 0) t.losses++; else t.draws++;
}

// The entries of a games.jsonl, in file order.  A last line cut short (a
// runner killed while writing it) is left out; so is a missing file.
function readGameLog(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (e) {
    if (e.code === 'ENOENT') return [];
    throw e;
  }
  const out = [];
  for (const line of text.split('\n')) {
    if (!line) continue;
    try {
      out.push(JSON.parse(line));
    } catch (e) {
      // only a cut last line can fail: every other was written whole
    }
  }
  return out;
}

module.exports = { Totals, Histogram, readGameLog, bucketOf, LATENCIES };
