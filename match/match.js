#!/usr/bin/env node
// Referee: plays games between two xboard-protocol engines, talking to each
// as xboard does, keeping the clocks and checking every move with chess.js.
// Writes the games as PGN, prints one summary line per game and the totals,
// and exits non-zero if any game failed (illegal or malformed move, crash,
// protocol error, hang, loss on time).  Run with --help for the options.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chess } = require('chess.js');
const { Engine, Events, LINE_LIMIT, endAllEngines, levelCommand, waitFeatures } = require('./engine');
const { ruleEnding } = require('./rules');
const { Progress } = require('./progress.js');
const { parseTimeControl, pgnTimeControl } = require('./timecontrol');
const { formatPgn } = require('./pgn');
const { TrafficLog } = require('./traffic-log');

const USAGE = `usage: match.js --first CMD --second CMD [options]
  --first CMD, --second CMD   engine command lines (run by /bin/sh)
  --name1 NAME, --name2 NAME  names in the PGN (default: the engine's myname
                              feature, else the program name)
  --files1 F,F  --files2 F,F  files copied into the engine's fresh working
                              directory before each game
  --games N                   games to play, colours alternating (default 2)
  --tc SPEC                   time control: MOVES/SECONDS (e.g. 40/60) or
                              SECONDS+INCREMENT (e.g. 60+0.5) (default 40/60)
  --margin S                  a move later than the clock plus S seconds is a
                              hang (default 5)
  --feature-timeout S         wait for feature lines when no done=1 comes
                              (default 2)
  --max-plies N               adjudicate a draw after N plies (default 400)
  --grace S                   after mate or stalemate, time the side on move
                              may take to print a result line (default 1)
  --pgn FILE                  write the games here (default: none)
  --report FILE               after the match, write its HTML report here
                              (needs --pgn) and print its path last
  --log FILE                  write all engine traffic here (default: the PGN
                              file name with .log)
  --log-limit MIB             traffic kept in the log per game; the rest of a
                              game's traffic is dropped with a note (default 16)
  --loose1, --loose2          accept any move notation chess.js reads from
                              that engine, not only e2e4 / e7e8q (for Debian
                              engines that write castling as O-O)
  --follow                    print every move as it is played
  --keep-dirs                 keep the engines' working directories
  --no-sigint                 do not interrupt an engine before sending it
                              a move (xboard does, unless sigint=0)
  --no-computer               do not send "computer" (Debian's fairymax
                              sometimes crashes on commands it does not know)`;

// Reads the command line into an options object; exits on errors.
function parseArgs(argv) {
  const o = {
    games: 2, tc: '40/60', margin: 5, featureTimeout: 2, maxPlies: 400, grace: 1, logLimit: 16,
    files1: [], files2: [], follow: false, keepDirs: false, sigint: true, computer: true,
  };
  const need = (i) => {
    if (i + 1 >= argv.length) die(`missing value after ${argv[i]}`);
    return argv[i + 1];
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    switch (a) {
      case '--first': o.first = need(i); i++; break;
      case '--second': o.second = need(i); i++; break;
      case '--name1': o.name1 = need(i); i++; break;
      case '--name2': o.name2 = need(i); i++; break;
      case '--files1': o.files1 = need(i).split(',').filter(Boolean); i++; break;
      case '--files2': o.files2 = need(i).split(',').filter(Boolean); i++; break;
      case '--games': o.games = Number(need(i)); i++; break;
      case '--tc': o.tc = need(i); i++; break;
      case '--margin': o.margin = Number(need(i)); i++; break;
      case '--feature-timeout': o.featureTimeout = Number(need(i)); i++; break;
      case '--max-plies': o.maxPlies = Number(need(i)); i++; break;
      case '--grace': o.grace = Number(need(i)); i++; break;
      case '--pgn': o.pgn = need(i); i++; break;
      case '--log': o.log = need(i); i++; break;
      case '--log-limit': o.logLimit = Number(need(i)); i++; break;
      case '--report': o.report = need(i); i++; break;
      case '--loose1': o.loose1 = true; break;
      case '--loose2': o.loose2 = true; break;
      case '--follow': o.follow = true; break;
      case '--keep-dirs': o.keepDirs = true; break;
      case '--no-sigint': o.sigint = false; break;
      case '--no-computer': o.computer = false; break;
      case '-h': case '--help': console.log(USAGE); process.exit(0);
      default: die(`unknown argument ${a}`);
    }
  }
  if (!o.first || !o.second) die('both --first and --second are needed');
  if (o.report && !o.pgn) die('--report needs --pgn');
  for (const k of ['games', 'margin', 'featureTimeout', 'maxPlies', 'grace', 'logLimit']) {
    if (!Number.isFinite(o[k]) || o[k] < 0) die(`bad value for ${k}`);
  }
  for (const f of [...o.files1, ...o.files2]) {
    if (!fs.existsSync(f)) die(`no such file: ${f}`);
  }
  try {
    o.clock = parseTimeControl(o.tc);
  } catch (e) {
    die(e.message);
  }
  if (o.pgn && !o.log) o.log = o.pgn.replace(/\.pgn$/, '') + '.log';
  return o;
}

