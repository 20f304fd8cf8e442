// Games that outlive their page: a reload or a second tab joins the running
// game by its id, a game with no page ends after the grace period, and its
// PGN stays on the server, and in its games directory across a restart.
'use strict';
const test = require('node:test');
require('./time-limit')(__filename, 180);
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chess } = require('chess.js');
const { join, pageWithGame, runServer, serverHere, within, childPids } = require('./client');
const isState = (m) => m.type === 'state';

const pgnOf = (srv, id) => fetch(`${srv.url}game/${id}.pgn`).then(async (r) => [r.status, await r.text()]);

test('a game waits the grace period for its page, with its clock running, then ends unfinished', async (t) => {
  const srv = await serverHere(t, { graceMs: 3000 });
  const first = await pageWithGame(srv.url, 'fake');
  first.say({ type: 'move', move: 'e2e4' });
  const before = await first.next((m) => m.type === 'state' && m.moves.length === 2);
  const seenAt = Date.now();
  first.close();
  await first.closed;
  // A reload: the game is as it was, and the person's clock has run on.
  const askedAt = Date.now();
  const again = await join(srv.url, before.game, first.key);
  const restored = await again.next(isState);
  assert.deepStrictEqual([restored.game, restored.moves, restored.running, restored.result],
    [before.game, before.moves, 'w', null]);
  assert.ok(before.clocks.w - restored.clocks.w >= askedAt - seenAt, 'the clock stood still');
  assert.strictEqual(restored.clocks.b, before.clocks.b);
  again.say({ type: 'move', move: 'd2d4' });
  await again.next((m) => m.type === 'state' && m.moves.length === 4);
  // Gone for good: the game ends after the grace period, and stays readable.
  again.close();
  const entry = srv.games.get(before.game);
  await within(entry.done, 'the game to end');
  assert.deepStrictEqual(entry.game.ending, { result: '*', reason: 'the page went away' });
  const [status, pgn] = await pgnOf(srv, before.game);
  assert.strictEqual(status, 200);
  assert.match(pgn, /\[Result "\*"\]/);
  assert.match(pgn, /\[Termination "the page went away"\]/);
  const read = new Chess();
  read.loadPgn(pgn);
  assert.deepStrictEqual(read.history().filter((m, i) => i % 2 === 0), ['e4', 'd4']);
  const late = await join(srv.url, before.game, first.key);
  const ended = await late.next(isState);
  assert.deepStrictEqual([ended.result, ended.running, ended.moves.length], ['*', null, 4]);
  late.say({ type: 'move', move: 'g1f3' });
  assert.match((await late.next((m) => m.type === 'error')).message, /^the game is over \(the page went away\)/);
  // Games the server does not have.
  for (const id of ['AAAAAAAAAAAA', '__proto__', '../../etc/pa']) {
    assert.strictEqual((await pgnOf(srv, encodeURIComponent(id)))[0], 404, id);
    late.say({ type: 'join', game: id });
    assert.match((await late.next((m) => m.type === 'no-game')).message, /^no such game/);
  }
  late.close();
});

test('a second tab plays the same game; a reload racing the engine\'s move misses nothing', async (t) => {
  const srv = await serverHere(t);
  const tab = await pageWithGame(srv.url, 'fake');
  const other = await join(srv.url, tab.state.game, tab.key);
  await other.next(isState);
  tab.say({ type: 'move', move: 'e2e4' });
  const seen = await Promise.all([tab, other].map((p) => p.next((m) => isState(m) && m.moves.length === 2)));
  assert.deepStrictEqual(seen[0], seen[1]);
  other.close();
  // The page moves and goes at once; the engine's answer comes while no page
  // or the new one is there, in whichever order the race falls.
  let [s] = seen;
  let page = tab;
  for (let i = 0; i < 10; i++) {
    page.say({ type: 'move', move: new Chess(s.fen).moves({ verbose: true })[0].lan });
    page.close();
    page = await join(srv.url, s.game, tab.key);
    const plies = s.moves.length + 2;
    s = await page.next((m) => isState(m) && m.moves.length === plies && m.running === 'w');
  }
  assert.strictEqual(s.moves.length, 22);
  assert.strictEqual(srv.running.size, 1);
  page.close();
});

