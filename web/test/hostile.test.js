// The web server under hostile and careless input: frames too large,
// messages of the wrong shape, pages that leave games behind or stop
// reading, other sites' pages, crashed servers' leftovers.  The server runs
// as its own process where the question is whether the process survives.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { connect, pageWithGame, runServer } = require('./client');

// A server process for the tests of this file, ended after them.
async function serverProcess(t, args) {
  const s = await runServer(args);
  t.after(async () => { s.proc.kill('SIGKILL'); await s.exited; });
  return s;
}

// The server still runs and the game of `page` still plays: a move of the
// person is answered by the engine's.
async function stillPlaying(s, page) {
  assert.strictEqual(s.proc.exitCode, null, `the server exited: ${s.stderr()}`);
  const plies = page.state.moves.length;
  page.say({ type: 'move', move: new Chess(page.state.fen).moves({ verbose: true })[0].lan });
  page.state = await page.next((m) => m.type === 'state' && m.moves.length === plies + 2 && m.running === 'w');
  assert.doesNotMatch(s.stderr(), /internal error/);
}

test('a frame over the size limit closes its own connection with 1009 and nothing else', async (t) => {
  const s = await serverProcess(t);
  const player = await pageWithGame(s.url);
  const pad = (n) => JSON.stringify({ type: 'pgn' }).padEnd(n, ' ');
  const atLimit = await connect(s.url);
  atLimit.say(pad(4096));
  assert.match((await atLimit.next((m) => m.type === 'error')).message, /^no game/);
  for (const size of [4097, 1 << 20]) {
    const big = await connect(s.url);
    big.say(pad(size));
    assert.strictEqual(await big.closed, 1009, `a frame of ${size} bytes`);
  }
  await stillPlaying(s, player);
  assert.strictEqual(atLimit.readyState, atLimit.OPEN);
});

test('messages of the wrong shape get one clear error and harm no game', async (t) => {
  const s = await serverProcess(t);
  const player = await pageWithGame(s.url);
  const other = await connect(s.url);
  const hostile = { toString: 1 };
  const newGame = { type: 'new', engine: 'korvelan', colour: 'white', tc: '5+0' };
  for (const [m, want] of [
    [{ ...newGame, tc: hostile }, /^bad message: tc must be a string/],
    [{ ...newGame, engine: hostile }, /^bad message: engine must be a string/],
    [{ ...newGame, engine: ['korvelan'] }, /^bad message: engine must be a string/],
    [{ ...newGame, colour: hostile }, /^bad message: colour must be a string/],
    [{ ...newGame, fen: hostile }, /^bad message: fen must be a string/],
    [{ ...newGame, colour: '__proto__' }, /^colour must be white or black/],
    [{ ...newGame, colour: 'constructor' }, /^colour must be white or black/],
    [{ ...newGame, engine: '__proto__' }, /^unknown engine/],
    [{ type: hostile }, /^malformed message/],
    [{ type: '__proto__' }, /^unknown message __proto__/],
    [[1, 2], /^malformed message/],
    ['null', /^malformed message/],
    ['"new"', /^malformed message/],
    [{ type: 'join', game: hostile }, /^bad message: game must be a string/],
  ]) {
    other.say(m);
    assert.match((await other.next((x) => x.type === 'error')).message, want, JSON.stringify(m));
  }
  for (const m of [{ type: 'move', move: hostile }, { type: 'move' }, { type: 'move', move: 7 }]) {
    player.say(m);
    assert.match((await player.next((x) => x.type === 'error')).message, /^bad message: move must be a string/);
  }
  await stillPlaying(s, player);
});
