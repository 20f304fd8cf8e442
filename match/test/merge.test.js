// The merge's check of its shards: a whole set passes; a missing, doubled,
// incomplete or stray shard is refused naming it, or with --partial
// merged and said so.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { checkShards } = require('../merge');
const { UsageError } = require('../cli');
const { runSchedule, shard } = require('../schedule');

// A run of 12 games in 6 pairs, in three shards of two pairs each.
const settings = { engines: [{}, {}], tournament: 'match', games: 12, rounds: 1, seed: 1, openings: null };
const share = (k) => shard(runSchedule(settings), k, 3).map((g) => g.id);
const part = (k, ids = share(k), extra = {}) => ({ settings: { ...settings, shard: { index: k, count: 3 } }, ids, skipped: [], ...extra });

function check(parts, partial = false) {
  return checkShards(parts.map((p) => `s${p.settings.shard ? p.settings.shard.index : 0}`), parts, (k) => parts[k].ids, partial);
}

test('a whole set of shards', () => {
  assert.deepStrictEqual(check([part(2), part(1), part(3)]), { shard: null, scheduled: 12, problems: [] });
  // A game skipped (an opening an engine cannot take) is not missing.
  const [first, ...rest] = share(1);
  assert.strictEqual(check([part(1, rest, { skipped: [{ id: first }] }), part(2), part(3)]).shard, null);
});

test('gaps and inconsistencies: refused, or merged with --partial', () => {
  const cases = [
    [[part(1), part(2)], /missing shard 3\/3/, { merged: [1, 2], missing: [3], incomplete: [] }],
    [[part(1), part(2), part(2), part(3)], /shard 2\/3 given twice \(s2 and s2\)/, null],
    [[part(1), part(2, share(2).slice(1), { stopped: 'interrupted' }), part(3)],
      /shard 2\/3 \(s2\) has 3 of its 4 games, stopped: interrupted/, { merged: [1, 2, 3], missing: [], incomplete: [{ index: 2, played: 3, of: 4 }] }],
    [[part(1, [...share(1), share(2)[0]]), part(3)], /s1 \(shard 1\/3\) holds game \d+, which is not of its share/, null],
  ];
  for (const [parts, re, partial] of cases) {
    assert.throws(() => check(parts), (e) => e instanceof UsageError && re.test(e.message) && /--partial merges them anyway/.test(e.message), String(re));
    const r = check(parts, true);
    assert.strictEqual(r.scheduled, 12);
    assert.strictEqual(r.shard.partial, true);
    if (partial) assert.deepStrictEqual({ merged: r.shard.merged, missing: r.shard.missing, incomplete: r.shard.incomplete }, partial);
  }
  const unsharded = { settings: { ...settings, shard: null }, ids: [], skipped: [] };
  assert.throws(() => check([part(1), unsharded], true), /not a shard \(played without --shard\): s0/);
  const four = { settings: { ...settings, shard: { index: 4, count: 4 } }, ids: [], skipped: [] };
  assert.throws(() => check([part(1), four], true), /shards of different counts: s4 not of 3/);
});
