#!/usr/bin/env node
// The web server: serves the page and its packages over HTTP and runs the
// games, at most --max-games at once and --games-per-client for one client
// address.  Every game has an id, which the address holds, and a key, which
// only the page that started it and that browser's tabs hold: those play
// it, any other page on the address watches.  A game whose pages are all
// gone ends after a grace period.  Finished games go to the games directory
// (--games-dir), from where /game/ID.pgn serves them after a restart.
//
//   node web/server.js [--port N] [--host ADDRESS] [--max-games N]
//                      [--grace SECONDS] [--allow-origin URL]...
//                      [--games-dir DIR] [--games-per-client N]
//                      [--max-connections N] [--connections-per-client N]
//
// It listens on 127.0.0.1 unless --host names another address, on a free
// port unless --port names one, and prints its address.  It answers only
// requests addressed to itself (the Host header) and WebSockets opened by its
// own pages (the Origin header); --allow-origin admits another site, such as
// a proxy in front of it.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const express = require('express');
const { WebSocketServer } = require('ws');
const bridge = require('./bridge');
const { Game, parseTimeControl, removeWorkDirs } = require('./game');
const { checkFen } = require('./position');
const { GameStore, defaultGamesDir } = require('./store');
const { Chess } = require('chess.js');

const USAGE = 'usage: server.js [--port N] [--host ADDRESS] [--max-games N] [--grace SECONDS] [--allow-origin URL]...'
  + ' [--games-dir DIR] [--games-per-client N] [--max-connections N] [--connections-per-client N]';

// How long a game waits for a page after its last one went away (a reload
// takes a second or two).
const GRACE_MS = 60000;
const MAX_MESSAGE = 4096;
// Finished games kept for their PGNs beyond those a page still shows.
const KEEP_FINISHED = 200;
// Starts and joins of one page that may wait for the one before them.
const MAX_WAITING_STARTS = 4;

