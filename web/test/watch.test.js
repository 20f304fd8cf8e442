// Pages that watch: games between two engines, which run to their end by
// themselves, every page of them getting every move, and its PGN naming both
// engines; a person's game seen by a page with its address but not its
// player's key, which can neither move nor end it.
'use strict';
const test = require('node:test');
require('./time-limit')(__filename, 180);
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { connect, join, pageWithGame, serverHere, fakeSpec } = require('./client');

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

test('a page with the address but not the key watches: it cannot move, resign or abort, and its New game is its own', async (t) => {
  const srv = await serverHere(t, { maxGames: 3 });
  const player = await pageWithGame(srv.url, 'fake');
  const id = player.state.game;
  const watchers = [await join(srv.url, id), await join(srv.url, id, 'x'.repeat(player.key.length))];
  for (const w of watchers) assert.strictEqual((await w.next((m) => m.type === 'state')).owner, false);
  const [watcher] = watchers;
  for (const m of [{ type: 'move', move: 'e2e4' }, { type: 'resign' }, { type: 'abort' }, { type: 'draw' }, { type: 'takeback' }]) {
    watcher.say(m);
    assert.strictEqual((await watcher.next((x) => x.type === 'error')).message, 'you are watching this game: only its player moves', m.type);
  }
  // The player's own refusals reach the player's page only.
  player.say({ type: 'move', move: 'e2e5' });
  assert.match((await player.next((m) => m.type === 'error')).message, /^illegal move/);
  player.say({ type: 'move', move: 'e2e4' });
  const moved = await player.next((m) => m.type === 'state' && m.moves.length === 2);
  assert.strictEqual(moved.owner, true);
  assert.deepStrictEqual((await watcher.next((m) => m.type === 'state' && m.moves.length === 2)).moves, moved.moves);
  // A watcher's New game starts a game of its own and ends nothing.
  watcher.say({ type: 'new', engine: 'fake', colour: 'black', tc: '5+0' });
  const own = await watcher.next((m) => m.type === 'state' && m.game !== id);
  assert.strictEqual(own.owner, true);
  assert.strictEqual(srv.running.size, 2);
  player.say({ type: 'move', move: 'd2d4' });
  await player.next((m) => m.type === 'state' && m.moves.length === 4 && m.running === 'w');
  const errors = [...watchers, player].flatMap((p) => p.inboxErrors());
  assert.deepStrictEqual(errors, [], 'errors reached a page that did not cause them');
  // A reload with the key plays on.
  const reload = await join(srv.url, id, player.key);
  assert.strictEqual((await reload.next((m) => m.type === 'state')).owner, true);
  reload.say({ type: 'resign' });
  assert.strictEqual((await player.next((m) => m.type === 'state' && m.result)).reason, 'White resigns');
});

test('a game between engines is ended only by the page that started it', async (t) => {
  const srv = await serverHere(t, { catalogue: [fakeSpec('--seed=7', { id: 'a', name: 'a' })] });
  const starter = await connect(srv.url);
  starter.say({ type: 'watch', white: 'a', black: 'a', tc: '5+0' });
  const id = (await starter.next((m) => m.type === 'key')).game;
  const other = await join(srv.url, id);
  await other.next((m) => m.type === 'state');
  other.say({ type: 'watch', white: 'a', black: 'a', tc: '5+0' });
  await other.next((m) => m.type === 'state' && m.game !== id);
  assert.strictEqual(srv.games.get(id).game.ending, null);
  starter.say({ type: 'watch', white: 'a', black: 'a', tc: '5+0' });
  await starter.next((m) => m.type === 'state' && m.game !== id);
  assert.deepStrictEqual(srv.games.get(id).game.ending, { result: '*', reason: 'a new game was started on its page' });
});
