// The bridge, the games and the server against the referee's stand-in engine
// through real pipes: what the engine is sent, clocks, endings, refused
// input and engine faults.
'use strict';
const test = require('node:test');
require('./time-limit')(__filename, 180);
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');
const { Chess } = require('chess.js');
const { Game, drawAnswer, parseTimeControl } = require('../game');
const bridge = require('../bridge');
const { checkFen, positionFileText } = require('../position');
const { ruleEnding } = require('@korvelan/match/rules');
const { startServer } = require('../server');
const { connect } = require('./client');

const FAKE = require.resolve('@korvelan/match/fake-engine');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

let logs = 0;
// A catalogue entry for the stand-in engine; its received lines go to spec.log.
function fake(args = '', extra = {}) {
  const log = path.join(work, `engine-${++logs}.log`);
  return {
    id: 'fake', name: 'fake', kind: 'braskovel', cmd: `node ${FAKE} --log=${log} ${args}`, files: [],
    positionFile: false, takeback: true, takebackReason: '', log, ...extra,
  };
}
const received = (spec) => (fs.existsSync(spec.log) ? fs.readFileSync(spec.log, 'utf8').trim().split('\n') : []);

// The games of the running test; those it leaves running (it failed
// midway) are closed after it, so that no engine or clock keeps the file
// from ending.
const playing = new Set();
test.afterEach(async () => {
  for (const g of playing) g.game.push({ type: 'close' });
  await Promise.all([...playing].map((g) => g.ended()));
  playing.clear();
});

// Runs a game and records what it tells the page; waitFor(pred, from)
// resolves with the first message from number `from` on (seen or to come)
// that pred accepts.
function play({ spec, human = 'w', tc = '5+0', fen, featureTimeoutMs = 10000 }) {
  const messages = [];
  const waiters = [];
  const notify = (m) => {
    messages.push(m);
    for (const w of [...waiters]) if (w.pred(m)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(m); }
  };
  const game = new Game({ spec, human, tc: parseTimeControl(tc), board: new Chess(fen), notify, featureTimeoutMs });
  const done = game.run();
  const waitFor = (pred, from = 0) => {
    const seen = messages.slice(from).find(pred);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`timed out; messages: ${JSON.stringify(messages.slice(-3))}`)), 8000);
      waiters.push({ pred, resolve: (m) => { clearTimeout(timer); resolve(m); } });
    });
  };
  const moved = (n) => waitFor((m) => m.type === 'state' && m.moves.length >= n);
  const ended = () => done.then(() => game.state());
  const g = { game, messages, waitFor, moved, ended };
  playing.add(g);
  return g;
}

test('the engine that opens gets black, time, otim, white, go; the other time, otim, usermove', async () => {
  // Our engines print two feature lines and no done=1: the game goes on
  // without its feature time-out, here far longer than the wait for a move.
  const opener = fake('--style=b --seed=5');
  const g1 = play({ spec: opener, human: 'b', tc: '3+2', featureTimeoutMs: 600000 });
  await g1.moved(1);
  g1.game.push({ type: 'move', move: g1.game.board.moves({ verbose: true })[0].lan });
  await g1.moved(3);
  g1.game.push({ type: 'resign' });
  await g1.ended();
  const lines = received(opener);
  assert.deepStrictEqual(lines.slice(0, 14), ['xboard', 'protover 2', 'accepted usermove', 'accepted reuse',
    'new', 'random', 'level 0 3 2', 'post', 'hard', 'black', 'time 18000', 'otim 18000', 'white', 'go']);
  assert.match(lines[14], /^time \d+$/);
  assert.match(lines[15], /^otim \d+$/);
  assert.match(lines[16], /^usermove [a-h][1-8][a-h][1-8]$/);
  assert.match(lines.at(-2), /^result 1-0 \{Black resigns\}$/);
  assert.strictEqual(lines.at(-1), 'quit');

  const replier = fake('--style=a --seed=5');
  const g2 = play({ spec: replier, human: 'w' });
  await g2.waitFor((m) => m.type === 'state' && m.running === 'w');
  g2.game.push({ type: 'move', move: 'e2e4' });
  await g2.moved(2);
  g2.game.push({ type: 'close' });
  assert.strictEqual((await g2.ended()).reason, 'the page went away');
  const l2 = received(replier);
  const at = l2.indexOf('usermove e2e4');
  assert.match(l2[at - 2], /^time 30000$/);
  assert.match(l2[at - 1], /^otim (29\d{3}|30000)$/);
  assert.ok(!l2.includes('go') && !l2.includes('white'), 'an engine playing Black is not told to go');
});

