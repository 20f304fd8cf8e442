// The web server under hostile and careless input: frames too large,
// messages of the wrong shape, pages that leave games behind or stop
// reading, other sites' pages, crashed servers' leftovers.  The server runs
// as its own process where the question is whether the process survives.
'use strict';
const test = require('node:test');
require('./time-limit')(__filename, 180);
const assert = require('node:assert');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { Chess } = require('chess.js');
const { connect, pageWithGame, runServer, serverHere, within, childPids, fakeSpec } = require('./client');

// A server process for a test, stopped after it (killed if it lingers).
async function serverProcess(t, args, env, options) {
  const s = await runServer(args, env, options);
  t.after(async () => {
    s.proc.kill('SIGTERM');
    await within(s.exited, 'the server to stop').catch(() => s.proc.kill('SIGKILL'));
    await s.exited;
  });
  return s;
}

// Resolves when every game of the server has ended.
const allEnded = (srv) => within(Promise.all([...srv.games.values()].map((e) => e.done)), 'the games to end');

// A page with a game, once the server takes connections again after the
// test's own were closed: it sees those closes when a loaded machine lets
// it, and a page refused meanwhile (503, or closed unanswered while the
// descriptors are short) tries again.
async function pageWhenTaken(url) {
  const until = Date.now() + 10000;
  for (;;) {
    try {
      return await pageWithGame(url);
    } catch (e) {
      if (!(e.status === 503 || /closed before it opened/.test(e.message)) || Date.now() > until) throw e;
      await new Promise((r) => setTimeout(r, 50));
    }
  }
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
    [{ ...newGame, level: '3' }, /^bad message: level must be a number/],
    [{ ...newGame, level: hostile }, /^bad message: level must be a number/],
    [{ type: 'watch', white: 'korvelan', black: 'braskovel', tc: '1+0', blackLevel: [2] }, /^bad message: blackLevel must be a number/],
    // The stand-ins have no adapter beside them, so no levels.
    [{ ...newGame, level: 3 }, /^korvelan has no strength levels$/],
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

test('pages that start games and close leave no game and no engine behind', async (t) => {
  const srv = await serverHere(t, { maxGames: 2, graceMs: 50 });
  const newGame = { type: 'new', engine: 'fake', colour: 'white', tc: '5+0' };
  // A page owns one game: its second start ends its first.
  const page = await connect(srv.url);
  page.say(newGame);
  const first = await page.next((m) => m.type === 'state');
  page.say(newGame);
  const second = await page.next((m) => m.type === 'state' && m.game !== first.game);
  await within(srv.games.get(first.game).done, 'the first game to end');
  assert.deepStrictEqual([...srv.running].map((g) => g.id), [second.game]);
  assert.strictEqual(srv.games.get(first.game).game.ending.reason, 'a new game was started on its page');
  page.close();
  // Fifty pages that send "new" twice and close at once, ten at a time.
  for (let round = 0; round < 5; round++) {
    await Promise.all(Array.from({ length: 10 }, async () => {
      const p = await connect(srv.url);
      p.say(newGame);
      p.say(newGame);
      p.close();
      await p.closed;
    }));
  }
  await allEnded(srv);
  assert.strictEqual(srv.running.size, 0);
  assert.deepStrictEqual(childPids(), [], 'engine processes are left');
  for (const e of srv.games.values()) assert.strictEqual(e.game.ending.result, '*');
  // Every slot is free again.
  const pages = await Promise.all([1, 2].map(() => connect(srv.url)));
  for (const p of pages) p.say(newGame);
  for (const p of pages) await p.next((m) => m.type === 'state' && m.running === 'w');
  for (const p of pages) p.close();
});

test('a page flooding starts is told it is busy and ends with one game', async (t) => {
  const srv = await serverHere(t, { maxGames: 2, graceMs: 50 });
  const page = await connect(srv.url);
  for (let i = 0; i < 200; i++) page.say({ type: 'new', engine: 'fake', colour: 'white', tc: '5+0' });
  await page.next((m) => m.type === 'error' && /already starting/.test(m.message));
  // The starts that could wait are played in turn, each ending the one before.
  const seen = new Set();
  for (let i = 0; i < 4; i++) seen.add((await page.next((m) => m.type === 'state' && !seen.has(m.game))).game);
  assert.deepStrictEqual([...srv.running].map((g) => g.id), [[...seen][3]]);
  page.close();
  await allEnded(srv);
  assert.deepStrictEqual(childPids(), [], 'engine processes are left');
});

test('a page that stops reading is dropped before its unsent replies grow large', async (t) => {
  const srv = await serverHere(t);
  const reader = await pageWithGame(srv.url, 'fake');
  const stuck = await pageWithGame(srv.url, 'fake');
  const dropped = srv.note(/dropped a page that does not read/);
  stuck._socket.pause();
  const flood = (async () => {
    let done = false;
    dropped.then(() => { done = true; });
    while (!done && stuck.readyState === stuck.OPEN) {
      for (let i = 0; i < 500; i++) stuck.say({ type: 'pgn' });
      await new Promise((r) => setImmediate(r));
    }
  })();
  const note = await within(dropped, 'the stuck page to be dropped', 30000);
  await flood;
  assert.ok(Number(/\((\d+) bytes/.exec(note)[1]) < 2 << 20, note);
  // The game of the dropped page waits for it; the other page plays on.
  assert.strictEqual(srv.running.size, 2);
  reader.say({ type: 'move', move: 'e2e4' });
  await reader.next((m) => m.type === 'state' && m.moves.length === 2);
});

test('only the server\'s own address and pages are served', async (t) => {
  const srv = await serverHere(t, { allowOrigins: ['https://chess.example'] });
  const { port } = new URL(srv.url);
  const get = (host) => new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: '/', headers: host ? { host } : {} }, (res) => {
      res.resume();
      resolve(res.statusCode);
    }).on('error', reject);
  });
  const opens = (headers) => connect(srv.url, headers).then((ws) => { ws.close(); return 'open'; }, (e) => e.status);
  for (const [origin, host, want] of [
    [undefined, undefined, 'open'],
    [`http://127.0.0.1:${port}`, undefined, 'open'],
    [`http://localhost:${port}`, `localhost:${port}`, 'open'],
    ['https://chess.example', 'chess.example', 'open'],
    ['http://evil.example', undefined, 403],
    [`http://evil.example:${port}`, `evil.example:${port}`, 403],
    [undefined, `evil.example:${port}`, 403],
    ['null', undefined, 403],
    [`https://127.0.0.1:${port}`, undefined, 403],
    [`http://127.0.0.1:${Number(port) + 1}`, undefined, 403],
    ['http://chess.example', undefined, 403],
  ]) {
    const options = { headers: host ? { host } : {} };
    if (origin) options.origin = origin;
    assert.strictEqual(await opens(options), want, `Origin ${origin} Host ${host}`);
  }
  for (const [host, want] of [[undefined, 200], [`localhost:${port}`, 200], [`127.0.0.1:${port}`, 200],
    [`evil.example:${port}`, 403], ['127.0.0.1', 403], [`127.0.0.1:${port}@evil.example`, 403], ['chess.example', 200]]) {
    assert.strictEqual(await get(host), want, `Host ${host}`);
  }
});

