#!/usr/bin/env node
// The web server: serves the page and its packages over HTTP and runs one
// game a WebSocket connection, at most --max-games at once.
//
//   node web/server.js [--port N] [--host ADDRESS] [--max-games N]
//
// It listens on 127.0.0.1 unless --host names another address, on a free
// port unless --port names one, and prints its address.
'use strict';
const http = require('http');
const path = require('path');
const express = require('express');
const { WebSocketServer } = require('ws');
const bridge = require('./bridge');
const { Game, parseTimeControl } = require('./game');
const { checkFen } = require('./position');
const { Chess } = require('chess.js');

const USAGE = 'usage: server.js [--port N] [--host ADDRESS] [--max-games N]';

function parseArgs(argv) {
  const o = { port: 0, host: '127.0.0.1', maxGames: 4 };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    switch (argv[i]) {
      case '--port': o.port = Number(value); i++; break;
      case '--host': o.host = value; i++; break;
      case '--max-games': o.maxGames = Number(value); i++; break;
      case '-h': case '--help': console.log(USAGE); process.exit(0);
      default: throw new Error(`unknown argument ${argv[i]}`);
    }
    if (value === undefined) throw new Error(`missing value after ${argv[i - 1]}`);
  }
  if (!Number.isInteger(o.port) || o.port < 0 || o.port > 65535) throw new Error('bad --port');
  if (!Number.isInteger(o.maxGames) || o.maxGames < 1) throw new Error('bad --max-games');
  return o;
}

const COLOURS = { white: 'w', black: 'b' };
const MAX_MESSAGE = 4096;

// A "new" message turned into the settings of a game, or { error }.
function gameSettings(message, catalogue) {
  const spec = catalogue.find((e) => e.id === message.engine);
  if (!spec) return { error: `unknown engine: ${String(message.engine).slice(0, 40)}` };
  const human = COLOURS[message.colour];
  if (!human) return { error: 'colour must be white or black' };
  const tc = parseTimeControl(message.tc);
  if (!tc) return { error: `bad time control: ${String(message.tc).slice(0, 40)} (minutes+seconds such as 3+2, or moves/minutes such as 40/5)` };
  let board = new Chess();
  if (typeof message.fen === 'string' && message.fen.trim()) {
    if (!spec.positionFile) return { error: `${spec.name} starts only from the initial position here` };
    const checked = checkFen(message.fen);
    if (checked.error) return { error: `position refused: ${checked.error}` };
    board = checked.board;
  }
  return { spec, human, tc, board };
}

// The folder of an installed npm package, wherever the workspace put it.
function packageDir(name) {
  return path.dirname(require.resolve(`${name}/package.json`));
}

// Starts the server; resolves to { server, url, close() }.
function startServer({ port = 0, host = '127.0.0.1', maxGames = 4, catalogue = bridge.engineCatalogue(),
  featureTimeoutMs } = {}) {
  const app = express();
  app.use(express.static(path.join(__dirname, 'public')));
  app.use('/vendor/cm-chessboard', express.static(packageDir('cm-chessboard')));
  app.use('/vendor/chess.js', express.static(path.join(packageDir('chess.js'), 'dist', 'esm')));
  app.use('/vendor/uplot', express.static(path.join(packageDir('uplot'), 'dist')));
  const server = http.createServer(app);
  const wss = new WebSocketServer({ server, path: '/ws', maxPayload: MAX_MESSAGE });
  const running = new Set();

  wss.on('connection', (ws) => {
    let game = null;
    const send = (m) => { if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(m)); };
    send({
      type: 'hello',
      engines: catalogue.map(({ id, name, takeback, takebackReason, positionFile }) =>
        ({ id, name, takeback, takebackReason, positionFile })),
    });
    // A new game on this page first ends the page's running one, so that
    // one cannot make the server busy for its own page; starts are taken in
    // turn.
    let starting = Promise.resolve();
    const startGame = async (message) => {
      const settings = gameSettings(message, catalogue);
      if (settings.error) return send({ type: 'error', message: settings.error });
      const old = game;
      game = null;
      if (old && running.has(old)) {
        old.push({ type: 'close' });
        await old.done;
      }
      if (running.size >= maxGames) {
        return send({ type: 'busy', message: `busy: ${maxGames} games are being played; try again later` });
      }
      const g = new Game({ ...settings, notify: (m) => { if (g === game) send(m); }, featureTimeoutMs });
      game = g;
      running.add(g);
      g.done = g.run().finally(() => running.delete(g));
    };
    ws.on('message', (data) => {
      let message;
      try { message = JSON.parse(data.toString()); } catch (e) { message = null; }
      if (!message || typeof message !== 'object' || typeof message.type !== 'string') {
        return send({ type: 'error', message: 'malformed message' });
      }
      if (message.type === 'new') {
        starting = starting.then(() => startGame(message));
        return starting;
      }
      if (!game) return send({ type: 'error', message: 'no game: start one with New game' });
      if (message.type === 'pgn') return send({ type: 'pgn', text: game.pgn() });
      if (game.ending) return send({ type: 'error', message: `the game is over (${game.ending.reason})` });
      if (!game.started) return send({ type: 'error', message: 'the engine is still starting' });
      if (['move', 'resign', 'takeback'].includes(message.type)) return game.push(message);
      return send({ type: 'error', message: `unknown message ${message.type.slice(0, 20)}` });
    });
    ws.on('close', () => { if (game) game.push({ type: 'close' }); });
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const a = server.address();
      const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
      resolve({
        server,
        url: `http://${shown}:${a.port}/`,
        running,
        close: async () => {
          for (const g of running) g.push({ type: 'close' });
          for (const c of wss.clients) c.terminate();
          await Promise.all([...running].map((g) => g.done));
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
  const s = await startServer(opts);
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

if (require.main === module) {
  main().catch((err) => { console.error(err.stack || String(err)); process.exit(1); });
}

module.exports = { startServer };