test('the person\'s move reaches the engine with its promotion letter; the clock gets the increment', async () => {
  const fen = '1k6/4P2p/8/8/8/8/7P/4K3 w - - 0 1';
  const spec = fake(`--style=b --fen="${fen}"`, { kind: 'korvelan' });
  const g = play({ spec, human: 'w', tc: '1+5', fen });
  await g.waitFor((m) => m.type === 'state' && m.running === 'w');
  g.game.push({ type: 'move', move: 'e7e8n' });
  const s = await g.moved(1);
  assert.deepStrictEqual(s.moves, ['e8=N']);
  assert.ok(s.clocks.w > 60000 && s.clocks.w <= 65000, `White's clock ${s.clocks.w} lacks the increment`);
  await g.moved(2);
  g.game.push({ type: 'close' });
  await g.ended();
  assert.ok(received(spec).includes('usermove e7e8n'));
});

test('a session of N moves adds its time after every N moves', async () => {
  const g = play({ spec: fake('--style=a --seed=2'), human: 'w', tc: '2/1' });
  for (const [i, mv] of [[0, 'a2a3'], [2, 'h2h3']]) {
    await g.moved(i);
    await g.waitFor((m) => m.type === 'state' && m.running === 'w' && m.moves.length === i);
    g.game.push({ type: 'move', move: mv });
  }
  const s = await g.moved(3);
  assert.ok(s.clocks.w > 110000, `after two moves White has ${s.clocks.w} ms`);
  g.game.push({ type: 'close' });
  await g.ended();
});

test('White\'s clock starts at White\'s first move; a flag falls for the person and for an engine that hangs', async () => {
  const mine = play({ spec: fake('--style=a --seed=2'), human: 'w', tc: '0.02+0' });
  const first = await mine.waitFor((m) => m.type === 'state' && m.running === 'w');
  assert.strictEqual(first.ticking, null);
  await new Promise((r) => setTimeout(r, 1500));
  assert.deepStrictEqual([mine.game.ending, mine.game.remaining('w')], [null, 1200]);
  mine.game.push({ type: 'move', move: 'a2a3' });
  await mine.moved(2);
  const s1 = await mine.ended();
  assert.deepStrictEqual([s1.result, s1.reason], ['0-1', "White's flag fell: You ran out of time"]);
  assert.ok(s1.clocks.w <= 0);
  const hang = fake('--style=b --fault=hang@1');
  const theirs = play({ spec: hang, human: 'b', tc: '0.02+0' });
  const s2 = await theirs.ended();
  assert.deepStrictEqual([s2.result, s2.reason], ['0-1', "White's flag fell: fake ran out of time"]);
  assert.strictEqual(received(hang).at(-1), 'quit');
});

// Refused input reaches the engine not at all: after it a legal move, and
// once the engine has answered that (so it has read and logged all it was
// sent before), what it got after "go" is that move alone.  With --lag the
// engine reads each line late, as on a loaded machine: at its first move it
// has not yet read the "go" sent before it, so a count of its lines taken
// then would come up one short.
test('refused input sends nothing to the engine, also when the engine lags', async () => {
  for (const lag of [0, 100]) {
    const fen = '4k3/7p/8/8/8/8/p6P/4K3 w - - 0 1';
    const spec = fake(`--style=a --lag=${lag} --fen="${fen}"`);
    const g = play({ spec, human: 'b', fen });
    await g.moved(1);
    await g.waitFor((m) => m.type === 'state' && m.running === 'b');
    if (lag) assert.ok(!received(spec).includes('go'), 'the engine read "go" before its move');
    const wants = [
      ['e9e5', /^not a move: e9e5/], [42, /^not a move: 42/], ['e8e6', /^illegal move: e8e6/],
      ['a2a1', /needs its piece letter/], ['e8d8q', /not a promotion/],
    ];
    for (const [move, want] of wants) {
      g.game.push({ type: 'move', move });
      const err = await g.waitFor((m) => m.type === 'error' && want.test(m.message));
      assert.ok(err);
    }
    g.game.push({ type: 'takeback' });
    await g.waitFor((m) => m.type === 'error' && m.message === 'nothing to take back now');
    g.game.push({ type: 'move', move: 'e8d8' });
    await g.moved(3);
    const lines = received(spec);
    assert.deepStrictEqual(lines.slice(lines.indexOf('go') + 1).map((l) => l.split(' ')[0]), ['time', 'otim', 'usermove'],
      `lag ${lag}: ${lines.join(', ')}`);
    assert.strictEqual(lines.at(-1), 'usermove e8d8');
    g.game.push({ type: 'close' });
    await g.ended();
  }
});