function die(msg) {
  console.error(`match.js: ${msg}\n${USAGE}`);
  process.exit(2);
}

let traffic = new TrafficLog(null, 0);

class GameFailure extends Error {
  constructor(engine, kind, detail) {
    super(`${engine.name} ${kind}${detail ? ': ' + detail : ''}`);
    this.engine = engine;
    this.kind = kind;
  }
}

function lineTooLong(engine) {
  return new GameFailure(engine, 'protocol fault', `a line longer than ${LINE_LIMIT} bytes`);
}

const RESULT_LINE = /^(1-0|0-1|1\/2-1\/2)(\s+\{.*\})?\s*$/;
const MOVE_TEXT = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/;
const THINKING = /^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)/;

// Whether a result claimed by an engine matches the board.
function claimHolds(board, result) {
  if (result === '1-0') return board.isCheckmate() && board.turn() === 'b';
  if (result === '0-1') return board.isCheckmate() && board.turn() === 'w';
  return board.isStalemate() || board.isDraw();
}

function formatMs(ms) {
  return (ms / 1000).toFixed(2) + 's';
}

// Plays one game; returns its record.
async function playGame(opts, round, whiteSpec, blackSpec) {
  const log = traffic.forGame(round);
  const events = new Events();
  const white = new Engine(whiteSpec.cmd, whiteSpec.files, 'white', events, { log });
  const black = new Engine(blackSpec.cmd, blackSpec.files, 'black', events, { log });
  const defaultName = (spec) => spec.name || path.basename(spec.cmd.trim().split(/\s+/)[0]);
  white.name = defaultName(whiteSpec);
  black.name = defaultName(blackSpec);
  white.loose = whiteSpec.loose;
  black.loose = blackSpec.loose;
  const board = new Chess();
  const tc = opts.clock;
  const clock = new Map([[white, tc.baseMs], [black, tc.baseMs]]);
  const movesMade = new Map([[white, 0], [black, 0]]);
  const other = (e) => (e === white ? black : white);
  let ending = null;
  let failure = null;
  const lastThinking = new Map();
  const comments = []; // per ply: score/depth and seconds used, as xboard writes them

  log('referee', '#', `game ${round}: ${white.name} (white) vs ${black.name} (black)`);

  // Handles a line that is not the awaited move: features, claims, errors.
  const sideLine = (engine, text) => {
    if (text.startsWith('feature ')) { engine.takeFeatures(text); return; }
    // An engine that calls a legal move illegal disagrees with the rules
    // library; "Error (unknown command)" lines are harmless, as for xboard.
    // Old engines answer unknown commands with "Illegal move: CMD": only a
    // rejection of the move just sent counts.
    if (/^Illegal move/i.test(text) && engine.lastMove && text.includes(engine.lastMove)) {
      throw new GameFailure(engine, 'rejected a legal move', text);
    }
    if (/^move\s/.test(text)) throw new GameFailure(engine, 'moved out of turn', text);
    const t = THINKING.exec(text);
    if (t) lastThinking.set(engine, { depth: Number(t[1]), score: Number(t[2]) });
  };

  try {
    // Start-up as xboard does it: both engines, features, then the new game.
    for (const e of [white, black]) {
      e.start();
      e.send('xboard');
      e.send('protover 2');
    }
    const gone = await waitFeatures([white, black], events, opts.featureTimeout * 1000);
    if (gone) throw new GameFailure(gone.engine, 'exited at start-up', `code ${gone.code}, signal ${gone.signal}`);
    const cutter = [white, black].find((e) => e.cutLines);
    if (cutter) throw lineTooLong(cutter);
    for (const e of [white, black]) {
      const spec = e === white ? whiteSpec : blackSpec;
      if (!spec.name && e.features.myname) e.name = e.features.myname;
      if (e.features.memory === '1') e.send('memory 64');
      e.send('new');
      e.send('random');
      e.send(levelCommand(tc));
      e.send('post');
      e.send('hard');
      e.send('force');
      if (e.features.ping === '1') {
        e.send('ping 1');
        const ev = await events.waitFor((x) => x.engine === e && (x.type === 'exit' || /^pong 1\b/.test(x.text)), 10000);
        const ok = ev && ev.type === 'line';
        if (!ok) throw new GameFailure(e, 'hang', 'no answer to ping');
      }
    }
    if (opts.computer) for (const e of [white, black]) e.send('computer');

    // The opening engine is told its colour and started; the other gets
    // the first move in force mode and is then told its colour and "go".
    let mover = white;
    let sentAt = Date.now();
    // Engines with colors=0 are not told their colour (xboard does the same).
    const colours = (e) => e.features.colors !== '0';
    if (colours(white)) white.send('black');
    white.send(`time ${Math.round(clock.get(white) / 10)}`);
    white.send(`otim ${Math.round(clock.get(black) / 10)}`);
    if (colours(white)) white.send('white');
    white.send('go');
    let blackStarted = false;

    while (!ending) {
      const left = clock.get(mover);
      const ev = await events.next(sentAt + left + opts.margin * 1000 - Date.now());
      if (!ev) throw new GameFailure(mover, 'hang', `no move within its ${formatMs(left)} and a ${opts.margin}s margin`);
      if (ev.type === 'exit') throw new GameFailure(ev.engine, 'crashed', `exit code ${ev.code}, signal ${ev.signal}`);
      if (ev.cut) throw lineTooLong(ev.engine);
      const text = ev.text;
      if (ev.engine !== mover) { sideLine(ev.engine, text); continue; }
      const claim = RESULT_LINE.exec(text.trim());
      if (claim) {
        if (!claimHolds(board, claim[1])) throw new GameFailure(mover, 'false result claim', text);
        ending = { result: claim[1], reason: `${mover.name} claims ${(claim[2] || '').trim()}` };
        break;
      }
      if (/^resign\b/.test(text)) {
        ending = { result: mover === white ? '0-1' : '1-0', reason: `${mover.name} resigns` };
        break;
      }
      if (!/^move\s/.test(text)) { sideLine(mover, text); continue; }

      const now = Date.now();
      const used = now - sentAt;
      const mv = text.slice(5).trim();
      let m = MOVE_TEXT.exec(mv);
      if (!m && mover.loose) {
        // Any notation chess.js reads (phalanx writes castling as O-O).
        try {
          const probe = new Chess(board.fen());
          const p = probe.move(mv);
          m = [null, p.from, p.to, p.promotion];
        } catch (e) { /* stays malformed */ }
      }
      if (!m) throw new GameFailure(mover, 'malformed move line', text);
      let played;
      try {
        const isPawnToLast = (() => {
          const p = board.get(m[1]);
          return p && p.type === 'p' && (m[2][1] === '8' || m[2][1] === '1');
        })();
        played = board.move({ from: m[1], to: m[2], promotion: isPawnToLast ? (m[3] || 'q') : undefined });
      } catch (e) {
        throw new GameFailure(mover, 'illegal move', mv);
      }
      mover.sampleMemory();
      const th = lastThinking.get(mover);
      lastThinking.delete(mover);
      comments.push(th ? `${(th.score >= 0 ? '+' : '') + (th.score / 100).toFixed(2)}/${th.depth} ${(used / 1000).toFixed(1)}`
        : (used / 1000).toFixed(1));
      let remaining = left - used;
      if (remaining < 0) throw new GameFailure(mover, 'loses on time', `${formatMs(used)} used with ${formatMs(left)} left`);
      movesMade.set(mover, movesMade.get(mover) + 1);
      remaining += tc.incMs;
      if (tc.moves && movesMade.get(mover) % tc.moves === 0) remaining += tc.baseMs;
      clock.set(mover, remaining);
      if (opts.follow) {
        const n = Math.ceil(board.history().length / 2);
        const num = mover === white ? `${n}.` : `${n}...`;
        const score = th ? `  ${th.depth}/${th.score}` : '';
        console.log(`${num.padStart(6)} ${played.san.padEnd(8)} ${mv.padEnd(6)} ${mover.name.padEnd(12)} ${formatMs(used).padStart(7)}  (${formatMs(remaining)} left)${score}`);
      }

      ending = ruleEnding(board);
      const next = other(mover);
      if (ending && !(board.isCheckmate() || board.isStalemate())) break;
      if (opts.sigint) next.interrupt();
      next.send(`time ${Math.round(clock.get(next) / 10)}`);
      next.send(`otim ${Math.round(clock.get(mover) / 10)}`);
      // Coordinates with the promotion letter, as xboard sends them.
      next.send(next.moveCommand(played.from + played.to + (played.promotion || '')));
      if (next === black && !blackStarted) {
        if (colours(black)) black.send('black');
        black.send('go');
        blackStarted = true;
      }
      sentAt = Date.now();
      mover = next;
      if (ending) {
        // Mate or stalemate: the side on move may answer with a result
        // line; it must not answer with a move.
        const graceEnd = Date.now() + opts.grace * 1000;
        for (;;) {
          const gev = await events.next(graceEnd - Date.now());
          if (!gev) break;
          if (gev.type === 'exit') throw new GameFailure(gev.engine, 'crashed', `exit code ${gev.code}, signal ${gev.signal}`);
          if (gev.cut) throw lineTooLong(gev.engine);
          const c = RESULT_LINE.exec(gev.text.trim());
          if (c) {
            if (!claimHolds(board, c[1])) throw new GameFailure(gev.engine, 'false result claim', gev.text);
            if (gev.engine === mover) break;
            continue;
          }
          if (/^move\s/.test(gev.text)) throw new GameFailure(gev.engine, 'moved after the game ended', gev.text);
          sideLine(gev.engine, gev.text);
        }
        break;
      }
      if (board.history().length >= opts.maxPlies) {
        ending = { result: '1/2-1/2', reason: `adjudicated after ${opts.maxPlies} plies` };
      }
    }
  } catch (err) {
    if (!(err instanceof GameFailure)) throw err;
    failure = err;
    ending = {
      result: err.engine === white ? '0-1' : '1-0',
      reason: err.message,
    };
  }

  for (const e of [white, black]) {
    e.sampleMemory();
    if (e.proc) e.send(`result ${ending.result} {${ending.reason}}`);
  }
  await Promise.all([white, black].filter((e) => e.proc).map((e) => e.stop(events)));

  const headers = [
    ['Event', 'referee match'],
    ['Site', os.hostname()],
    ['Date', new Date().toISOString().slice(0, 10).replace(/-/g, '.')],
    ['Round', String(round)],
    ['White', white.name || whiteSpec.cmd],
    ['Black', black.name || blackSpec.cmd],
    ['Result', ending.result],
    ['TimeControl', pgnTimeControl(tc)],
    ['Termination', failure ? (failure.kind === 'loses on time' ? 'time forfeit' : 'rules infraction')
      : /adjudicated/.test(ending.reason) ? 'adjudication' : 'normal'],
  ];
  const pgn = formatPgn(headers, board.history(), comments, ending);
  const keep = opts.keepDirs || failure;
  for (const e of [white, black]) {
    if (!e.dir) continue;
    if (keep) log('referee', '#', `${e.name} worked in ${e.dir}`);
    else e.removeDir();
  }
  return {
    round, white, black, ending, failure, pgn,
    plies: board.history().length,
    dirs: keep ? [white.dir, black.dir].filter(Boolean) : [],
    stderr: failure ? failure.engine.stderr : '',
  };
}

