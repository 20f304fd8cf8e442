// Helpers of the server tests: a WebSocket client whose messages wait in an
// inbox until a test takes them, and the web server with the stand-in engine,
// in the test's process or as its own with stand-ins under the names of ours.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const WebSocket = require('ws');
const { startServer } = require('../server');

const FAKE = require.resolve('@korvelan/match/fake-engine');
const SERVER = path.join(__dirname, '..', 'server.js');
const WAIT_MS = 10000;

// A promise that fails with `what` after ms, so that a broken server fails
// a test instead of hanging it.
function within(promise, what, ms = WAIT_MS) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Opens a WebSocket to the server at url (http://host:port/); resolves to
// the socket with next(pred) (takes the first message pred accepts, seen or
// to come), say(message) (an object is sent as JSON, a string as it is) and
// closed (resolves to the close code).  Refused handshakes reject with the
// HTTP status.
function connect(url, options = {}) {
  const ws = new WebSocket(url.replace(/^http/, 'ws') + 'ws', options);
  const inbox = [];
  let wake = () => {};
  ws.on('message', (d) => { inbox.push(JSON.parse(d)); wake(); });
  ws.on('error', () => {});
  ws.closed = new Promise((resolve) => ws.on('close', (code) => { resolve(code); wake(); }));
  ws.next = (pred, ms) => within((async () => {
    for (;;) {
      const i = inbox.findIndex(pred);
      if (i >= 0) return inbox.splice(i, 1)[0];
      if (ws.readyState === WebSocket.CLOSED) throw new Error('the connection closed');
      await new Promise((r) => { wake = r; });
    }
  })(), `a message; the last ones: ${JSON.stringify(inbox.slice(-3))}`, ms);
  // The errors still waiting in the inbox.
  ws.inboxErrors = () => inbox.filter((m) => m.type === 'error').map((m) => m.message);
  ws.say = (m) => ws.send(typeof m === 'string' ? m : JSON.stringify(m));
  return within(new Promise((resolve, reject) => {
    ws.on('open', () => resolve(ws));
    ws.on('unexpected-response', (req, res) => reject(Object.assign(new Error(`refused: ${res.statusCode}`), { status: res.statusCode })));
    ws.on('close', () => reject(new Error('closed before it opened')));
  }), 'the connection');
}

// Opens a page and starts a game in which the person plays White; resolves
// to the page, with the game's player key, once the person is to move.
async function pageWithGame(url, engine = 'korvelan', tc = '5+0') {
  const page = await connect(url);
  page.say({ type: 'new', engine, colour: 'white', tc });
  page.key = (await page.next((m) => m.type === 'key')).key;
  page.state = await page.next((m) => m.type === 'state' && m.running === 'w');
  return page;
}

// A new page that has asked to join the game id, as its player when key is
// the game's.
async function join(url, id, key) {
  const page = await connect(url);
  page.say({ type: 'join', game: id, key });
  return page;
}

// A catalogue entry for the stand-in engine, for servers started in the test.
function fakeSpec(args = '', extra = {}) {
  return {
    id: 'fake', name: 'fake', kind: 'braskovel', cmd: `${process.execPath} ${FAKE} --style=a ${args}`, files: [],
    positionFile: false, takeback: true, takebackReason: '', ...extra,
  };
}

// The processes whose parent is pid (Linux: read from /proc).
function childPids(pid = process.pid) {
  const kids = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) kids.push(Number(name));
    } catch (e) { /* gone meanwhile */ }
  }
  return kids;
}

// A server in this process with the stand-in engine, closed after the test;
// srv.note(re) resolves to the first of its notes that re matches.
async function serverHere(t, options = {}) {
  const notes = [];
  const waits = [];
  const log = (text) => {
    notes.push(text);
    for (const w of waits) if (w.re.test(text)) w.resolve(text);
  };
  const srv = await startServer({ catalogue: [fakeSpec()], log, ...options });
  srv.note = (re) => new Promise((resolve) => {
    const seen = notes.find((n) => re.test(n));
    if (seen) resolve(seen); else waits.push({ re, resolve });
  });
  t.after(() => srv.close());
  return srv;
}

// A folder standing in for the build directory: "korvelan" and "braskovel"
// there start the stand-in engine, playing as each of ours does.
function fakeBuildDir(work) {
  const dir = fs.mkdtempSync(path.join(work, 'build-'));
  for (const [name, style] of [['korvelan', 'a'], ['braskovel', 'b']]) {
    const file = path.join(dir, name);
    fs.writeFileSync(file, `#!/bin/sh\nexec ${process.execPath} ${FAKE} --style=${style} --seed=3 "$@"\n`);
    fs.chmodSync(file, 0o755);
  }
  return dir;
}

// Starts node web/server.js with args and the stand-in engines; resolves to
// { url, proc, stderr(), exited } once it prints its address.  Its finished
// games go to a folder of its own unless args name one; nofile sets its
// limit of open descriptors.
function runServer(args = [], env = {}, { nofile } = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
  const all = [SERVER, ...(args.includes('--games-dir') ? [] : ['--games-dir', path.join(work, 'games')]), ...args];
  const [cmd, argv] = nofile ? ['/bin/sh', ['-c', `ulimit -n ${nofile} && exec "$0" "$@"`, process.execPath, ...all]]
    : [process.execPath, all];
  const proc = spawn(cmd, argv, {
    env: { ...process.env, BUILD_DIR: fakeBuildDir(work), ...env }, stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  proc.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => {
    fs.rmSync(work, { recursive: true, force: true });
    resolve({ code, signal });
  }));
  const started = new Promise((resolve, reject) => {
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/\S+\//.exec(out);
      if (m) resolve(m[0]);
    });
    exited.then((e) => reject(new Error(`the server exited (${JSON.stringify(e)}): ${err}`)));
  });
  return within(started, 'the server to start').then((url) => ({ url, proc, exited, stderr: () => err }));
}

module.exports = { connect, pageWithGame, join, runServer, serverHere, within, fakeSpec, childPids };
