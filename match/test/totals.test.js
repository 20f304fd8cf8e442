// The running totals: pairs counted as they complete in any order, the
// SPRT decided once, the latency histogram, and the game log read back
// with a line cut short by a killed runner.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Totals, Histogram, readGameLog } = require('../totals');

// A game entry of pairing 0 (engines 0 and 1): `white` 0 or 1.
const game = (id, pair, white, result, extra = {}) => ({ id, pair, pairing: 0, white, black: 1 - white, result, ...extra });

test('pairs complete in any order; W/D/L count every game; the SPRT decides once', () => {
  const t = new Totals(['A', 'B'], [[0, 1]], { elo0: 0, elo1: 200, alpha: 0.05, beta: 0.05, model: 'logistic' });
  // Pair 1's second game ends before pair 0's: A wins both of pair 1.
  t.add(game(1, 0, 0, '1-0'));
  t.add(game(4, 1, 1, '0-1'));
  t.add(game(3, 1, 0, '1-0'));
  let s = t.summary();
  assert.deepStrictEqual([s.pairings[0].wins, s.pairings[0].penta, s.pairings[0].units, s.played], [3, [0, 0, 0, 0, 1], 1, 3]);
  assert.deepStrictEqual(s.engines.map((e) => [e.name, e.wins, e.losses, e.penta]), [['A', 3, 0, [0, 0, 0, 0, 1]], ['B', 0, 3, [1, 0, 0, 0, 0]]]);
  t.add(game(2, 0, 1, '1/2-1/2', { failure: { kind: 'hang' }, termination: 'rules infraction' }));
  for (let pair = 2; pair < 40 && !t.decided; pair++) {
    t.add(game(2 * pair + 1, pair, 0, '1-0'));
    t.add(game(2 * pair + 2, pair, 1, '0-1'));
  }
  assert.strictEqual(t.decided.decision, 'H1');
  const at = t.decided.pairs;
  // Pairs that end after the decision do not undo it.
  for (let pair = 40; pair < 44; pair++) {
    t.add(game(2 * pair + 1, pair, 0, '0-1'));
    t.add(game(2 * pair + 2, pair, 1, '1-0'));
  }
  s = t.summary();
  assert.deepStrictEqual([s.sprt.decision, s.sprt.decidedAfter, s.sprt.pairsPastDecision, s.hangs, s.failures], ['H1', at, 4, 1, 1]);
  // A shard never decides; games not in pairs are counted one by one.
  const shard = new Totals(['A', 'B'], [[0, 1]], { elo0: 0, elo1: 200, alpha: 0.05, beta: 0.05 }, { shard: true });
  const single = new Totals(['A', 'B'], [[0, 1]], null, { paired: false });
  for (let pair = 0; pair < 40; pair++) {
    for (const x of [shard, single]) { x.add(game(2 * pair + 1, pair, 0, '1-0')); x.add(game(2 * pair + 2, pair, 1, '0-1')); }
  }
  assert.strictEqual(shard.summary().sprt.decision, null);
  assert.deepStrictEqual([single.summary().pairings[0].model, single.summary().pairings[0].units], ['trinomial', 80]);
});

test('latency histogram: whole milliseconds below 100, two digits above', () => {
  const h = new Histogram();
  for (let ms = 1; ms <= 100; ms++) h.add(ms);
  h.add(1234);
  assert.deepStrictEqual(h.percentiles(), { count: 101, median: 51, p99: 100, max: 1200 });
  const back = new Histogram(JSON.parse(JSON.stringify(h)));
  back.addAll(h);
  assert.deepStrictEqual(back.percentiles(), { count: 202, median: 51, p99: 100, max: 1200 });
  assert.deepStrictEqual(new Histogram().percentiles(), { count: 0, median: null, p99: null, max: null });
});

test('the game log read back without a line cut short', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'totals-'));
  try {
    const file = path.join(dir, 'games.jsonl');
    fs.writeFileSync(file, `${JSON.stringify(game(1, 0, 0, '1-0'))}\n${JSON.stringify(game(2, 0, 1, '0-1'))}\n{"id":3,"pa`);
    assert.deepStrictEqual(readGameLog(file).map((g) => g.id), [1, 2]);
    assert.deepStrictEqual(readGameLog(path.join(dir, 'none.jsonl')), []);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