test('working directories go at exit, and a killed server\'s at the next start', async (t) => {
  // A temporary directory of this test's own: a server that other tests
  // start meanwhile would clean up the killed server's directory too.
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'web-tmp-'));
  t.after(() => fs.rmSync(tmp, { recursive: true, force: true }));
  const env = { TMPDIR: tmp };
  const dirsOf = (pid) => fs.readdirSync(tmp).filter((n) => n.startsWith(`web-game-${pid}-`));
  const killed = await runServer([], env);
  t.after(() => killed.proc.kill('SIGKILL'));
  await pageWithGame(killed.url);
  assert.strictEqual(dirsOf(killed.proc.pid).length, 1);
  killed.proc.kill('SIGKILL');
  await killed.exited;
  assert.strictEqual(dirsOf(killed.proc.pid).length, 1, 'a killed server cannot clean up');
  // The directory of a process that still runs stays.
  const alive = fs.mkdtempSync(path.join(tmp, `web-game-${process.ppid}-`));
  const stopped = await runServer([], env);
  t.after(() => stopped.proc.kill('SIGKILL'));
  assert.deepStrictEqual(dirsOf(killed.proc.pid), []);
  assert.ok(fs.existsSync(alive));
  await pageWithGame(stopped.url);
  assert.strictEqual(dirsOf(stopped.proc.pid).length, 1);
  stopped.proc.kill('SIGTERM');
  assert.deepStrictEqual(await within(stopped.exited, 'the server to stop'), { code: 0, signal: null });
  assert.deepStrictEqual(dirsOf(stopped.proc.pid), []);
});

