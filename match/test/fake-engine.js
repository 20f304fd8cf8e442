#!/usr/bin/env node
// A stand-in engine for testing the match runner and the match scripts: speaks the
// same protocol subset as our engines, plays random legal moves (seeded, so a
// run can be repeated) and can be told to misbehave at a given ply.
//
//   --style=a        "white" makes it move at once, "go" is ignored (engine A)
//   --style=b        "white" only sets the side, "go" starts the move (engine B)
//   --features=LIST  feature lines to print, ";"-separated
//                    (default "usermove=1;reuse=0", no done=1, like ours)
//   --seed=N         seed of the move choice
//   --fault=KIND@PLY misbehave instead of moving at that ply of the game
//                    (1 = White's first move): illegal, badline, crash, hang,
//                    slow (sleeps past its clock, then moves), claim (a result
//                    line that does not match the board), resign,
//                    longline (a 32 MB line, then its move)
//   --log=FILE       append every line received to FILE
//   --think          print a thinking line before each move
//   --greedy         prefer mates, then promotions, then captures (games
//                    reach the endings and promotions that random play
//                    seldom does)
//   --move-after-end answer a mate or stalemate with a move, not a result
//   --bare-promotion write a queen promotion without its letter (e7e8)
//   --fen=FEN        start each game from this position, not the initial one
//   --chat=N         print N thinking lines before each move
//   --child=FILE     start a process that outlives this one unless its
//                    process group is ended, and write its pid to FILE
//   --setsid-child=FILE  the same, but the process leads a session and a
//                    process group of its own (only its family mark
//                    finds it)
//   --uci            speak UCI: uci (declaring the options of
//                    --options=A,B), isready, position, go (bestmove a
//                    random legal move), quit
//   --lag=MS         take MS over each line it reads before logging and
//                    handling it, one line after the other, as an engine on
//                    a loaded machine may (default FAKE_ENGINE_LAG_MS, else
//                    0): a test that reads the log must first have a reply
//                    to a line sent after those it counts
//
// "remove" takes back the last two plies, as engine B does; "setboard FEN"
// sets the position (announce it with --features=...;setboard=1).
'use strict';
const fs = require('fs');
const readline = require('readline');
const { spawn } = require('child_process');
const { Chess, DEFAULT_POSITION } = require('chess.js');

const opts = {};
for (const arg of process.argv.slice(2)) {
  const m = /^--([a-z-]+)(?:=(.*))?$/.exec(arg);
  if (m) opts[m[1]] = m[2] === undefined ? true : m[2];
}
const style = opts.style || 'a';
let seed = Number(opts.seed || 1) >>> 0;
const [faultKind, faultPly] = opts.fault ? opts.fault.split('@') : [null, 0];
const logFile = opts.log || null;

function random() {
  // xorshift32: small and repeatable
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed / 4294967296;
}

function out(line) {
  process.stdout.write(line + '\n');
}

const startFen = opts.fen || DEFAULT_POSITION;
const board = new Chess(startFen);
let engineColour = 'b';
let myTime = 0;

function moveText(m) {
  return m.from + m.to + (m.promotion || '');
}

// Plays the engine's move, or misbehaves as asked.
function play() {
  const ply = board.history().length + 1;
  const legal = board.moves({ verbose: true });
  if (faultKind && Number(faultPly) === ply) {
    switch (faultKind) {
      case 'illegal': out('move a1a1'); return;
      case 'badline': out('move banana'); return;
      case 'crash': process.exit(3);
      case 'hang': return;
      case 'resign': out('resign'); return;
      case 'claim': out('1-0 {White mates}'); return;
      case 'longline': out('x'.repeat(32 << 20)); break;
      case 'slow': {
        const until = Date.now() + myTime * 10 + 300;
        while (Date.now() < until) { /* burn the clock */ }
        break;
      }
    }
  }
  if (legal.length === 0) {
    if (opts['move-after-end']) out('move a1a1');
    else if (board.isCheckmate()) out(board.turn() === 'w' ? '0-1 {Black mates}' : '1-0 {White mates}');
    else out('1/2-1/2 {Stalemate}');
    return;
  }
  let pool = legal;
  if (opts.greedy) {
    const mates = legal.filter((x) => x.san.endsWith('#'));
    const promotions = legal.filter((x) => x.promotion === 'q');
    const captures = legal.filter((x) => x.captured);
    pool = [mates, promotions, captures, legal].find((list) => list.length);
  }
  const m = pool[Math.floor(random() * pool.length)];
  if (opts.think) out(`1 0 0 ${legal.length} ${moveText(m)}`);
  for (let i = 0; i < Number(opts.chat || 0); i++) out(`${i + 1} 0 0 ${i} ${moveText(m)} ${'chat '.repeat(30)}`);
  board.move(m);
  const bare = opts['bare-promotion'] && m.promotion === 'q';
  out('move ' + (bare ? m.from + m.to : moveText(m)));
}

