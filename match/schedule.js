// The games of a run, worked out in full from the settings alone: which
// engines meet (a match, a gauntlet or a round robin), in which order, with
// which opening and colours.  Every game belongs to a pair, the two games of
// one opening with colours swapped.  Because the list depends only on the
// settings and the seed, each shard of a run computes the same list and
// plays the pairs that fall to it.  (--repeat and --noswap change the
// groups: see schedule.)
'use strict';

// A small seeded generator (xorshift32 with a mixed-in seed): returns a
// function giving numbers in [0, 1).
function seededRandom(seed) {
  let s = (Number(seed) ^ 0x9e3779b9) >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

// The pairings [first, second] of `count` engines (indices) in a format.
function pairings(count, format) {
  const out = [];
  if (format === 'round-robin') {
    for (let a = 0; a < count; a++) for (let b = a + 1; b < count; b++) out.push([a, b]);
  } else {
    // A match is the gauntlet of two engines: the first meets every other.
    for (let b = 1; b < count; b++) out.push([0, b]);
  }
  return out;
}

// The opening index of each of `pairCount` pairs: in order from opening
// `start` (1-based) and round again, or, for order 'random', each round of
// the list shuffled by the seeded generator.
function openingOrder(pairCount, openingCount, { order = 'sequential', start = 1, seed = 0 } = {}) {
  const base = [];
  for (let i = 0; i < openingCount; i++) base.push((start - 1 + i) % openingCount);
  const random = seededRandom(seed);
  const out = [];
  while (out.length < pairCount) {
    const cycle = base.slice();
    if (order === 'random') {
      for (let i = cycle.length - 1; i > 0; i--) {
        const j = Math.floor(random() * (i + 1));
        [cycle[i], cycle[j]] = [cycle[j], cycle[i]];
      }
    }
    out.push(...cycle.slice(0, pairCount - out.length));
  }
  return out;
}

// Every game of a run: {id (1-based), round, pairing, pair, white, black,
// opening (index or null)}.  Each round, each pairing plays `games` games
// in groups of `repeat` games (default 2: pairs; the last group may be
// smaller), one opening a group; the first game of a group gives White to
// the pairing's first engine, and colours alternate unless `swap` is
// false.  A group is a "pair" (its index names it) whatever its size.
function schedule({ engines, format = 'match', games = 2, rounds = 1, openings = 0, order, start, seed, repeat = 2, swap = true }) {
  const pairs = [];
  const list = pairings(engines, format);
  for (let round = 1; round <= rounds; round++) {
    list.forEach(([a, b], pairing) => {
      for (let g = 0; g < games; g += repeat) pairs.push({ round, pairing, a, b, size: Math.min(repeat, games - g) });
    });
  }
  const chosen = openings ? openingOrder(pairs.length, openings, { order, start, seed }) : [];
  const out = [];
  pairs.forEach((p, pair) => {
    for (let k = 0; k < p.size; k++) {
      const swapped = swap && k % 2 === 1;
      out.push({
        id: out.length + 1, round: p.round, pairing: p.pairing, pair,
        white: swapped ? p.b : p.a, black: swapped ? p.a : p.b, opening: openings ? chosen[pair] : null,
      });
    }
  });
  return out;
}

// Shard `index` of `count` (1-based): the games of every count-th pair.
function shard(games, index, count) {
  return games.filter((g) => g.pair % count === index - 1);
}

// The schedule of a run from its settings (as the runner holds them, or
// as summary.json keeps them: openings with their count).
function runSchedule(s) {
  const o = s.openings;
  return schedule({
    engines: s.engines.length, format: s.tournament, games: s.games, rounds: s.rounds,
    openings: o ? (o.list ? o.list.length : o.count) : 0, order: o && o.order, start: o && o.start, seed: s.seed,
    repeat: s.repeat || 2, swap: s.swap !== false,
  });
}

module.exports = { seededRandom, pairings, openingOrder, schedule, shard, runSchedule };