// Random JSON values, many of them near the messages the server knows.
function fuzzer(seed) {
  let x = seed >>> 0;
  const rand = () => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x / 4294967296; };
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const words = ['new', 'join', 'move', 'resign', 'takeback', 'pgn', 'korvelan', 'braskovel', 'white', 'black',
    '3+2', '40/5', '0+0', '1e9+1', 'e2e4', 'e7e8q', '', ' ', '__proto__', 'constructor', 'toString', 'hasOwnProperty',
    '8/8/8/8/8/8/8/8 w - - 0 1', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', '\u0000', '\ud800', 'é♞'];
  const keys = ['type', 'engine', 'colour', 'tc', 'fen', 'move', 'game', '__proto__', 'constructor', 'toString'];
  const value = (depth) => {
    const r = rand();
    if (depth > 3 || r < 0.35) return pick(words);
    if (r < 0.45) return pick([null, true, false, 0, -1, 1e308, -0.5, 2 ** 53 + 1]);
    if (r < 0.55) return String.fromCharCode(...Array.from({ length: Math.floor(rand() * 12) }, () => Math.floor(rand() * 0xffff)));
    if (r < 0.7) return Array.from({ length: Math.floor(rand() * 4) }, () => value(depth + 1));
    const o = {};
    for (let i = Math.floor(rand() * 5); i > 0; i--) o[pick(keys)] = value(depth + 1);
    return o;
  };
  const valid = [{ type: 'new', engine: 'korvelan', colour: 'white', tc: '5+0' }, { type: 'move', move: 'e2e4' },
    { type: 'join', game: 'abcdefghijkl' }, { type: 'pgn' }, { type: 'takeback' }, { type: 'resign' }];
  // A frame: a message with one field made random, any value, or padding to
  // a size about the limit.
  return () => {
    const r = rand();
    if (r < 0.4) return JSON.stringify({ ...pick(valid), [pick(keys)]: value(1) });
    if (r < 0.8) return JSON.stringify(value(0));
    if (r < 0.9) return Buffer.from(Array.from({ length: Math.floor(rand() * 64) }, () => Math.floor(rand() * 256)));
    return JSON.stringify({ type: 'pgn' }).padEnd(4000 + Math.floor(rand() * 200), ' ');
  };
}

test('random messages and frame sizes leave the server up and another game playing', async (t) => {
  const s = await serverProcess(t, ['--grace', '0.2', '--max-games', '3']);
  const player = await pageWithGame(s.url);
  const seed = Number(process.env.FUZZ_SEED) || Date.now() % 100000;
  t.diagnostic(`seed ${seed} (FUZZ_SEED repeats a run)`);
  const frame = fuzzer(seed);
  let page = await connect(s.url);
  let closes = 0;
  for (let i = 0; i < 3000; i++) {
    const f = frame();
    page.send(f);
    // A binary frame is refused (1003) and one over the limit too (1009).
    const closing = Buffer.isBuffer(f) ? 1003 : f.length > 4096 && 1009;
    if (closing) {
      assert.strictEqual(await page.closed, closing);
      closes++;
      page = await connect(s.url);
    }
  }
  // A reply to the last frame shows that all of them were read.
  page.say({ type: 'no such type' });
  await page.next((m) => m.type === 'error' && /^unknown message/.test(m.message));
  assert.ok(closes > 0);
  await stillPlaying(s, player);
  await stillPlaying(s, player);
});

