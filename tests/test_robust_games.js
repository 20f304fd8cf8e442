#!/usr/bin/env node
// Plays whole games against the built engines under hostile conditions and
// checks every move the engine makes with chess.js: bad or missing data
// files, log files that cannot be created, junk and over-long lines on
// standard input, commands out of order, end of input in mid-game, and
// games longer than the engines' histories.  The opponent plays random
// legal moves (seeded, so a failure can be repeated).
//
//   node test_robust_games.js BUILD_DIR SOURCE_DIR [--only NAME] [--list] [--jobs N]
//
// --jobs: games at once (default: the cores this process may use).
//
// Prints one line per case and "N passed, N failed"; exits 1 on a failure.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const [buildDir, sourceDir] = process.argv.slice(2);
if (!buildDir || !sourceDir) {
  console.error('usage: test_robust_games.js BUILD_DIR SOURCE_DIR [--only NAME] [--list] [--jobs N]');
  process.exit(2);
}
let Chess;
try {
  ({ Chess } = require('chess.js'));
} catch (e) {
  console.error('chess.js is missing: run "npm ci" at the top of the source tree (tools/deps.sh does)');
  process.exit(1);
}

const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const START_FILE =
  'wsghkgsw\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nWSGHKGSW\n3 3 0 0\n';
// Kings and bishops on dark squares only: no mate is possible, so a game
// goes on for as long as the opponent keeps moving.
const BISHOPS_FILE =
  '....kg..\n........\n........\n........\n........\n........\n........\n..G.K...\n0 0 0 0\n';
const BISHOPS_FEN = '4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1';
// Both sides close to promoting, castling open on both wings.
const PROMOTE_FILE =
  'w...k..w\n......P.\n........\n........\n........\n........\n.p......\nW...K..W\n3 3 0 0\n';
const PROMOTE_FEN = 'r3k2r/6P1/8/8/8/8/1p6/R3K2R w KQkq - 0 1';
const BOOK = 'e2e4e7e5g1f3b8c6f1c4f8c5\ne2e4c7c5g1f3d7d6\nd2d4d7d5c2c4e7e6\n';

// Bytes of junk: every value but the newline, NUL bytes included, behind a
// control character so that the line is never a command.
function junkLine(random, length) {
  const bytes = [1];
  for (let i = 1; i < length; i++) {
    let b = Math.floor(random() * 256);
    if (b === 10) b = 0;
    bytes.push(b);
  }
  bytes.push(10);
  return Buffer.from(bytes);
}

// Every command either engine knows, and some it does not, sent before
// "new": none of them may break the game that follows.
const EVERY_COMMAND =
  'protover 2\naccepted usermove\nrandom\nlevel 40 5 0\npost\nhard\neasy\ncomputer\n' +
  'time 30000\notim 30000\nusermove e2e4\ngo\nremove\nundo\nforce\nplayother\n?\n' +
  'result 1-0 {x}\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\nping 7\ndraw\nblack\nusermove e7e5\n' +
  'time 100\n';

// The two lines an engine writes on stderr when neither log file can be
// opened, for the system's reason given.
function logsTold(reason) {
  const line = (name) => `${name.replace('.', '\\.')}: cannot be opened \\(${reason}\\); playing on without it\n`;
  return new RegExp(`^${line('zapiswinbord.txt')}${line('zapisparti.txt')}$`);
}

const A = { name: 'korvelan', style: 'a' };
const B = { name: 'braskovel', style: 'b' };

