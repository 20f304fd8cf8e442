// The schedule of a run: pairings by format, game pairs with colours
// swapped, openings in order or shuffled by the seed, and shards whose
// union is the whole run.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { pairings, schedule, shard, openingOrder } = require('../schedule');

test('pairings of a match, a gauntlet and a round robin', () => {
  assert.deepStrictEqual(pairings(2, 'match'), [[0, 1]]);
  assert.deepStrictEqual(pairings(4, 'gauntlet'), [[0, 1], [0, 2], [0, 3]]);
  assert.deepStrictEqual(pairings(4, 'round-robin'), [[0, 1], [0, 2], [0, 3], [1, 2], [1, 3], [2, 3]]);
});

test('game pairs share an opening with colours swapped; an odd count leaves one game', () => {
  const games = schedule({ engines: 3, format: 'round-robin', games: 3, rounds: 2, openings: 5, seed: 1 });
  assert.strictEqual(games.length, 3 * 3 * 2);
  assert.deepStrictEqual(games.map((g) => g.id), games.map((_, i) => i + 1));
  const byPair = new Map();
  for (const g of games) byPair.set(g.pair, [...(byPair.get(g.pair) || []), g]);
  for (const list of byPair.values()) {
    if (list.length === 1) continue;
    const [a, b] = list;
    assert.deepStrictEqual([a.white, a.black], [b.black, b.white]);
    assert.strictEqual(a.opening, b.opening);
  }
  // Three games a pairing and round: one full pair and one lone game.
  assert.deepStrictEqual([...byPair.values()].map((l) => l.length), Array(6).fill([2, 1]).flat());
  assert.ok(schedule({ engines: 2, games: 2 }).every((g) => g.opening === null));
});

test('opening order: sequential from start, random by the seed, every opening before repeats', () => {
  assert.deepStrictEqual(openingOrder(7, 3, { start: 2 }), [1, 2, 0, 1, 2, 0, 1]);
  const a = openingOrder(20, 10, { order: 'random', seed: 42 });
  assert.deepStrictEqual(a, openingOrder(20, 10, { order: 'random', seed: 42 }));
  assert.notDeepStrictEqual(a, openingOrder(20, 10, { order: 'random', seed: 43 }));
  assert.deepStrictEqual(a.slice(0, 10).sort((x, y) => x - y), [...Array(10).keys()]);
  assert.deepStrictEqual(a.slice(10).sort((x, y) => x - y), [...Array(10).keys()]);
});

test('shards are disjoint, keep pairs whole and together make the run', () => {
  const settings = { engines: 4, format: 'gauntlet', games: 6, rounds: 3, openings: 7, order: 'random', seed: 9 };
  const all = schedule(settings);
  for (const n of [1, 2, 3, 4, 5, 64]) {
    const parts = [];
    for (let k = 1; k <= n; k++) parts.push(shard(schedule(settings), k, n));
    const union = parts.flat().sort((x, y) => x.id - y.id);
    assert.deepStrictEqual(union, all, `${n} shards`);
    for (const part of parts) {
      const pairs = new Set(part.map((g) => g.pair));
      for (const p of pairs) assert.strictEqual(part.filter((g) => g.pair === p).length, 2);
    }
  }
});

test('--repeat and --noswap: groups of one opening, colours kept or alternating', () => {
  const triples = schedule({ engines: 2, games: 7, repeat: 3, openings: 5 });
  assert.deepStrictEqual(triples.map((g) => g.pair), [0, 0, 0, 1, 1, 1, 2]);
  assert.deepStrictEqual(triples.map((g) => g.white), [0, 1, 0, 0, 1, 0, 0]);
  assert.ok(triples.slice(0, 3).every((g) => g.opening === triples[0].opening));
  const kept = schedule({ engines: 2, games: 4, swap: false, openings: 5 });
  assert.deepStrictEqual(kept.map((g) => [g.pair, g.white]), [[0, 0], [0, 0], [1, 0], [1, 0]]);
  const single = schedule({ engines: 2, games: 3, repeat: 1, openings: 5 });
  assert.deepStrictEqual(single.map((g) => g.pair), [0, 1, 2]);
  assert.strictEqual(new Set(single.map((g) => g.opening)).size, 3);
});
