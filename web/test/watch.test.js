// Games between two engines that pages watch: the game runs to its end by
// itself, every page of it gets every move, no page can move, and its PGN
// names both engines.
'use strict';
const test = require('node:test');
require('./time-limit')(__filename, 180);
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { connect, serverHere, fakeSpec } = require('./client');

test('an engine game runs to its end while a second page watches every move; watchers cannot move', async (t) => {
  const catalogue = [
    fakeSpec('--greedy --seed=7', { id: 'greedy-a', name: 'greedy-a' }),
    fakeSpec('--style=b --greedy --seed=9', { id: 'greedy-b', name: 'greedy-b' }),
  ];
  const srv = await serverHere(t, { catalogue });
  const first = await connect(srv.url);
  first.say({ type: 'watch', white: 'greedy-a', black: 'nobody', tc: '1+0' });
  assert.strictEqual((await first.next((m) => m.type === 'error')).message, 'unknown engine: nobody');
  first.say({ type: 'watch', white: 'greedy-a', black: 'greedy-b', tc: '1+0' });
  const start = await first.next((m) => m.type === 'state');
  assert.deepStrictEqual([start.human, start.players], [null, { w: 'greedy-a', b: 'greedy-b' }]);
  const second = await connect(srv.url);
  second.say({ type: 'join', game: start.game });
  for (const page of [first, second]) {
    page.say({ type: 'move', move: 'e2e4' });
    assert.strictEqual((await page.next((m) => m.type === 'error')).message, 'this game is between two engines: its pages only watch');
  }
  // The second page's states from its join on: a move at a time, none missed.
  let last = await second.next((m) => m.type === 'state');
  while (!last.result) {
    const s = await second.next((m) => m.type === 'state');
    assert.ok([0, 1].includes(s.moves.length - last.moves.length), `from ${last.moves.length} to ${s.moves.length} moves`);
    assert.deepStrictEqual(s.moves.slice(0, last.moves.length), last.moves);
    last = s;
  }
  assert.strictEqual(last.running, null);
  const board = new Chess();
  board.loadPgn(await (await fetch(`${srv.url}game/${start.game}.pgn`)).text());
  assert.deepStrictEqual(board.history(), last.moves);
  const headers = board.getHeaders();
  assert.deepStrictEqual([headers.White, headers.Black, headers.Result], ['greedy-a', 'greedy-b', last.result]);
  assert.ok(last.evals.length >= last.moves.length - 1, 'each engine move has its graph point');
});