function mib(kib) {
  return kib ? (kib / 1024).toFixed(1) + ' MiB' : '?';
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const logStream = opts.log ? fs.createWriteStream(opts.log) : null;
  traffic = new TrafficLog(logStream, Math.round(opts.logLimit * 1024 * 1024));
  if (opts.pgn) fs.writeFileSync(opts.pgn, '');
  const specs = [
    { cmd: opts.first, files: opts.files1, name: opts.name1, loose: opts.loose1, score: 0, peakKiB: 0 },
    { cmd: opts.second, files: opts.files2, name: opts.name2, loose: opts.loose2, score: 0, peakKiB: 0 },
  ];
  let failed = 0;
  const tally = { w: 0, d: 0, l: 0 };
  const progress = new Progress(process.stdout, opts.games);
  for (let g = 0; g < opts.games; g++) {
    const [w, b] = g % 2 === 0 ? [specs[0], specs[1]] : [specs[1], specs[0]];
    const r = await playGame(opts, g + 1, w, b);
    if (!w.name) w.name = r.white.name;
    if (!b.name) b.name = r.black.name;
    w.peakKiB = Math.max(w.peakKiB, r.white.peakKiB);
    b.peakKiB = Math.max(b.peakKiB, r.black.peakKiB);
    const pts = r.ending.result === '1-0' ? [1, 0] : r.ending.result === '0-1' ? [0, 1] : [0.5, 0.5];
    w.score += pts[0];
    b.score += pts[1];
    const firstPts = w === specs[0] ? pts[0] : pts[1];
    if (firstPts === 1) tally.w++; else if (firstPts === 0) tally.l++; else tally.d++;
    if (opts.pgn) fs.appendFileSync(opts.pgn, r.pgn + '\n');
    const status = r.failure ? 'FAILED' : 'ok';
    console.log(`game ${r.round}: ${r.white.name} - ${r.black.name} ${r.ending.result} (${r.ending.reason}), ${r.plies} plies, ` +
      `peak RSS ${mib(r.white.peakKiB)} / ${mib(r.black.peakKiB)}: ${status}`);
    if (r.failure) {
      failed++;
      if (r.dirs.length) console.log(`  working directories kept: ${r.dirs.join(' ')}`);
      if (r.stderr) console.log(`  stderr of ${r.failure.engine.name}: ${r.stderr.trim().slice(0, 1000)}`);
    }
    progress.update(g + 1, `${specs[0].name} ${specs[0].score} - ${specs[1].name} ${specs[1].score}`);
  }
  progress.finish();
  const [a, b] = specs;
  console.log(`totals: ${a.name} ${a.score} - ${b.name} ${b.score} in ${opts.games} games ` +
    `(${a.name}: +${tally.w} =${tally.d} -${tally.l}); peak RSS ${a.name} ${mib(a.peakKiB)}, ${b.name} ${mib(b.peakKiB)}; ` +
    `${failed} game(s) failed`);
  for (const e of specs) console.log(`peak RSS of ${e.name}: ${e.peakKiB} KiB`);
  if (opts.pgn) console.log(`PGN: ${opts.pgn}`);
  if (logStream) await new Promise((resolve) => logStream.end(resolve));
  if (opts.report) {
    try {
      console.log(require('@korvelan/report').writeReport(opts.pgn, { out: opts.report }));
    } catch (err) {
      console.error(`match.js: no report: ${err.message}`);
    }
  }
  process.exit(failed ? 1 : 0);
}

process.stdout.on('error', () => process.exit(1));
// Killed or interrupted: the engines' process groups get SIGTERM, and a
// moment later the exit ends what is left of them.
for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.on(signal, () => {
    endAllEngines('SIGTERM');
    setTimeout(() => process.exit(128 + number), 300);
  });
}

main().catch((err) => {
  console.error(err.stack || String(err));
  process.exit(2);
});