test('a bad option or a port in use ends the server with one line and status 2', async (t) => {
  const s = await serverProcess(t);
  const server = path.join(__dirname, '..', 'server.js');
  for (const [args, want] of [
    [['--grace', 'soon'], /^server\.js: bad --grace$/m],
    [['--allow-origin', 'ftp://chess.example'], /^server\.js: bad --allow-origin ftp:\/\/chess\.example/m],
    [['--port', new URL(s.url).port], /^server\.js: cannot listen on 127\.0\.0\.1 port \d+: the port is in use$/m],
  ]) {
    const r = spawnSync(process.execPath, [server, ...args], { encoding: 'utf8', timeout: 10000 });
    assert.strictEqual(r.status, 2, args.join(' '));
    assert.match(r.stderr, want);
    assert.ok(r.stderr.trim().split('\n').length <= 2, r.stderr);
  }
});

// The server process's resident memory now and at its peak, in MiB.
function memoryOf(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const mib = (key) => Number(new RegExp(`${key}:\\s+(\\d+) kB`).exec(status)[1]) / 1024;
  return { rss: mib('VmRSS'), peak: mib('VmHWM') };
}

test('sockets that flood pings and never read are dropped, memory stays bounded, and a game plays on', async (t) => {
  const s = await serverProcess(t);
  const player = await pageWithGame(s.url);
  const before = memoryOf(s.proc.pid);
  const payload = Buffer.alloc(125, 'p');
  const started = Date.now();
  const flooders = await Promise.all(Array.from({ length: 10 }, () => connect(s.url)));
  await Promise.all(flooders.map(async (ws) => {
    ws._socket.pause();
    while (ws.readyState === ws.OPEN && Date.now() - started < 30000) {
      for (let i = 0; i < 200; i++) ws.ping(payload);
      // The pings leave as fast as the server takes them.
      await new Promise((r) => (ws._socket.writableLength > 1 << 20 ? setTimeout(r, 5) : setImmediate(r)));
    }
    assert.strictEqual(ws.readyState === ws.OPEN ? 'open' : 'dropped', 'dropped');
  }));
  const after = memoryOf(s.proc.pid);
  t.diagnostic(`server RSS ${before.rss.toFixed(0)} MiB before, peak ${after.peak.toFixed(0)} MiB, ${after.rss.toFixed(0)} MiB after; dropped in ${Date.now() - started} ms`);
  assert.ok(after.peak < 200, `the server's peak RSS was ${after.peak} MiB`);
  assert.match(s.stderr(), /^closed a socket that sent more than 100 pings in 10 s$/m);
  await stillPlaying(s, player);
});

test('malformed and unknown URLs get a plain 400 or 404 with no stack, and stderr stays quiet', async (t) => {
  const s = await serverProcess(t);
  const { port } = new URL(s.url);
  const get = (p, method = 'GET') => new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: p, method }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body, headers: res.headers }));
    });
    req.on('error', reject);
    req.end();
  });
  const cases = [
    ['/game/%.pgn', 400], ['/game/%E0%A4%A.pgn', 400], ['/%', 404], ['/vendor/uplot/%zz', 404], ['/app.js%', 404],
    ['/game/%00.pgn', 404], ['/game/AAAAAAAAAAAA.pgn', 404], ['/nothing', 404], ['/..%2f..%2fetc/passwd', 404],
    ['/vendor/cm-chessboard/package.json', 404], ['/vendor/cm-chessboard/README.md', 404],
    ['/vendor/cm-chessboard/assets/chessboard.scss', 404], ['/vendor/uplot/uPlot.esm.js', 404],
    ['/vendor/chess.js/chess.js.map', 404], ['/vendor/cm-chessboard/src/', 404], ['/vendor', 404],
  ];
  for (let round = 0; round < 20; round++) {
    for (const [p, want] of cases) {
      const r = await get(p);
      assert.strictEqual(r.status, want, p);
      assert.doesNotMatch(r.body, /\bat |node_modules|Error|\//, `${p}: ${r.body}`);
      assert.strictEqual(r.headers['x-powered-by'], undefined);
    }
  }
  const post = await get('/', 'POST');
  assert.strictEqual(post.status, 404);
  // Each kind of refusal is logged once a minute at most.
  const lines = s.stderr().trim().split('\n').filter(Boolean);
  assert.ok(lines.length <= 2, s.stderr());
  assert.doesNotMatch(s.stderr(), /\bat |node_modules/);
});