function parseArgs(argv) {
  const o = { port: 0, host: '127.0.0.1', maxGames: 4, graceMs: GRACE_MS, allowOrigins: [], gamesDir: defaultGamesDir() };
  const counts = { '--games-per-client': 'gamesPerClient', '--max-connections': 'maxConnections', '--connections-per-client': 'connectionsPerClient' };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    switch (argv[i]) {
      case '--port': o.port = Number(value); i++; break;
      case '--host': o.host = value; i++; break;
      case '--max-games': o.maxGames = Number(value); i++; break;
      case '--grace': o.graceMs = Number(value) * 1000; i++; break;
      case '--allow-origin': o.allowOrigins.push(siteOrigin(value)); i++; break;
      case '--games-dir': o.gamesDir = value && path.resolve(value); i++; break;
      case '--games-per-client': case '--max-connections': case '--connections-per-client':
        o[counts[argv[i]]] = Number(value);
        if (value !== undefined && !(Number.isInteger(Number(value)) && Number(value) >= 1)) throw new Error(`bad ${argv[i]}`);
        i++;
        break;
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
  ['new', { engine: 'string', colour: 'string', tc: 'string', fen: 'string?', level: 'number?' }],
  ['watch', { white: 'string', black: 'string', tc: 'string', whiteLevel: 'number?', blackLevel: 'number?' }],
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
  const known = catalogue.find((e) => e.id === message.engine);
  if (!known) return { error: `unknown engine: ${message.engine.slice(0, 40)}` };
  const { spec, error } = bridge.atLevel(known, message.level);
  if (error) return { error };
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
  for (const [colour, id, level] of [['w', message.white, message.whiteLevel], ['b', message.black, message.blackLevel]]) {
    const known = catalogue.find((e) => e.id === id);
    if (!known) return { error: `unknown engine: ${id.slice(0, 40)}` };
    const { spec, error } = bridge.atLevel(known, level);
    if (error) return { error: `${colour === 'w' ? 'White' : 'Black'}: ${error}` };
    specs[colour] = spec;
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

// Whether a WebSocket has part of a frame or of a fragmented message that
// has not come whole (read from ws's receiver, the one place that knows).
function unfinishedFrame(ws) {
  const r = ws._receiver;
  return Boolean(r) && (r._bufferedBytes > 0 || r._fragments.length > 0);
}

function internalNote(err) {
  return `internal error (the server goes on): ${err && err.stack ? err.stack : err}`;
}

// What one client may hold, and for how long.  The caps keep the server's
// memory bounded whatever clients send: maxConnections times maxUnsent is
// the most unsent data there can be.
const LIMITS = {
  maxUnsent: 256 << 10, // a page whose unsent data passes this is dropped
  pingMs: 30000, // every socket is pinged this often; one that has not answered the last ping is dropped
  frameMs: 10000, // a frame begun and not finished within this is dropped
  requestMs: 10000, // an HTTP request's headers and body must come within this
  connectionsPerClient: 64, // open connections of one client address
  maxConnections: undefined, // open connections in all: by default what the descriptors allow, at most 512
  gamesPerClient: 2, // running games started from one client address
  abandonMs: undefined, // a person's turn that ends the game (the game's own default: 10 minutes)
  logEveryMs: 60000, // each kind of client error or shortage is logged at most this often
};
const MOST_CONNECTIONS = 512;
// Frames a page may leave unread; a page reading its messages has a few.
const MAX_UNSENT_FRAMES = 256;
// Pings a socket may send in a window of time.
const MAX_PINGS = 100;
const PING_WINDOW_MS = 10000;
const RESOURCE_ERRORS = new Set(['EMFILE', 'ENFILE', 'ENOMEM', 'ENOBUFS', 'EAGAIN']);
// Games listed by /games.
const RECENT_GAMES = 30;

// The process's limit on open descriptors (Linux: /proc/self/limits), or
// 1024 where it cannot be read.
function descriptorLimit() {
  try {
    const m = /^Max open files\s+(\d+)/m.exec(fs.readFileSync('/proc/self/limits', 'utf8'));
    if (m) return Number(m[1]);
  } catch (e) { /* not Linux */ }
  return 1024;
}

// The connections the descriptors allow beside the server's own (about 30)
// and each game's engines (pipes and files, 16 a game at most).
function connectionsFor(maxGames) {
  return Math.max(4, Math.min(MOST_CONNECTIONS, descriptorLimit() - 40 - 16 * maxGames));
}

// log(text) for notes that may come in floods: each kind is logged at most
// once every everyMs, with the count of those left out since.
function limitedLog(log, everyMs) {
  const kinds = new Map();
  return (kind, text) => {
    const k = kinds.get(kind) || { at: -Infinity, skipped: 0 };
    kinds.set(kind, k);
    if (Date.now() - k.at < everyMs) { k.skipped++; return; }
    log(k.skipped ? `${text} (and ${k.skipped} more like it since the last note)` : text);
    k.at = Date.now();
    k.skipped = 0;
  };
}

// Answers a connection the server will not take with a plain 503 and
// closes it.
function refuse(socket, text) {
  socket.on('error', () => {});
  socket.end(`HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: ${Buffer.byteLength(text)}\r\n`
    + `Connection: close\r\n\r\n${text}`);
  setTimeout(() => socket.destroy(), 2000).unref();
}

// Headers of every answer: no other site may frame the page or run scripts
// in it, and no file is read as another type than it is sent as.
const SECURITY_HEADERS = {
  'Content-Security-Policy': "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    + "object-src 'none'; base-uri 'none'; frame-ancestors 'none'",
  'X-Frame-Options': 'DENY',
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
};

// The folder of an installed npm package, wherever the workspace put it.
function packageDir(name) {
  return path.dirname(require.resolve(`${name}/package.json`));
}

// What the page loads, and nothing else: [path, folder, files], files a
// pattern of the names under the folder that may be served.
function servedFiles() {
  const board = packageDir('cm-chessboard');
  return [
    ['/', path.join(__dirname, 'public'), /^\/([\w-]+\.(html|js|css))?$/],
    ['/vendor/cm-chessboard/src', path.join(board, 'src'), /^\/[\w/-]+\.js$/],
    ['/vendor/cm-chessboard/assets', path.join(board, 'assets'), /^\/[\w/-]+\.(css|svg)$/],
    ['/vendor/chess.js', path.join(packageDir('chess.js'), 'dist', 'esm'), /^\/chess\.js$/],
    ['/vendor/uplot', path.join(packageDir('uplot'), 'dist'), /^\/uPlot\.(iife\.min\.js|min\.css)$/],
  ];
}

// The files of folder under names that files matches, served to GET and
// HEAD requests; other requests go on (to be not found).
function staticFiles(folder, files, index) {
  const serve = express.static(folder, { index: index || false, redirect: false, dotfiles: 'ignore' });
  return (req, res, next) => (['GET', 'HEAD'].includes(req.method) && files.test(req.path) ? serve(req, res, next) : next());
}

// Starts the server; resolves to { server, url, running, games, close() }.
// graceMs: how long a game waits for a page to come back; log(text): the
// server's notes (internal errors, dropped pages); gamesDir: where finished
// games are kept (null: nowhere); the other options bound what clients may
// hold (see LIMITS).
function startServer({ port = 0, host = '127.0.0.1', maxGames = 4, catalogue = bridge.engineCatalogue(),
  featureTimeoutMs, graceMs = GRACE_MS, allowOrigins = [], log = (text) => console.error(text), gamesDir = null,
  ...limits } = {}) {
  const bound = { ...LIMITS, ...limits };
  if (bound.maxConnections === undefined) bound.maxConnections = connectionsFor(maxGames);
  removeWorkDirs();
  const note = limitedLog(log, bound.logEveryMs);
  const store = new GameStore(gamesDir, log);
  store.open();
  let checks = null; // set once the port is known
  const app = express();
  app.disable('x-powered-by');
  app.set('env', 'production');
  app.use((req, res, next) => {
    res.set(SECURITY_HEADERS);
    return checks.host(req.headers.host) ? next() : res.status(403).type('text').send('forbidden: not this server\'s address\n');
  });
  for (const [at, dir, files] of servedFiles()) app.use(at, staticFiles(dir, files, at === '/' && 'index.html'));
  const server = http.createServer({ connectionsCheckingInterval: Math.min(5000, bound.requestMs) }, app);
  server.headersTimeout = bound.requestMs;
  server.requestTimeout = bound.requestMs;
  const wss = new WebSocketServer({
    server, path: '/ws', maxPayload: MAX_MESSAGE, autoPong: false,
    verifyClient: ({ origin, req }, done) => done(checks.host(req.headers.host) && checks.origin(origin), 403,
      'not this server\'s address or page'),
  });
  // ws repeats the errors of the HTTP server, which has its own handler.
  wss.on('error', () => {});
  // Every game by its id: { id, key (its player's), address (its starter's),
  // game, pages, timer (the grace period running), done }.
  const games = new Map();
  const running = new Set(); // the games whose engines run
  const internal = (err) => log(internalNote(err));

  app.get('/game/:id.pgn', (req, res) => {
    const entry = GAME_ID.test(req.params.id) && games.get(req.params.id);
    const kept = entry ? { name: entry.game.fileName(), text: entry.game.pgn() } : GAME_ID.test(req.params.id) && store.read(req.params.id);
    if (!kept) return res.status(404).type('text').send('no such game on this server\n');
    res.type('application/x-chess-pgn').attachment(kept.name).send(kept.text);
  });
  // The finished games kept on disk, newest first, for the page's list.
  app.get('/games', (req, res) => res.json(store.recent(RECENT_GAMES, (id) => games.has(id) && running.has(games.get(id).game))));
  // Anything else is not found, and a malformed request gets its status in
  // plain words: nothing of the server's insides reaches a client.
  app.use((req, res) => res.status(404).type('text').send('not found\n'));
  app.use((err, req, res, next) => { // eslint-disable-line no-unused-vars
    const status = Number.isInteger(err.status) && err.status >= 400 && err.status < 500 ? err.status : 500;
    if (status === 500) shortOf(err) || internal(err); else note(`client-${status}`, `refused a malformed request (${status}): ${err.message.slice(0, 80)}`);
    res.status(status).type('text').send(status === 500 ? 'server error\n' : `${http.STATUS_CODES[status].toLowerCase()}\n`);
  });
  server.on('clientError', (err, socket) => {
    const late = err.code === 'ERR_HTTP_REQUEST_TIMEOUT';
    if (late) note('client-late', `closed a request not complete within ${bound.requestMs / 1000} s`);
    else note('client-http', `refused a malformed HTTP request (${err.code || err.message})`);
    const status = late ? 408 : 400;
    if (socket.writable && !socket.writableEnded) socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    socket.destroySoon();
  });

  // Connections are counted, in all and by client address; one past the caps
  // is told so and closed, while descriptors remain to tell it.
  const perAddress = new Map();
  let connections = 0;
  let starved = false;
  server.on('connection', (socket) => {
    const address = socket.remoteAddress || '';
    if (starved) {
      starved = false;
      log('connections are taken again after the shortage');
    }
    const mine = perAddress.get(address) || 0;
    const refusal = connections >= bound.maxConnections ? `${connections} connections are open`
      : mine >= bound.connectionsPerClient ? `your address has ${mine} connections open` : null;
    if (refusal) {
      note('refused', `refused a connection from ${address}: ${refusal}`);
      refuse(socket, `busy: ${refusal}; try again later\n`);
      return;
    }
    connections++;
    perAddress.set(address, mine + 1);
    socket.on('close', () => {
      connections--;
      const left = perAddress.get(address) - 1;
      if (left > 0) perAddress.set(address, left); else perAddress.delete(address);
    });
  });
  // Running short of descriptors or memory is said once a minute, and the
  // server takes connections again as soon as they are free.
  const shortOf = (err) => {
    if (!RESOURCE_ERRORS.has(err.code)) return false;
    starved = true;
    note(err.code, `out of ${err.code === 'ENOMEM' ? 'memory' : 'descriptors'} (${err.code}): connections and games are refused until some are free`);
    return true;
  };

  // A socket whose unsent data passes the bound, whatever put it there (our
  // messages, the pongs of its pings), has stopped reading: it is dropped.
  // Its frames waiting behind unsent data are counted too, since each costs
  // the server far more than its bytes (a frame the system took at once
  // counts until its callback runs, but then no data waits).
  const checkUnsent = (ws) => {
    const waiting = ws.bufferedAmount;
    if (waiting <= bound.maxUnsent && (waiting === 0 || ws.unsentFrames <= MAX_UNSENT_FRAMES)) return true;
    note('unread', `dropped a page that does not read (${ws.bufferedAmount} bytes in ${ws.unsentFrames} frames unsent)`);
    ws.terminate();
    return false;
  };
  const unsent = (ws) => {
    ws.unsentFrames++;
    return () => { ws.unsentFrames--; };
  };
  const send = (ws, m) => {
    if (ws.readyState !== ws.OPEN) return;
    ws.send(JSON.stringify(m), unsent(ws));
    checkUnsent(ws);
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
    const mine = [...games.values()].filter((e) => e.address === page.address && running.has(e.game)).length;
    if (mine >= bound.gamesPerClient) {
      return send(page.ws, { type: 'busy', message: `busy: your address has ${mine} games running, the most it may; end one first` });
    }
    const entry = {
      id: crypto.randomBytes(9).toString('base64url'), key: crypto.randomBytes(18).toString('base64url'),
      address: page.address, pages: new Set(), timer: null,
    };
    const g = new Game({
      ...settings, id: entry.id, featureTimeoutMs, abandonMs: bound.abandonMs,
      notify: (m) => { if (m.type === 'state') keep(g); notifyPages(entry, m); },
    });
    entry.game = g;
    games.set(entry.id, entry);
    running.add(g);
    entry.done = g.run().catch(internal).finally(() => {
      running.delete(g);
      clearTimeout(entry.timer);
      if (g.error && !shortOf(g.error)) internal(g.error);
      keep(g);
    });
    forgetOldGames();
    // The key goes to the starting page alone, which keeps it for its
    // reloads and tabs; the address holds only the id.
    send(page.ws, { type: 'key', game: entry.id, key: entry.key });
    attach(page, entry, true);
  };

  // A game with a move is in the games directory as it stands at each state,
  // written before the pages are told, so that a server killed outright
  // loses no move a page has seen; its file is named anew when it ends.
  const keep = (g) => {
    if (g.board.history().length === 0) return;
    try { store.save(g.id, g.fileName(), g.pgn()); } catch (err) {
      note('store', `a game's PGN could not be written to ${store.dir} (${err.code || err.message}); it stays in memory until the server stops`);
    }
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
    if (message.type === 'pgn') return send(page.ws, { type: 'pgn', text: game.pgn(), name: game.fileName() });
    if (!game.human) return send(page.ws, { type: 'error', message: 'this game is between two engines: its pages only watch' });
    if (!page.owner) return send(page.ws, { type: 'error', message: 'you are watching this game: only its player moves' });
    if (game.ending) return send(page.ws, { type: 'error', message: `the game is over (${game.ending.reason})` });
    if (!game.started) return send(page.ws, { type: 'error', message: 'the engine is still starting' });
    game.push(message, (m) => send(page.ws, m));
  };

  // Every open page is pinged every pingMs, and one that has not answered
  // the ping before is dropped; a page whose frame stays unfinished for
  // frameMs, with no other frame finished meanwhile, is dropped too.
  const pages = new Set();
  const heartbeat = setInterval(() => {
    for (const p of pages) {
      if (!p.answered) {
        note('silent', 'dropped a page that did not answer a ping');
        p.ws.terminate();
      } else if (p.ws.readyState === p.ws.OPEN) {
        p.answered = false;
        p.ws.ping(undefined, false, unsent(p.ws));
        checkUnsent(p.ws);
      }
    }
  }, bound.pingMs);
  const frameWatch = setInterval(() => {
    const now = Date.now();
    for (const p of pages) {
      if (!unfinishedFrame(p.ws)) {
        p.unfinished = null;
      } else if (!p.unfinished || p.unfinished.frames !== p.frames) {
        p.unfinished = { since: now, frames: p.frames };
      } else if (now - p.unfinished.since >= bound.frameMs) {
        note('slow-frame', `dropped a page whose frame did not come whole within ${bound.frameMs / 1000} s`);
        p.ws.terminate();
      }
    }
  }, bound.frameMs / 2);
  for (const timer of [heartbeat, frameWatch]) timer.unref();

  wss.on('connection', (ws, req) => {
    // ws closes the connection itself on a bad frame (1009 for one too
    // large); the error needs a listener only so that it goes no further.
    ws.on('error', () => {});
    ws.unsentFrames = 0;
    const page = {
      ws, address: req.socket.remoteAddress || '', entry: null, owner: false, closed: false, queue: Promise.resolve(),
      waiting: 0, answered: true, frames: 0, unfinished: null, pings: { since: 0, count: 0 },
    };
    pages.add(page);
    // Pings are answered here rather than by ws, so that their pongs count
    // as unsent data like any other, and a socket that floods them (a page
    // sends none, a program one now and then) is closed.
    ws.on('ping', (data) => {
      page.frames++;
      if (ws.readyState !== ws.OPEN) return;
      const now = Date.now();
      if (now - page.pings.since > PING_WINDOW_MS) page.pings = { since: now, count: 0 };
      if (++page.pings.count > MAX_PINGS) {
        note('pings', `closed a socket that sent more than ${MAX_PINGS} pings in ${PING_WINDOW_MS / 1000} s`);
        ws.terminate();
        return;
      }
      ws.pong(data, false, unsent(ws));
      checkUnsent(ws);
    });
    ws.on('pong', () => { page.frames++; page.answered = true; });
    send(ws, {
      type: 'hello',
      engines: catalogue.map(({ id, name, takeback, takebackReason, positionFile, levels, scale }) =>
        ({ id, name, takeback, takebackReason, positionFile, levels: levels || null, scale: scale || null })),
    });
    ws.on('message', (data, binary) => {
      page.frames++;
      if (ws.readyState !== ws.OPEN) return;
      if (binary) {
        ws.close(1003, 'text frames only');
        return;
      }
      try { onMessage(page, data); } catch (err) {
        internal(err);
        send(ws, { type: 'error', message: 'server error' });
      }
    });
    ws.on('close', () => { page.closed = true; pages.delete(page); leave(page); });
  });

  return new Promise((resolve, reject) => {
    server.on('error', (err) => (server.listening ? shortOf(err) || internal(err) : reject(err)));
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
          clearInterval(heartbeat);
          clearInterval(frameWatch);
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