test('take-back removes the engine\'s move and the person\'s; korvelan refuses it with the reason', async () => {
  const spec = fake('--style=a --seed=4 --think');
  const g = play({ spec, human: 'w' });
  await g.waitFor((m) => m.type === 'state' && m.running === 'w');
  g.game.push({ type: 'move', move: 'd2d4' });
  const two = await g.moved(2);
  assert.strictEqual(two.evals.length, 1);
  assert.ok(two.takeback);
  const from = g.messages.length;
  g.game.push({ type: 'takeback' });
  const back = await g.waitFor((m) => m.type === 'state', from);
  assert.deepStrictEqual([back.moves, back.evals], [[], []]);
  assert.strictEqual(back.fen, new Chess().fen());
  g.game.push({ type: 'move', move: 'e2e4' });
  const again = await g.waitFor((m) => m.type === 'state' && m.moves.length === 2, from + 1);
  assert.strictEqual(again.moves[0], 'e4', 'the engine answers the new move on the restored board');
  g.game.push({ type: 'close' });
  await g.ended();
  assert.ok(received(spec).includes('remove'));

  const k = play({ spec: fake('--style=a', { takeback: false, takebackReason: 'korvelan has no take-back command' }) });
  await k.waitFor((m) => m.type === 'state' && m.running === 'w');
  k.game.push({ type: 'move', move: 'e2e4' });
  await k.moved(2);
  k.game.push({ type: 'takeback' });
  await k.waitFor((m) => m.type === 'error' && m.message === 'korvelan has no take-back command');
  k.game.push({ type: 'close' });
  await k.ended();
});

test('a draw offer is taken by the engine\'s last score from move 31 on; a game is aborted before the second move', async () => {
  const even = { centis: 0, mate: 0, moves: null };
  for (const [moveNumber, score, accepted, message] of [
    [30, even, false, 'fake declines the draw: not before move 31'],
    [31, null, false, 'fake declines the draw: it has no score yet'],
    [31, even, true, 'fake accepts the draw (its score 0.00)'],
    [40, { centis: 1, mate: 0, moves: null }, false, 'fake declines the draw: its score is +0.01'],
    [40, { centis: null, mate: -1, moves: 3 }, true, 'fake accepts the draw (its score -#3)'],
    [40, { centis: null, mate: 1, moves: 3 }, false, 'fake declines the draw: its score is #3'],
  ]) {
    assert.deepStrictEqual(drawAnswer('fake', moveNumber, score), { accepted, message });
  }
  // At move 40 the engine's score 0 (from Black's side) takes the offer.
  const fen = '4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 40';
  const g = play({ spec: fake(`--style=a --think --fen="${fen}"`), fen });
  await g.waitFor((m) => m.type === 'state' && m.running === 'w');
  g.game.push({ type: 'draw' });
  await g.waitFor((m) => m.type === 'info' && m.message === 'fake declines the draw: it has no score yet');
  g.game.push({ type: 'move', move: 'a2a3' });
  await g.moved(2);
  g.game.push({ type: 'abort' });
  await g.waitFor((m) => m.type === 'error' && m.message === 'too late to abort: both sides have moved');
  g.game.push({ type: 'draw' });
  const s = await g.ended();
  assert.deepStrictEqual([s.result, s.reason], ['1/2-1/2', 'fake accepts the draw (its score 0.00)']);

  // The engine opens; the person aborts before answering.
  const a = play({ spec: fake('--style=b'), human: 'b' });
  await a.moved(1);
  a.game.push({ type: 'abort' });
  const aborted = await a.ended();
  assert.deepStrictEqual([aborted.result, aborted.reason, aborted.moves.length], ['*', 'the game was aborted', 1]);
});

test('engine faults end the game with the reason', async () => {
  for (const [args, reason] of [
    ['--fault=crash@2', 'fake crashed (exit code 3)'],
    ['--fault=illegal@2', 'fake sent an illegal or malformed move: a1a1'],
    ['--fault=badline@2', 'fake sent an illegal or malformed move: banana'],
    ['--fault=claim@2', 'fake claimed a result the board does not show: 1-0 {White mates}'],
  ]) {
    const g = play({ spec: fake(`--style=a ${args}`) });
    await g.waitFor((m) => m.type === 'state' && m.running === 'w');
    g.game.push({ type: 'move', move: 'e2e4' });
    const s = await g.ended();
    assert.deepStrictEqual([s.result, s.reason], ['1-0', reason]);
  }
});