test('every answer forbids framing and sniffing, and the page loads only the files it is served', async (t) => {
  const srv = await serverHere(t);
  const page = await fetch(srv.url);
  const html = await page.text();
  assert.match(page.headers.get('content-security-policy'), /frame-ancestors 'none'/);
  assert.strictEqual(page.headers.get('x-frame-options'), 'DENY');
  assert.strictEqual(page.headers.get('x-content-type-options'), 'nosniff');
  assert.strictEqual(page.headers.get('x-powered-by'), null);
  // The page's own files and what app.js imports are served.
  const wanted = [...html.matchAll(/(?:href|src)="(\/[^"]+)"/g)].map((m) => m[1]);
  wanted.push('/vendor/cm-chessboard/src/Chessboard.js', '/vendor/cm-chessboard/src/view/ChessboardView.js',
    '/vendor/cm-chessboard/assets/pieces/standard.svg', '/vendor/chess.js/chess.js');
  for (const p of wanted) assert.strictEqual((await fetch(new URL(p, srv.url))).status, 200, p);
  const missing = await fetch(new URL('/vendor/cm-chessboard/package.json', srv.url));
  assert.strictEqual(missing.status, 404);
  assert.match(missing.headers.get('content-security-policy'), /frame-ancestors 'none'/);
});

test('a binary frame is refused with 1003; silent sockets and unfinished frames are dropped', async (t) => {
  const srv = await serverHere(t, { pingMs: 300, frameMs: 600, requestMs: 600 });
  const binary = await connect(srv.url);
  binary.send(Buffer.from('{"type":"pgn"}'));
  assert.strictEqual(await binary.closed, 1003);
  // A client that answers no ping goes within two pings; one that does stays.
  const silent = await connect(srv.url, { autoPong: false });
  const answering = await connect(srv.url);
  assert.strictEqual(await within(silent.closed, 'the silent socket to be dropped', 3000), 1006);
  assert.strictEqual(answering.readyState, answering.OPEN);
  // A frame announcing 4,000 bytes that come a byte at a time.
  const slow = await connect(srv.url);
  slow._socket.write(Buffer.from([0x81, 0xfe, 0x0f, 0xa0, 1, 2, 3, 4]));
  const dripping = setInterval(() => slow._socket.write('x'), 200);
  t.after(() => clearInterval(dripping));
  await within(slow.closed, 'the unfinished frame to be dropped', 3000);
  clearInterval(dripping);
  // An HTTP request whose body never comes whole.
  const { port } = new URL(srv.url);
  const sock = net.connect(port, '127.0.0.1');
  sock.write(`POST / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 100000\r\n\r\nabc`);
  sock.on('data', () => {});
  const openedAt = Date.now();
  await within(new Promise((r) => sock.on('close', r)), 'the slow request to be closed', 8000);
  t.diagnostic(`a slow body was closed after ${Date.now() - openedAt} ms`);
  assert.strictEqual(answering.readyState, answering.OPEN);
  answering.close();
});

test('connections past the caps are refused in plain words while descriptors remain, and the server recovers', async (t) => {
  const s = await serverProcess(t, ['--connections-per-client', '1000'], {}, { nofile: 160 });
  const player = await pageWithGame(s.url);
  const { port } = new URL(s.url);
  // Open connections until the server refuses them (it should, well before
  // its 160 descriptors are gone).
  const held = [];
  let refusal = null;
  for (let i = 0; i < 300 && !refusal; i++) {
    const sock = net.connect(port, '127.0.0.1');
    sock.on('error', () => {});
    held.push(sock);
    refusal = await new Promise((resolve) => {
      let text = '';
      sock.on('data', (d) => { text += d; });
      sock.on('close', () => resolve(text || 'closed without a word'));
      sock.on('connect', () => setTimeout(() => resolve(null), 30));
    });
  }
  t.after(() => { for (const sock of held) sock.destroy(); });
  assert.ok(refusal, 'no connection was refused');
  assert.match(refusal, /^HTTP\/1\.1 503 [^]*busy: \d+ connections are open; try again later\n$/);
  assert.ok(held.length > 20, `refused after ${held.length} connections`);
  // The running game plays on, and once the connections go, pages come in.
  await stillPlaying(s, player);
  for (const sock of held) sock.destroy();
  const again = await pageWhenTaken(s.url);
  await stillPlaying(s, again);
  assert.doesNotMatch(s.stderr(), /EMFILE|internal error/);
  assert.ok(s.stderr().trim().split('\n').length <= 2, s.stderr());
});