test('many reconnects leave one engine, and none once the game ends', async (t) => {
  const srv = await serverHere(t);
  const page = await pageWithGame(srv.url, 'fake');
  const id = page.state.game;
  for (let round = 0; round < 5; round++) {
    const pages = await Promise.all(Array.from({ length: 10 }, () => join(srv.url, id)));
    await Promise.all(pages.map((p) => p.next(isState)));
    for (const p of pages) p.close();
    await Promise.all(pages.map((p) => p.closed));
  }
  assert.strictEqual(childPids().length, 1);
  assert.strictEqual(srv.running.size, 1);
  page.say({ type: 'resign' });
  assert.strictEqual((await page.next((m) => m.type === 'state' && m.result)).reason, 'White resigns');
  await within(srv.games.get(id).done, 'the game to end');
  assert.deepStrictEqual(childPids(), []);
  page.close();
});

test('finished games are kept on disk: their PGN and the list outlive a restart', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-games-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const games = path.join(dir, 'games');
  const stopped = async (s) => {
    s.proc.kill('SIGTERM');
    return within(s.exited, 'the server to stop');
  };
  const first = await runServer(['--games-dir', games]);
  t.after(() => { first.proc.kill('SIGKILL'); return first.exited; });
  const page = await pageWithGame(first.url, 'braskovel');
  page.say({ type: 'move', move: 'e2e4' });
  await page.next((m) => m.type === 'state' && m.moves.length === 2);
  page.say({ type: 'resign' });
  const ended = await page.next((m) => m.type === 'state' && m.result);
  page.say({ type: 'pgn' });
  const download = await page.next((m) => m.type === 'pgn');
  const date = new Date().toISOString().slice(0, 10);
  assert.strictEqual(download.name, `${date}-you-braskovel-0-1-${ended.game}.pgn`);
  // A game still running when the server stops is kept as unfinished; the
  // list shows only the finished ones.
  const running = await pageWithGame(first.url, 'korvelan');
  running.say({ type: 'move', move: 'd2d4' });
  await running.next((m) => m.type === 'state' && m.moves.length === 2);
  assert.deepStrictEqual((await (await fetch(`${first.url}games`)).json()).map((g) => g.id), [ended.game]);
  assert.deepStrictEqual(await stopped(first), { code: 0, signal: null });
  assert.deepStrictEqual(fs.readdirSync(games).sort(),
    [download.name, `${date}-you-korvelan-unfinished-${running.state.game}.pgn`].sort());
  const second = await runServer(['--games-dir', games]);
  t.after(() => { second.proc.kill('SIGKILL'); return second.exited; });
  const res = await fetch(`${second.url}game/${ended.game}.pgn`);
  assert.strictEqual(res.status, 200);
  assert.strictEqual(res.headers.get('content-disposition'), `attachment; filename="${download.name}"`);
  const text = await res.text();
  assert.strictEqual(text, download.text);
  const board = new Chess();
  board.loadPgn(text);
  assert.deepStrictEqual([board.history().length, board.getHeaders().Result], [2, '0-1']);
  const list = await (await fetch(`${second.url}games`)).json();
  assert.deepStrictEqual(list.map((g) => g.id).sort(), [ended.game, running.state.game].sort());
  assert.strictEqual(list.find((g) => g.id === ended.game).name, download.name);
  // A server killed outright loses no move of a running game.
  const page2 = await pageWithGame(second.url, 'braskovel');
  page2.say({ type: 'move', move: 'g1f3' });
  await page2.next((m) => m.type === 'state' && m.moves.length === 2);
  second.proc.kill('SIGKILL');
  await second.exited;
  const third = await runServer(['--games-dir', games]);
  t.after(() => { third.proc.kill('SIGKILL'); return third.exited; });
  const killed = new Chess();
  killed.loadPgn(await (await fetch(`${third.url}game/${page2.state.game}.pgn`)).text());
  assert.deepStrictEqual([killed.history().length, killed.getHeaders().Result], [2, '*']);
  await stopped(third);
});

test('a games directory that cannot be written is one line at start-up, and play goes on', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-games-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'not-a-directory');
  fs.writeFileSync(file, '');
  const s = await runServer(['--games-dir', path.join(file, 'games')]);
  t.after(() => { s.proc.kill('SIGKILL'); return s.exited; });
  const page = await pageWithGame(s.url, 'braskovel');
  page.say({ type: 'move', move: 'e2e4' });
  await page.next((m) => m.type === 'state' && m.moves.length === 2);
  page.say({ type: 'resign' });
  const ended = await page.next((m) => m.type === 'state' && m.result);
  await within(new Promise((r) => setTimeout(r, 300)), 'a pause');
  assert.strictEqual((await fetch(`${s.url}game/${ended.game}.pgn`)).status, 200);
  const lines = s.stderr().trim().split('\n');
  assert.strictEqual(lines.length, 1, s.stderr());
  assert.match(lines[0], /^games are not kept on disk: cannot write .*not-a-directory\/games \(ENOTDIR\); play goes on$/);
});