// The cases: engine, opponent's side, plies to play and what is odd about
// the run.  files / dirs are put in the working directory first; prelude
// is sent before "new" (preludeMoves: move lines it makes the engine
// print); junkEvery sends a junk line before every n-th opponent move.
const CASES = [];
for (const E of [A, B]) {
  const N = E.name;
  CASES.push(
    { name: `${N} plays a long game as Black`, engine: E, plies: E === A ? 320 : 530, tc: 100,
      files: { 'plansza1.txt': BISHOPS_FILE }, fen: BISHOPS_FEN },
    { name: `${N} plays a long game as White`, engine: E, plies: E === A ? 310 : 520, tc: 100,
      engineWhite: true, files: { 'plansza1.txt': BISHOPS_FILE },
      fen: BISHOPS_FEN },
    { name: `${N} promotes and castles`, engine: E, plies: 24, files: { 'plansza1.txt': PROMOTE_FILE },
      fen: PROMOTE_FEN },
    { name: `${N} with "remove" as the first command`, engine: E, plies: 8,
      files: { 'plansza1.txt': START_FILE }, prelude: 'remove\n' },
    { name: `${N} with every command before "new"`, engine: E, plies: 8,
      files: { 'plansza1.txt': START_FILE }, prelude: EVERY_COMMAND + (E === A ? 'white\n' : 'white\ngo\n'),
      preludeMoves: 1 },
    { name: `${N} with directories in place of its log files`, engine: E, plies: 8,
      files: { 'plansza1.txt': START_FILE }, dirs: ['zapiswinbord.txt', 'zapisparti.txt'], noRecord: true,
      stderr: logsTold('Is a directory') },
    // Root may write anyway: the case runs only for other users.
    { name: `${N} in a read-only working directory`, engine: E, plies: 8,
      files: { 'plansza1.txt': START_FILE }, readOnly: true, noRecord: true, stderr: logsTold('Permission denied') },
    { name: `${N} without plansza1.txt`, engine: E, plies: 8, files: {}, stderr: /plansza1\.txt/ },
    { name: `${N} with a short plansza1.txt`, engine: E, plies: 8, files: { 'plansza1.txt': 'wsghkgsw\nppp' },
      stderr: /plansza1\.txt/ },
    { name: `${N} with two White kings in plansza1.txt`, engine: E, plies: 8,
      files: { 'plansza1.txt': START_FILE.replace('H', 'K') }, stderr: /plansza1\.txt/ },
    { name: `${N} with binary junk in plansza1.txt`, engine: E, plies: 8,
      files: { 'plansza1.txt': junkLine(seeded(7), 3000) }, stderr: /plansza1\.txt/ },
    { name: `${N} with a book`, engine: E, plies: 8, files: { 'plansza1.txt': START_FILE, 'k2.txt': BOOK } },
    { name: `${N} with a malformed k2.txt`, engine: E, plies: 8, files: {
      'plansza1.txt': START_FILE,
      'k2.txt': 'e2e4e7e5\ne2e5e7e4z9z9\n\n\ne2e4c7c5\r\nxx\ne1g1e8g8e1g1\n' + 'e2e4'.repeat(3000) + '\n',
    } },
    { name: `${N} with binary junk in k2.txt`, engine: E, plies: 8,
      files: { 'plansza1.txt': START_FILE, 'k2.txt': Buffer.concat([Buffer.from('e2e4'), junkLine(seeded(3), 5000)]) } },
    { name: `${N} with a directory named k2.txt`, engine: E, plies: 8,
      files: { 'plansza1.txt': START_FILE }, dirs: ['k2.txt'] },
    { name: `${N} with junk and 10,000-character lines on stdin`, engine: E, plies: 16,
      files: { 'plansza1.txt': START_FILE }, junkEvery: 1,
      prelude: Buffer.concat([junkLine(seeded(11), 10000), Buffer.from('x'.repeat(10000) + '\n'),
        Buffer.from('time 5000' + ' '.repeat(10000) + '\n'),
        // What follows the 255th character of a line is dropped, never read as a command.
        Buffer.from('x'.repeat(255) + (E === A ? 'white' : 'new\ngo') + '\n'), Buffer.from('\0\0\0\n\n\n')]) },
    { name: `${N} at the end of input in mid-game`, engine: E, plies: 9,
      files: { 'plansza1.txt': START_FILE }, eof: true },
    { name: `${N} at the end of input after an unfinished line`, engine: E, plies: 6,
      files: { 'plansza1.txt': START_FILE }, eof: true,
      // The unfinished line is refused; nothing of the lines before it may
      // stand in for its missing characters.
      prelude: 'xxxxxxxxxe2e4\n', tail: 'xxxxxxxxxe2e4\nusermove', tailReply: 'Illegal move: ' },
  );
}
// Only engine B takes moves back: "remove" in the middle of a game, and
// beyond the end of its history, where nothing can be restored.
CASES.push(
  { name: 'braskovel takes back moves in mid-game', engine: B, plies: 30, files: { 'plansza1.txt': START_FILE },
    removeEvery: 5 },
);

