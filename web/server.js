#!/usr/bin/env node
// The web server: serves the page and its packages over HTTP and runs the
// games, at most --max-games at once.  Every game has an id; the pages that
// show it (a reload, a second tab) play it, and a game whose pages are all
// gone ends after a grace period.  A game's PGN stays at /game/ID.pgn until
// the server stops.
//
//   node web/server.js [--port N] [--host ADDRESS] [--max-games N]
//                      [--grace SECONDS] [--allow-origin URL]...
//
// It listens on 127.0.0.1 unless --host names another address, on a free
// port unless --port names one, and prints its address.  It answers only
// requests addressed to itself (the Host header) and WebSockets opened by its
// own pages (the Origin header); --allow-origin admits another site, such as
// a proxy in front of it.
'use strict';
const crypto = require('crypto');
const http = require('http');
const os = require('os');
const path = require('path');
const express = require('express');
const { WebSocketServer } = require('ws');
const bridge = require('./bridge');
const { Game, parseTimeControl, removeWorkDirs } = require('./game');
const { checkFen } = require('./position');
const { Chess } = require('chess.js');

const USAGE = 'usage: server.js [--port N] [--host ADDRESS] [--max-games N] [--grace SECONDS] [--allow-origin URL]...';

// How long a game waits for a page after its last one went away (a reload
// takes a second or two).
const GRACE_MS = 60000;
const MAX_MESSAGE = 4096;
// A page whose unsent messages pass this has stopped reading: it is dropped.
const MAX_UNSENT = 1 << 20;
// Finished games kept for their PGNs beyond those a page still shows.
const KEEP_FINISHED = 200;
// Starts and joins of one page that may wait for the one before them.
const MAX_WAITING_STARTS = 4;

function parseArgs(argv) {
  const o = { port: 0, host: '127.0.0.1', maxGames: 4, graceMs: GRACE_MS, allowOrigins: [] };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    switch (argv[i]) {
      case '--port': o.port = Number(value); i++; break;
      case '--host': o.host = value; i++; break;
      case '--max-games': o.maxGames = Number(value); i++; break;
      case '--grace': o.graceMs = Number(value) * 1000; i++; break;
      case '--allow-origin': o.allowOrigins.push(siteOrigin(value)); i++; break;
      case '-h': case '--help': console.log(USAGE); process.exit(0);
      default: throw new Error(`unknown argument ${argv[i]}`);
    }
    if (value === undefined) throw new Error(`missing value after ${argv[i - 1]}`);
  }
  if (!Number.isInteger(o.port) || o.port < 0 || o.port > 65535) throw new Error('bad --port');
  if (!Number.isInteger(o.maxGames) || o.maxGames < 1) throw new Error('bad --max-games');
  if (!(o.graceMs >= 0)) throw new Error('bad --grace');
  return o;
}

// The origin of a site given as --allow-origin (http or https).
function siteOrigin(text) {
  let u = null;
  try { u = new URL(String(text)); } catch (e) { /* refused below */ }
  if (!u || !['http:', 'https:'].includes(u.protocol)) throw new Error(`bad --allow-origin ${text}: give a site such as http://chess.example:8080`);
  return u.origin;
}