function applyUserMove(text) {
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/.exec(text);
  try {
    board.move({ from: m[1], to: m[2], promotion: m[3] || 'q' });
  } catch (e) {
    out('Illegal move: ' + text);
    return false;
  }
  return true;
}

// Like our engines: xboard interrupts engines with SIGINT, which must not kill them.
process.on('SIGINT', () => {});

if (opts.child) {
  const child = spawn('sleep', ['600'], { stdio: 'ignore' });
  fs.writeFileSync(opts.child, String(child.pid));
  child.unref();
}
if (opts['setsid-child']) {
  const child = spawn('setsid', ['sleep', '601'], { stdio: 'ignore' });
  fs.writeFileSync(opts['setsid-child'], String(child.pid));
  child.unref();
}

// UCI: the options of --options, and a random legal move for every go.
function takeUci(words) {
  switch (words[0]) {
    case 'uci':
      out('id name fake');
      for (const o of (opts.options || '').split(',').filter(Boolean)) out(`option name ${o} type spin default 1 min 1 max 100`);
      out('uciok');
      break;
    case 'isready': out('readyok'); break;
    case 'position': {
      const at = words.indexOf('moves');
      board.load(words[1] === 'startpos' ? DEFAULT_POSITION : words.slice(2, at < 0 ? undefined : at).join(' '));
      if (at >= 0) for (const m of words.slice(at + 1)) board.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
      break;
    }
    case 'go': {
      const legal = board.moves({ verbose: true });
      const m = legal[Math.floor(random() * legal.length)];
      out(m ? `bestmove ${moveText(m)}` : 'bestmove (none)');
      break;
    }
    case 'quit': process.exit(0);
  }
}

if (!opts.uci) {
  for (const f of (opts.features || 'usermove=1;reuse=0').split(';')) {
    if (f) out('feature ' + f);
  }
}

const BARE_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
let usermoveAccepted = false;

function take(line) {
  if (logFile) fs.appendFileSync(logFile, line + '\n');
  const words = line.trim().split(/\s+/);
  if (opts.uci) return takeUci(words);
  switch (words[0]) {
    case 'new': board.load(startFen); engineColour = 'b'; break;
    case 'setboard': board.load(words.slice(1).join(' ')); break;
    case 'remove': board.undo(); board.undo(); break;
    case 'white':
      engineColour = 'w';
      if (style === 'a' && board.turn() === 'w') play();
      break;
    case 'black': engineColour = 'b'; break;
    case 'go':
      if (style === 'b' && board.turn() === engineColour) play();
      break;
    case 'time': myTime = Number(words[1]) || 0; break;
    case 'ping': out('pong ' + (words[1] || '')); break;
    case 'accepted': if (words[1] === 'usermove') usermoveAccepted = true; break;
    case 'usermove':
      if (applyUserMove(words[1] || '') && board.turn() === engineColour) play();
      break;
    case 'quit': process.exit(0);
    default:
      // Until usermove=1 is accepted, moves come bare: on a loaded machine
      // the features may come after the runner's time-out for them.
      if (!usermoveAccepted && BARE_MOVE.test(words[0]) && applyUserMove(words[0]) && board.turn() === engineColour) play();
  }
}

const lag = Number(opts.lag || process.env.FAKE_ENGINE_LAG_MS || 0);
const lagging = [];
let inputClosed = false;
function takeLagging() {
  take(lagging.shift());
  if (lagging.length > 0) setTimeout(takeLagging, lag);
  else if (inputClosed) process.exit(0);
}

const rl = readline.createInterface({ input: process.stdin });
rl.on('line', (line) => {
  if (lag <= 0) return take(line);
  lagging.push(line);
  if (lagging.length === 1) setTimeout(takeLagging, lag);
});
rl.on('close', () => {
  inputClosed = true;
  if (lagging.length === 0) process.exit(0);
});