test('an engine that cannot start leaves no directory and names no server path', async (t) => {
  const broken = fakeSpec('', { id: 'broken', name: 'broken', files: [path.join(os.tmpdir(), 'no-such-dir', 'plansza1.txt')] });
  const srv = await serverHere(t, { catalogue: [broken] });
  const before = fs.readdirSync(os.tmpdir()).filter((n) => n.startsWith(`web-game-${process.pid}-`));
  const page = await connect(srv.url);
  page.say({ type: 'new', engine: 'broken', colour: 'white', tc: '5+0' });
  const ended = await page.next((m) => m.type === 'state' && m.result);
  assert.deepStrictEqual([ended.result, ended.reason], ['*', 'server error: the engine could not be started']);
  await allEnded(srv);
  assert.deepStrictEqual(fs.readdirSync(os.tmpdir()).filter((n) => n.startsWith(`web-game-${process.pid}-`)), before);
  assert.match(await srv.note(/ENOENT/), /internal error/);
});

test('one client address runs two games at most, and a game its person leaves unplayed ends as abandoned', async (t) => {
  const srv = await serverHere(t, { maxGames: 4, abandonMs: 1500 });
  const pages = [await pageWithGame(srv.url, 'fake'), await pageWithGame(srv.url, 'fake')];
  const third = await connect(srv.url);
  third.say({ type: 'new', engine: 'fake', colour: 'white', tc: '5+0' });
  assert.strictEqual((await third.next((m) => m.type === 'busy')).message,
    'busy: your address has 2 games running, the most it may; end one first');
  // A page playing on starts its next game in its own slot.
  pages[0].say({ type: 'new', engine: 'fake', colour: 'white', tc: '5+0' });
  const next = await pages[0].next((m) => m.type === 'state' && m.game !== pages[0].state.game && m.running === 'w');
  // The person of the second game moves; neither then moves again.
  pages[1].say({ type: 'move', move: 'e2e4' });
  await pages[1].next((m) => m.type === 'state' && m.moves.length === 2);
  for (const [page, id, plies] of [[pages[0], next.game, 0], [pages[1], pages[1].state.game, 2]]) {
    const end = await page.next((m) => m.type === 'state' && m.game === id && m.result, 5000);
    assert.deepStrictEqual([end.result, end.reason, end.moves.length], ['*', 'abandoned: no move by you in 1.5 s', plies]);
  }
  third.say({ type: 'new', engine: 'fake', colour: 'white', tc: '5+0' });
  await third.next((m) => m.type === 'state' && m.running === 'w');
});

test('descriptors run out (caps set past the limit): games are refused without paths, logged once, and the server recovers', async (t) => {
  const s = await serverProcess(t, ['--max-connections', '1000', '--connections-per-client', '1000'], {}, { nofile: 64 });
  const page = await connect(s.url);
  const { port } = new URL(s.url);
  const held = Array.from({ length: 80 }, () => net.connect(port, '127.0.0.1').on('error', () => {}));
  t.after(() => { for (const sock of held) sock.destroy(); });
  // The descriptors are gone once the server closes a connection it could
  // not take (Node accepts it and closes it at once).
  await within(Promise.race(held.map((sock) => new Promise((r) => sock.on('close', r)))), 'a connection closed for want of descriptors');
  for (let i = 0; i < 3; i++) {
    page.say({ type: 'new', engine: 'korvelan', colour: 'white', tc: '5+0' });
    const ended = await page.next((m) => m.type === 'state' && m.result);
    assert.strictEqual(ended.reason, 'server error: the engine could not be started');
  }
  for (const sock of held) sock.destroy();
  await stillPlaying(s, await pageWhenTaken(s.url));
  assert.deepStrictEqual(s.stderr().trim().split('\n'), [
    'out of descriptors (EMFILE): connections and games are refused until some are free',
    'connections are taken again after the shortage',
  ]);
});
