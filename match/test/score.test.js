// The score reader against lines our engines print at known mates, and the
// conventions of xboard and UCI.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { readScore, uciScore, mateIn, turnScore, formatScore, graphPawns } = require('../score');

test('scores read and shown', () => {
  const cases = [
    // [centis, depth, shown]
    [25, 9, '+0.25'],
    [-150, 9, '-1.50'],
    [0, 3, '0.00'],
    [8999, 9, '+89.99'],
    // korvelan at depth 7: mate in 1 (Rh8#) and in 2 (Kc7 Ka7 Ra1#)
    [10007, 7, '#1'],
    [10005, 7, '#2'],
    // braskovel: mate in 1 at depths 3 to 5, in 2 at depths 4 and 5
    [10002, 3, '#1'],
    [10004, 5, '#1'],
    [10002, 4, '#2'],
    [10003, 5, '#2'],
    // being mated: the mated side's node, or the king capture one ply on
    [-10006, 7, '-#1'],
    [-10005, 7, '-#1'],
    [-10002, null, '-#'],
    // xboard's 100000 + N
    [100003, 12, '#3'],
    [-100002, 12, '-#2'],
  ];
  for (const [centis, depth, shown] of cases) {
    assert.strictEqual(formatScore(readScore(centis, depth)), shown, `${centis} at depth ${depth}`);
  }
  // braskovel's mate in 2 at depth 3 through a check extension: still a mate
  assert.strictEqual(readScore(9997, 3).mate, 1);
});

test('mates in moves, the other side, and the graph', () => {
  assert.deepStrictEqual(uciScore('mate', -3), { centis: null, mate: -1, moves: 3 });
  assert.strictEqual(formatScore(uciScore('cp', -7)), '-0.07');
  assert.strictEqual(formatScore(mateIn(-4)), '-#4');
  assert.strictEqual(formatScore(turnScore(readScore(10007, 7))), '-#1');
  assert.strictEqual(formatScore(turnScore(readScore(-40))), '+0.40');
  assert.deepStrictEqual([readScore(-1234), readScore(10005, 7), mateIn(-2), readScore(30)].map((s) => graphPawns(s, 10)),
    [-10, 10, -10, 0.3]);
});

test('the runner reads thinking and info lines with the score reader', () => {
  const { XboardPlayer, uciInfo } = require('../players');
  const { moveComment } = require('../game');
  const xboard = new XboardPlayer({ name: 'x', options: {} }, { features: {} }, null, {});
  const cases = [
    // [what the engine printed, the move's comment after 1.5 s]
    [xboard.sideLine(' 9 25 120 4000 e2e4'), '+0.25/9 1.50s'],
    [xboard.sideLine('7 10005 30 900 d1h5'), '#2/7 1.50s'],
    [xboard.sideLine('12 -100004 30 900 g1f3'), '-#4/12 1.50s'],
    [uciInfo('info depth 14 seldepth 20 score cp -37 nodes 1 pv e7e5'), '-0.37/14 1.50s'],
    [uciInfo('info depth 30 score mate -2 pv h7h6'), '-#2/30 1.50s'],
    [uciInfo('info depth 3 currmove e2e4'), '1.50s'],
  ];
  for (const [info, comment] of cases) assert.strictEqual(moveComment(info, 1500), comment);
});
