#!/usr/bin/env node
// Plays one move through a running web server as its page would: fetches
// the page, opens the page's WebSocket with the page's Origin, starts a
// game as White against ENGINE, plays e2e4 and waits for the engine's
// answer.  Used by tools/fresh-machine.sh on the address web.sh printed.
//
//   node tests/fresh_machine_move.js URL [ENGINE]
// Prints one line; exits 1 when a step fails or takes over a minute.
'use strict';
const http = require('http');
const WebSocket = require('ws');

const [url, engine = 'korvelan'] = process.argv.slice(2);
const LIMIT_MS = 60000;

function fail(what) {
  console.error(`fresh_machine_move: ${what}`);
  process.exit(1);
}
setTimeout(() => fail(`no answer within ${LIMIT_MS / 1000} s`), LIMIT_MS).unref();

function fetchPage(address) {
  return new Promise((resolve, reject) => {
    http.get(address, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    }).on('error', reject);
  });
}

// Resolves to the first message of the socket that pred accepts; a refusal
// from the server fails the run.
function next(ws, pred) {
  return new Promise((resolve) => {
    const onMessage = (data) => {
      const m = JSON.parse(data);
      if (m.type === 'error') fail(`the server refused: ${m.message}`);
      if (!pred(m)) return;
      ws.off('message', onMessage);
      resolve(m);
    };
    ws.on('message', onMessage);
  });
}

async function main() {
  if (!url) fail('usage: node tests/fresh_machine_move.js URL [ENGINE]');
  const page = await fetchPage(url);
  if (page.status !== 200 || !page.body.includes('id="board"')) fail(`the page: status ${page.status}, no board`);
  const origin = new URL(url).origin;
  const ws = new WebSocket(`${origin.replace(/^http/, 'ws')}/ws`, { origin });
  ws.on('error', (e) => fail(`the WebSocket: ${e.message}`));
  ws.on('close', (code) => fail(`the WebSocket closed (${code})`));
  await new Promise((resolve) => ws.on('open', resolve));
  ws.send(JSON.stringify({ type: 'new', engine, colour: 'white', tc: '5+0' }));
  await next(ws, (m) => m.type === 'state' && m.running === 'w');
  ws.send(JSON.stringify({ type: 'move', move: 'e2e4' }));
  const answered = await next(ws, (m) => m.type === 'state' && m.moves.length >= 2);
  console.log(`page fetched; played e4 against ${engine}, which answered ${answered.moves[1]}`);
  ws.removeAllListeners('close');
  ws.close();
}

main().catch((e) => fail(e.message));