test('games end by the rules after either side\'s move', async () => {
  // The person mates.
  const mate = play({ spec: fake(), fen: '7k/8/5K2/8/8/8/8/6Q1 w - - 0 1' });
  await mate.waitFor((m) => m.type === 'state' && m.running === 'w');
  mate.game.push({ type: 'move', move: 'g1g7' });
  const s1 = await mate.ended();
  assert.deepStrictEqual([s1.result, s1.reason, s1.moves], ['1-0', 'White mates', ['Qg7#']]);
  // The engine's only reply takes the last piece.
  const bare = play({ spec: fake('--fen="k7/8/8/8/4Q3/8/8/7K w - - 0 1"'), fen: 'k7/8/8/8/4Q3/8/8/7K w - - 0 1' });
  await bare.waitFor((m) => m.type === 'state' && m.running === 'w');
  bare.game.push({ type: 'move', move: 'e4b7' });
  const s2 = await bare.ended();
  assert.deepStrictEqual([s2.result, s2.reason, s2.moves], ['1/2-1/2', 'Insufficient material', ['Qb7+', 'Kxb7']]);
  // The rest of the rules, as the game judges them.
  const board = (fen, moves = []) => { const b = new Chess(fen); for (const m of moves) b.move(m); return b; };
  const shuffle = ['Nf3', 'Nf6', 'Ng1', 'Ng8', 'Nf3', 'Nf6', 'Ng1', 'Ng8'];
  for (const [b, reason] of [
    [board('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'), 'Stalemate'],
    [board(undefined, shuffle), 'Threefold repetition'],
    [board('7k/8/8/8/8/8/R7/K7 w - - 99 80', ['Ra3']), '50-move rule'],
    [board('7k/8/8/8/8/8/8/KB6 b - - 0 1'), 'Insufficient material'],
  ]) assert.strictEqual(ruleEnding(b).reason, reason);
});