function seeded(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

// Lines from the engine's stdout, with a wait for the next one.
class LineReader {
  constructor(stream) {
    this.buffer = '';
    this.lines = [];
    this.waiter = null;
    this.closed = false;
    stream.setEncoding('latin1');
    stream.on('data', (d) => {
      this.buffer += d;
      let i;
      while ((i = this.buffer.indexOf('\n')) >= 0) {
        this.lines.push(this.buffer.slice(0, i));
        this.buffer = this.buffer.slice(i + 1);
      }
      this.wake();
    });
    stream.on('end', () => { this.closed = true; this.wake(); });
  }
  wake() { if (this.waiter) { const w = this.waiter; this.waiter = null; w(); } }
  // The next line, or null at the end of output or after seconds.
  async next(seconds) {
    const deadline = Date.now() + seconds * 1000;
    while (this.lines.length === 0) {
      if (this.closed || Date.now() > deadline) return null;
      await new Promise((resolve) => {
        this.waiter = resolve;
        setTimeout(resolve, Math.max(1, deadline - Date.now()));
      });
    }
    return this.lines.shift();
  }
}

// An engine move; a promotion carries its queen's letter, nothing else does.
const MOVE = /^move ([a-h][1-8])([a-h][1-8])(q?)$/;
const RESULT = /^(1-0|0-1|1\/2-1\/2) \{/;
const THINKING = /^-?\d+ -?\d+ /;

async function runCase(c, seed) {
  const binary = path.resolve(buildDir, c.engine.name);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'robust_game_'));
  for (const d of c.dirs || []) fs.mkdirSync(path.join(dir, d));
  for (const [name, data] of Object.entries(c.files || {})) fs.writeFileSync(path.join(dir, name), data);
  if (c.readOnly) fs.chmodSync(dir, 0o555);
  const child = spawn(binary, [], { cwd: dir, stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.setEncoding('latin1');
  child.stderr.on('data', (d) => { stderr += d; });
  // 'close': the process has ended and all its output is read.
  const exited = new Promise((resolve) => child.on('close', (code, signal) => resolve({ code, signal })));
  child.stdin.on('error', () => {});
  const out = new LineReader(child.stdout);
  const send = (data) => child.stdin.write(data);
  const random = seeded(seed);
  const chess = new Chess(c.fen || START_FEN);
  const engineMoves = [];
  const moveSeconds = 60;
  let failure = null;

  // The engine's next move line, skipping thinking lines; a result line
  // instead is returned as such.
  const engineLine = async () => {
    for (;;) {
      const line = await out.next(moveSeconds);
      if (line === null) return null;
      if (THINKING.test(line) || line.startsWith('feature ')) continue;
      return line;
    }
  };

  try {
    if (c.prelude) send(c.prelude);
    for (let k = 0; k < (c.preludeMoves || 0); k++) {
      const line = await engineLine();
      if (line !== null && line.startsWith('Illegal move: ')) { --k; continue; }
      if (line === null || !MOVE.test(line)) throw new Error(`before "new": expected a move line, got ${line}`);
    }
    send('new\n');
    if (c.engineWhite) send(`black\ntime ${c.tc || 3000}\notim ${c.tc || 3000}\nwhite\ngo\n`);
    let opponentMoves = 0;
    let plies = 0;  // chess.history() replays the game: too slow to ask at every ply
    // Up to the given number of plies, and then the engine's answer to the
    // opponent's last move, so that the game stops with nothing pending.
    for (;;) {
      const engineToMove = (chess.turn() === 'w') === !!c.engineWhite;
      if (plies >= c.plies && !engineToMove) break;
      if (chess.isCheckmate() || chess.isStalemate()) {
        if (engineToMove) {
          const line = await engineLine();
          if (line === null || !RESULT.test(line)) throw new Error(`no result line with no move left: ${line}`);
        }
        break;
      }
      if (engineToMove) {
        const line = await engineLine();
        if (line === null) throw new Error(`no move at ply ${plies + 1}`);
        const m = MOVE.exec(line);
        if (!m) throw new Error(`expected a move at ply ${plies + 1}, got "${line}"`);
        const mover = chess.get(m[1]);
        const promotes = !!mover && mover.type === 'p' && (m[2][1] === '8' || m[2][1] === '1');
        if (promotes !== (m[3] === 'q')) throw new Error(`promotion letter wrong in "${line}" at ply ${plies + 1}`);
        try {
          chess.move({ from: m[1], to: m[2], promotion: 'q' });
        } catch (e) {
          throw new Error(`illegal move ${m[1]}${m[2]} at ply ${plies + 1} in ${chess.fen()}`);
        }
        engineMoves.push(m[1] + m[2]);
        ++plies;
        continue;
      }
      ++opponentMoves;
      if (c.removeEvery && opponentMoves % c.removeEvery === 0 && plies >= 2) {
        send('remove\n');
        chess.undo();
        chess.undo();
        engineMoves.pop();
        plies -= 2;
        continue;
      }
      const moves = chess.moves({ verbose: true });
      const mv = moves[Math.floor(random() * moves.length)];
      if (c.junkEvery && opponentMoves % c.junkEvery === 0) send(junkLine(random, 1 + Math.floor(random() * 400)));
      const tc = c.tc || 3000;
      send(`time ${tc}\notim ${tc}\nusermove ${mv.from}${mv.to}${mv.promotion || ''}\n`);
      chess.move(mv);
      ++plies;
    }
    if (c.eof) {
      if (c.tail) send(c.tail);
      child.stdin.end();
    } else {
      send('quit\n');
    }
    if (c.tailReply) {
      const line = await engineLine();
      if (line !== c.tailReply) throw new Error(`expected "${c.tailReply}" at the end, got "${line}"`);
    }
    const timer = setTimeout(() => child.kill('SIGKILL'), moveSeconds * 1000);
    const { code, signal } = await exited;
    clearTimeout(timer);
    for (;;) {
      const rest = await out.next(1);
      if (rest === null) break;
      if (!THINKING.test(rest)) throw new Error(`unexpected output after the game: "${rest}"`);
    }
    if (signal || code !== 0) throw new Error(`exit ${code}, signal ${signal}`);
    if (/Sanitizer|runtime error/.test(stderr)) throw new Error(`sanitizer report:\n${stderr}`);
    if (c.stderr && !c.stderr.test(stderr)) throw new Error(`stderr does not say ${c.stderr}: "${stderr}"`);
    if (!c.stderr && stderr !== '') throw new Error(`unexpected stderr: "${stderr}"`);
    checkRecord(c, dir, chess, engineMoves);
  } catch (e) {
    failure = e.message;
    child.kill('SIGKILL');
  }
  if (c.readOnly) fs.chmodSync(dir, 0o755);
  fs.rmSync(dir, { recursive: true, force: true });
  return failure;
}

// Every move of the game stands in the record in playing order (the record
// was written through to the end, and closed); with directories in place
// of the files nothing was written anywhere.
function checkRecord(c, dir, chess, engineMoves) {
  const file = path.join(dir, 'zapisparti.txt');
  if (c.readOnly) {
    if (fs.readdirSync(dir).join() !== 'plansza1.txt') throw new Error('a file was created');
    return;
  }
  if (c.noRecord) {
    if (!fs.statSync(file).isDirectory() || fs.readdirSync(file).length !== 0) throw new Error('record directory touched');
    return;
  }
  const record = fs.readFileSync(file, 'latin1');
  let at = 0;
  for (const m of chess.history({ verbose: true })) {
    const text = m.from + m.to;
    const i = record.indexOf(text, at);
    if (i < 0) throw new Error(`move ${text} missing from the record after offset ${at}`);
    at = i + 4;
  }
  if (c.removeEvery) return;
  const log = fs.readFileSync(path.join(dir, 'zapiswinbord.txt'), 'latin1');
  if (!log.startsWith('new\n') && !c.prelude) throw new Error(`command log starts "${log.slice(0, 20)}"`);
  if (engineMoves.length === 0 && c.plies > 1) throw new Error('the engine made no move');
}

async function main() {
  const args = process.argv.slice(4);
  const only = args.includes('--only') ? args[args.indexOf('--only') + 1] : null;
  const jobs = args.includes('--jobs') ? Number(args[args.indexOf('--jobs') + 1]) : os.availableParallelism();
  const asRoot = process.getuid && process.getuid() === 0;
  const skipped = CASES.filter((c) => c.readOnly && asRoot);
  const cases = CASES.filter((c) => (!only || c.name.includes(only)) && !skipped.includes(c));
  if (args.includes('--list')) {
    for (const c of cases) console.log(c.name);
    return;
  }
  const seed = Number(process.env.ROBUST_SEED || 20240601);
  const started = Date.now();
  // As many games at a time as there are cores (the long ones first).
  const results = new Array(cases.length);
  const order = cases.map((c, i) => i).sort((i, j) => cases[j].plies - cases[i].plies);
  const worker = async () => {
    while (order.length > 0) {
      const i = order.shift();
      const t0 = Date.now();
      const failure = await runCase(cases[i], seed + i);
      results[i] = { c: cases[i], failure, seconds: (Date.now() - t0) / 1000 };
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, jobs) }, worker));
  let passed = 0;
  for (const r of results) {
    if (r.failure === null) ++passed;
    console.log(`${r.failure === null ? 'ok  ' : 'FAIL'} ${r.c.name} (${r.seconds.toFixed(1)} s)` +
      (r.failure === null ? '' : `\n     ${r.failure}`));
  }
  console.log(`games: ${((Date.now() - started) / 1000).toFixed(1)} s, seed ${seed}`);
  for (const c of skipped) console.log(`skip ${c.name} (root writes into a read-only directory)`);
  console.log(`${passed} passed, ${results.length - passed} failed, ${skipped.length} skipped`);
  process.exit(passed === results.length ? 0 : 1);
}

main();
