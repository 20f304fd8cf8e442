// The PGN the runner writes, as readers take it: move numbers and the side
// to move from the FEN, the opening's moves kept, one comment a move with
// the ending merged into the last, the timing tags; chess.js loads it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { formatPgn, readPgn, endingReason, parseMoveComment } = require('../pgn');
const { gamePgn } = require('../outputs');

// The move text of a game's PGN on one line.
const moveText = (text) => text.split('\n\n')[1].replace(/\n/g, ' ').trim();
const spec = (name) => ({ name, tc: { moves: 0, baseMs: 10000, incMs: 100 } });
// A record as playGame gives it, from the position after `fen`.
function record(fen, sans, comments, result, reason, termination = 'normal') {
  return {
    result, reason, termination, sans, comments, startFen: fen, plies: sans.length,
    startedAt: Date.UTC(2027, 0, 4, 17, 0, 0, 250), endedAt: Date.UTC(2027, 0, 4, 17, 1, 5, 900),
  };
}

test('a Black-to-move FEN with fullmove 7 numbers the moves from 7...', () => {
  const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 7';
  const rec = record(fen, ['Nf6', 'Nc3', 'Bb4'], ['+0.10/5 0.20s', '-0.05/6 0.30s', '+0.12/7 0.10s'], '*', 'the runner was stopped');
  const text = gamePgn({ id: 3, white: spec('A'), black: spec('B'), opening: { fen, startFen: fen, moves: [] } }, rec, { event: 'Night run' });
  assert.strictEqual(moveText(text), '7... Nf6 {+0.10/5 0.20s} 8. Nc3 {-0.05/6 0.30s} Bb4 {+0.12/7 0.10s, the runner was stopped} *');
  const [g] = readPgn(text);
  assert.deepStrictEqual([g.tags.Event, g.tags.FEN, g.tags.SetUp, g.tags.PlyCount], ['Night run', fen, '1', '3']);
  assert.deepStrictEqual([g.tags.GameStartTime, g.tags.GameEndTime, g.tags.GameDuration], ['2027-01-04T17:00:00.250 UTC', '2027-01-04T17:01:05.900 UTC', '00:01:06']);
  assert.strictEqual(endingReason(g), 'the runner was stopped');
  const board = new Chess();
  board.loadPgn(text);
  assert.deepStrictEqual(board.history(), ['Nf6', 'Nc3', 'Bb4']);
  assert.strictEqual(board.getComments().length, 3);
});

test('the moves of a PGN opening stay in the game, before the engines\' moves', () => {
  const start = new Chess().fen();
  const board = new Chess();
  for (const m of ['e4', 'c5', 'Nf3']) board.move(m);
  const opening = { fen: board.fen(), startFen: start, moves: ['e2e4', 'c7c5', 'g1f3'] };
  // The game ends after one engine move: one comment, the reason merged.
  const rec = record(board.fen(), ['d6'], ['-0.20/9 1.00s'], '1/2-1/2', 'adjudicated: draw after 4 plies', 'adjudication');
  const text = gamePgn({ id: 1, white: spec('A'), black: spec('B'), opening }, rec);
  assert.ok(!/\[FEN /.test(text), 'the game starts from the initial position');
  assert.strictEqual(moveText(text), '1. e4 c5 2. Nf3 d6 {-0.20/9 1.00s, adjudicated: draw after 4 plies} 1/2-1/2');
  assert.match(text, /\[PlyCount "4"\]/);
  assert.match(text, /\[Event "match"\]/);
  const loaded = new Chess();
  loaded.loadPgn(text);
  assert.strictEqual(loaded.history().length, 4);
});

test('a game without moves has the reason alone; braces in a reason are kept out of the comment', () => {
  const text = formatPgn([['White', 'A']], [], [], { result: '0-1', reason: 'A crashed {core dumped}' });
  assert.strictEqual(moveText(text), '{A crashed (core dumped)} 0-1');
  new Chess().loadPgn(text);
  assert.deepStrictEqual(parseMoveComment('+0.25/8 1.30s, White mates'), { score: 0.25, mate: null, depth: 8, seconds: 1.3, reason: 'White mates' });
});