test('readers of engine lines', () => {
  const start = new Chess();
  // Coordinates with and without the promotion letter; SAN only from loose engines.
  const promo = new Chess('1k6/4P3/8/8/8/8/8/4K3 w - - 0 1');
  for (const [line, b, loose, want] of [
    ['move e7e8', promo, false, 'e7e8q'], ['move e7e8q', promo, false, 'e7e8q'], ['move e7e8n', promo, false, 'e7e8n'],
    ['move e2e4', start, false, 'e2e4'], ['move e2e5', start, false, null], ['move e2e4q', start, false, null],
    ['move Nf3', start, false, null], ['move Nf3', start, true, 'g1f3'], ['move e2', start, true, null],
  ]) {
    const m = bridge.readEngineMove(line, b, loose);
    assert.strictEqual(m && m.from + m.to + (m.promotion || ''), want, line);
  }
  // korvelan: progress and the best score so far, none at the first root move.
  assert.deepStrictEqual(bridge.readThinking('korvelan', '7 -12000 1 1 (1/20) KORVELAN', start),
    { depth: 7, score: null, index: 1, count: 20 });
  assert.deepStrictEqual(bridge.readThinking('korvelan', '8 -9 1 1(18/20) !KORVELAN', start),
    { depth: 8, score: -9, index: 18, count: 20 });
  // braskovel: its path in SAN as far as it is legal.
  const after = new Chess();
  after.move('a3');
  assert.deepStrictEqual(bridge.readThinking('braskovel', '5 9 32 3198 0 xsg8f6 Sb1c3 c7c5 Sg1f3 sb8c6 a3a4 ', after),
    { depth: 5, score: 9, centis: 32, nodes: 3198, pv: ['Nf6', 'Nc3', 'c5', 'Nf3', 'Nc6', 'a4'] });
  const cut = bridge.readThinking('braskovel', '3 40 1 50 2 Sb1c3 e7e5 Sc3:e5 remis', start);
  assert.deepStrictEqual(cut.pv, ['Nc3', 'e5'], 'the path stops at its first illegal move');
  const castle = new Chess('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
  assert.deepStrictEqual(bridge.readThinking('braskovel', '2 0 0 9 0 Ke1g1 Ke8c8 Wa1a8+', castle).pv, ['O-O', 'O-O-O', 'Ra8+']);
  assert.deepStrictEqual(bridge.readThinking('xboard', ' 4  25 12 3000 1. e4 e5 2. Nf3', start).pv, ['e4', 'e5', 'Nf3']);
  // A book move as phalanx posts it: depth 0 and a score of 0 that is none.
  assert.strictEqual(bridge.readThinking('xboard', '  0      0     0        0  (e2-e4  d2-d4  c2-c4  Ng1-f3  , book1)', start).score, null);
  assert.strictEqual(bridge.readThinking('braskovel', 'feature usermove=1', start), null);
  assert.strictEqual(bridge.moveComment({ depth: 9, score: 25 }, 1234), '+0.25/9 1.2');
  assert.strictEqual(bridge.moveComment({ depth: 5, score: -310 }, 50), '-3.10/5 0.1');
  assert.strictEqual(bridge.moveComment({ depth: 7, score: 10005 }, 300), '#2/7 0.3');
  assert.strictEqual(bridge.moveComment({ depth: 5, score: -10004 }, 300), '-#1/5 0.3');
  assert.strictEqual(bridge.moveComment(null, 0), null);
});

test('positions for the position file, and those it cannot hold', () => {
  const text = positionFileText(checkFen('rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNB1KBNR w Kq d6 0 3').board);
  assert.strictEqual(text, 'wsghkgsw\nppp.pppp\n........\n...pP...\n........\n........\nPPPP.PPP\nWSG.KGSW\n1 2 0 64\n');
  assert.strictEqual(positionFileText(new Chess()), fs.readFileSync(path.join(__dirname, '../../data/plansza1.txt'), 'utf8'));
  for (const [fen, want] of [
    ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1', /White to move/],
    ['nonsense', /^not a valid FEN/],
    ['7k/5KQ1/8/8/8/8/8/8 w - - 0 1', /Black is in check/],
    ['7k/8/8/8/8/8/8/K7 w - - 0 1', /already over/],
    ['qqqqqqqq/qqqqqqqq/1k6/8/8/8/8/K7 w - - 0 1', /at most 16 pieces/],
  ]) assert.match(checkFen(fen).error, want, fen);
});

test('the server: validated messages, a clear busy message, a game after a crashed one', async (t) => {
  const catalogue = [fake('--style=a --fault=crash@2', { id: 'crasher', name: 'crasher' }), fake('--style=a', { id: 'fake' })];
  const srv = await startServer({ maxGames: 1, catalogue });
  t.after(() => srv.close());
  assert.match(srv.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  const open = () => connect(srv.url);
  const a = await open();
  const hello = await a.next((m) => m.type === 'hello');
  assert.deepStrictEqual(hello.engines.map((e) => e.id), ['crasher', 'fake']);
  const newGame = { type: 'new', engine: 'crasher', colour: 'white', tc: '5+0' };
  for (const [m, want] of [
    ['{not json', /^malformed message$/],
    [{ type: 'move', move: 'e2e4' }, /^no game/],
    [{ ...newGame, engine: 'stockfish' }, /^unknown engine/],
    [{ ...newGame, colour: 'green' }, /^colour must be/],
    [{ ...newGame, tc: '5 minutes' }, /^bad time control/],
    [{ ...newGame, fen: '8/8/8/8/8/8/8/8 w - - 0 1' }, /starts only from the initial position/],
  ]) {
    a.say(m);
    assert.match((await a.next((x) => x.type === 'error')).message, want);
  }
  a.say(newGame);
  await a.next((m) => m.type === 'state' && m.running === 'w');
  const b = await open();
  b.say({ ...newGame, engine: 'fake' });
  assert.match((await b.next((m) => m.type === 'busy')).message, /^busy: 1 games are being played/);
  a.say({ type: 'move', move: 'e2e4' });
  const crashed = await a.next((m) => m.type === 'state' && m.result);
  assert.strictEqual(crashed.reason, 'crasher crashed (exit code 3)');
  a.say({ type: 'move', move: 'd2d4' });
  assert.match((await a.next((m) => m.type === 'error')).message, /^the game is over/);
  // The crashed game's place is free once its engine is stopped.
  await Promise.all([...srv.games.values()].map((e) => e.done));
  b.say({ ...newGame, engine: 'fake' });
  await b.next((m) => m.type === 'state' && m.running === 'w');
  b.say({ type: 'move', move: 'e2e4' });
  await b.next((m) => m.type === 'state' && m.moves.length === 2);
  b.say({ type: 'pgn' });
  const pgn = (await b.next((m) => m.type === 'pgn')).text;
  assert.match(pgn, /\[White "You"\]/);
  // A new game on the same page replaces its running one, even at the limit.
  b.say({ ...newGame, engine: 'fake' });
  const fresh = await b.next((m) => (m.type === 'state' && m.moves.length === 0) || m.type === 'busy');
  assert.strictEqual(fresh.type, 'state');
  a.close();
  b.close();
  await srv.close();
  assert.strictEqual(srv.running.size, 0);
});