// A Host header's host as URLs write it (lower case, no port 80), or null
// when the header is not a bare host.
function hostOf(header) {
  if (typeof header !== 'string' || /[/@?#\\\s]/.test(header)) return null;
  try { return new URL(`http://${header}`).host; } catch (e) { return null; }
}

// The host names the server is reached by: its own address; for loopback
// also the other names of loopback; for all addresses (0.0.0.0, ::) those of
// every interface and the machine's name.
function ownNames(host) {
  const names = [host];
  if (['localhost', '127.0.0.1', '::1'].includes(host)) names.push('localhost', '127.0.0.1', '::1');
  if (host === '0.0.0.0' || host === '::') {
    names.push('localhost', os.hostname());
    for (const list of Object.values(os.networkInterfaces())) for (const a of list) names.push(a.address);
  }
  return names.map((n) => (n.includes(':') ? `[${n}]` : n));
}

// The checks of Host and Origin for the server at host:port: its own hosts,
// and the sites of allowOrigins.
function addressChecks(host, port, allowOrigins) {
  const own = new Set(ownNames(host).map((n) => hostOf(`${n}:${port}`)).filter(Boolean));
  const hosts = new Set([...own, ...allowOrigins.map((o) => new URL(o).host)]);
  const origins = new Set(allowOrigins);
  return {
    host: (header) => hosts.has(hostOf(header)),
    // Pages send an Origin; programs that send none are no other site's.
    origin: (header) => {
      if (header === undefined) return true;
      let u = null;
      try { u = new URL(header); } catch (e) { return false; }
      return u.origin === header && (origins.has(u.origin) || (u.protocol === 'http:' && own.has(u.host)));
    },
  };
}

// The fields of each message a page may send: their types, '?' where the
// field may be left out.
const MESSAGES = new Map([
  ['new', { engine: 'string', colour: 'string', tc: 'string', fen: 'string?' }],
  ['watch', { white: 'string', black: 'string', tc: 'string' }],
  ['join', { game: 'string', key: 'string?' }],
  ['move', { move: 'string' }],
  ['resign', {}],
  ['takeback', {}],
  ['draw', {}],
  ['abort', {}],
  ['pgn', {}],
]);

// A frame read as a message of the table: { message } or { error }.
function readMessage(data) {
  let m = null;
  try { m = JSON.parse(data.toString()); } catch (e) { /* malformed */ }
  if (!m || typeof m !== 'object' || Array.isArray(m) || typeof m.type !== 'string') return { error: 'malformed message' };
  const fields = MESSAGES.get(m.type);
  if (!fields) return { error: `unknown message ${m.type.slice(0, 20)}` };
  for (const [name, kind] of Object.entries(fields)) {
    const value = Object.hasOwn(m, name) ? m[name] : undefined;
    const optional = kind.endsWith('?');
    if (optional && (value === undefined || value === null)) continue;
    if (typeof value !== kind.replace('?', '')) return { error: `bad message: ${name} must be a ${kind.replace('?', '')}` };
  }
  return { message: m };
}

const COLOURS = new Map([['white', 'w'], ['black', 'b']]);
const GAME_ID = /^[\w-]{12}$/;

// A "new" message turned into the settings of a game, or { error }.
function gameSettings(message, catalogue) {
  const spec = catalogue.find((e) => e.id === message.engine);
  if (!spec) return { error: `unknown engine: ${message.engine.slice(0, 40)}` };
  const human = COLOURS.get(message.colour);
  if (!human) return { error: 'colour must be white or black' };
  const tc = parseTimeControl(message.tc);
  if (!tc) return { error: `bad time control: ${message.tc.slice(0, 40)} (minutes+seconds such as 3+2, or moves/minutes such as 40/5)` };
  let board = new Chess();
  if (message.fen && message.fen.trim()) {
    if (!spec.positionFile) return { error: `${spec.name} starts only from the initial position here` };
    const checked = checkFen(message.fen);
    if (checked.error) return { error: `position refused: ${checked.error}` };
    board = checked.board;
  }
  return { spec, human, tc, board };
}

// A "watch" message turned into the settings of a game between two engines
// from the initial position, or { error }.
function watchSettings(message, catalogue) {
  const specs = {};
  for (const [colour, id] of [['w', message.white], ['b', message.black]]) {
    specs[colour] = catalogue.find((e) => e.id === id);
    if (!specs[colour]) return { error: `unknown engine: ${id.slice(0, 40)}` };
  }
  const tc = parseTimeControl(message.tc);
  if (!tc) return { error: `bad time control: ${message.tc.slice(0, 40)} (minutes+seconds such as 3+2, or moves/minutes such as 40/5)` };
  return { specs, tc, board: new Chess() };
}

// Whether a page's key is the game's, compared in constant time.
function sameKey(given, key) {
  if (typeof given !== 'string' || given.length !== key.length) return false;
  return crypto.timingSafeEqual(Buffer.from(given), Buffer.from(key));
}

function internalNote(err) {
  return `internal error (the server goes on): ${err && err.stack ? err.stack : err}`;
}

// The folder of an installed npm package, wherever the workspace put it.
function packageDir(name) {
  return path.dirname(require.resolve(`${name}/package.json`));
}

// Starts the server; resolves to { server, url, running, games, close() }.
// graceMs: how long a game waits for a page to come back; log(text): the
// server's notes (internal errors, dropped pages).
function startServer({ port = 0, host = '127.0.0.1', maxGames = 4, catalogue = bridge.engineCatalogue(),
  featureTimeoutMs, graceMs = GRACE_MS, allowOrigins = [], log = (text) => console.error(text) } = {}) {
  removeWorkDirs();
  let checks = null; // set once the port is known
  const app = express();
  app.use((req, res, next) => (checks.host(req.headers.host) ? next() : res.status(403).type('text').send('forbidden: not this server\'s address\n')));
  app.use(express.static(path.join(__dirname, 'public')));
  app.use('/vendor/cm-chessboard', express.static(packageDir('cm-chessboard')));
  app.use('/vendor/chess.js', express.static(path.join(packageDir('chess.js'), 'dist', 'esm')));
  app.use('/vendor/uplot', express.static(path.join(packageDir('uplot'), 'dist')));
  const server = http.createServer(app);
  const wss = new WebSocketServer({
    server, path: '/ws', maxPayload: MAX_MESSAGE,
    verifyClient: ({ origin, req }, done) => done(checks.host(req.headers.host) && checks.origin(origin), 403,
      'not this server\'s address or page'),
  });
  // ws repeats the errors of the HTTP server, which has its own handler.
  wss.on('error', () => {});
  // Every game by its id: { id, key (its player's), game, pages, timer (the
  // grace period running), done }.
  const games = new Map();
  const running = new Set(); // the games whose engines run
  const internal = (err) => log(internalNote(err));

  app.get('/game/:id.pgn', (req, res) => {
    const entry = GAME_ID.test(req.params.id) && games.get(req.params.id);
    if (!entry) return res.status(404).type('text').send('no such game on this server\n');
    res.type('application/x-chess-pgn').attachment(`${entry.game.label()}-${entry.id}.pgn`).send(entry.game.pgn());
  });

  const send = (ws, m) => {
    if (ws.readyState !== ws.OPEN) return;
    ws.send(JSON.stringify(m));
    if (ws.bufferedAmount > MAX_UNSENT) {
      log(`dropped a page that does not read (${ws.bufferedAmount} bytes unsent)`);
      ws.terminate();
    }
  };

  // A page leaves its game; the game's last page leaving starts its grace
  // period, after which it ends.
  const leave = (page) => {
    const entry = page.entry;
    if (!entry) return;
    page.entry = null;
    entry.pages.delete(page);
    if (entry.pages.size === 0 && running.has(entry.game)) {
      entry.timer = setTimeout(() => entry.game.push({ type: 'close' }), graceMs);
    }
  };
  // A page shows a game as its player (owner: it holds the game's key) or
  // as a watcher; the states it gets say which.
  const attach = (page, entry, owner) => {
    leave(page);
    clearTimeout(entry.timer);
    entry.pages.add(page);
    page.entry = entry;
    page.owner = owner;
    send(page.ws, { ...entry.game.state(), owner });
  };
  const notifyPages = (entry, m) => {
    for (const p of entry.pages) send(p.ws, m.type === 'state' ? { ...m, owner: p.owner } : m);
  };

  // Finished games no page shows, past the newest KEEP_FINISHED, are forgotten.
  const forgetOldGames = () => {
    const idle = [...games.values()].filter((e) => !running.has(e.game) && e.pages.size === 0);
    for (const e of idle.slice(0, Math.max(0, idle.length - KEEP_FINISHED))) games.delete(e.id);
  };

  // A new game on a page first ends the running one the page plays, so
  // that one cannot make the server busy for its own page; a game the page
  // only watches plays on.
  const startGame = async (page, message) => {
    const settings = (message.type === 'watch' ? watchSettings : gameSettings)(message, catalogue);
    if (settings.error) return send(page.ws, { type: 'error', message: settings.error });
    const old = page.entry;
    if (old && page.owner && running.has(old.game)) {
      old.game.push({ type: 'close', reason: 'a new game was started on its page' });
      await old.done;
    }
    if (page.closed) return;
    if (running.size >= maxGames) {
      return send(page.ws, { type: 'busy', message: `busy: ${maxGames} games are being played; try again later` });
    }
    const entry = {
      id: crypto.randomBytes(9).toString('base64url'), key: crypto.randomBytes(18).toString('base64url'),
      pages: new Set(), timer: null,
    };
    const g = new Game({ ...settings, id: entry.id, featureTimeoutMs, notify: (m) => notifyPages(entry, m) });
    entry.game = g;
    games.set(entry.id, entry);
    running.add(g);
    entry.done = g.run().catch(internal).finally(() => {
      running.delete(g);
      clearTimeout(entry.timer);
    });
    forgetOldGames();
    // The key goes to the starting page alone, which keeps it for its
    // reloads and tabs; the address holds only the id.
    send(page.ws, { type: 'key', game: entry.id, key: entry.key });
    attach(page, entry, true);
  };

  const joinGame = (page, message) => {
    const entry = GAME_ID.test(message.game) && games.get(message.game);
    if (!entry) {
      return send(page.ws, { type: 'no-game', message: `no such game: ${message.game.slice(0, 20)} (it ended, or the server was restarted)` });
    }
    if (!page.closed) attach(page, entry, sameKey(message.key, entry.key));
  };

  const onMessage = (page, data) => {
    const { message, error } = readMessage(data);
    if (error) return send(page.ws, { type: 'error', message: error });
    if (['new', 'watch', 'join'].includes(message.type)) {
      // Starts and joins are taken in turn, a few at most waiting, so that a
      // page flooding them cannot grow the queue without a bound.
      if (page.waiting >= MAX_WAITING_STARTS) {
        return send(page.ws, { type: 'error', message: 'busy: this page is already starting a game' });
      }
      page.waiting++;
      page.queue = page.queue.then(() => (message.type === 'join' ? joinGame : startGame)(page, message))
        .catch(internal).finally(() => { page.waiting--; });
      return;
    }
    const game = page.entry && page.entry.game;
    if (!game) return send(page.ws, { type: 'error', message: 'no game: start one with New game' });
    if (message.type === 'pgn') return send(page.ws, { type: 'pgn', text: game.pgn() });
    if (!game.human) return send(page.ws, { type: 'error', message: 'this game is between two engines: its pages only watch' });
    if (!page.owner) return send(page.ws, { type: 'error', message: 'you are watching this game: only its player moves' });
    if (game.ending) return send(page.ws, { type: 'error', message: `the game is over (${game.ending.reason})` });
    if (!game.started) return send(page.ws, { type: 'error', message: 'the engine is still starting' });
    game.push(message, (m) => send(page.ws, m));
  };

  wss.on('connection', (ws) => {
    // ws closes the connection itself on a bad frame (1009 for one too
    // large); the error needs a listener only so that it goes no further.
    ws.on('error', () => {});
    const page = { ws, entry: null, owner: false, closed: false, queue: Promise.resolve(), waiting: 0 };
    send(ws, {
      type: 'hello',
      engines: catalogue.map(({ id, name, takeback, takebackReason, positionFile }) =>
        ({ id, name, takeback, takebackReason, positionFile })),
    });
    ws.on('message', (data) => {
      try { onMessage(page, data); } catch (err) {
        internal(err);
        send(ws, { type: 'error', message: 'server error' });
      }
    });
    ws.on('close', () => { page.closed = true; leave(page); });
  });

  return new Promise((resolve, reject) => {
    server.on('error', (err) => (server.listening ? internal(err) : reject(err)));
    server.listen(port, host, () => {
      const a = server.address();
      checks = addressChecks(host, a.port, allowOrigins);
      const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
      resolve({
        server,
        url: `http://${shown}:${a.port}/`,
        running,
        games,
        close: async () => {
          for (const g of running) g.push({ type: 'close', reason: 'the server stopped' });
          for (const c of wss.clients) c.terminate();
          await Promise.all([...games.values()].map((e) => e.done));
          await new Promise((r) => server.close(r));
        },
      });
    });
  });
}

async function main() {
  let opts;
  try { opts = parseArgs(process.argv.slice(2)); } catch (e) {
    console.error(`server.js: ${e.message}\n${USAGE}`);
    process.exit(2);
  }
  // The last resort: a fault in one game or page is logged, and the others
  // play on.
  const keepServing = (err) => console.error(internalNote(err));
  process.on('uncaughtException', keepServing);
  process.on('unhandledRejection', keepServing);
  process.on('exit', () => removeWorkDirs({ own: true }));
  let s;
  try { s = await startServer(opts); } catch (e) {
    console.error(`server.js: cannot listen on ${opts.host} port ${opts.port}: ${e.code === 'EADDRINUSE' ? 'the port is in use' : e.message}`);
    process.exit(2);
  }
  console.log(`Play in your browser: ${s.url}  (Ctrl-C stops the server)`);
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    console.log('stopping: ending the games and their engines');
    await s.close();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (require.main === module) main();

module.exports = { startServer, GRACE_MS };
