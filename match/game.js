// One game between two engines: fresh processes and working directories,
// the clocks, every move judged by chess.js, adjudication from the engines'
// scores, and the record the outputs are written from.
'use strict';
const { Chess } = require('chess.js');
const { Engine, Events } = require('./engine');
const { ruleEnding } = require('./rules');
const { positionFileText } = require('./position');
const { XboardPlayer, UciPlayer, GameFailure } = require('./players');
const { formatScore } = require('./score');

// The event queue with the time each event came in, so that an engine is
// charged for its own time only and the runner's delay can be measured.
class StampedEvents extends Events {
  push(ev) {
    ev.at = Date.now();
    super.push(ev);
  }
}

// Adjudication by the engines' scores, from White's point of view ply by
// ply (null for a move without a score): {result, reason} or null.
function adjudicate(scores, board, { resign, draw }) {
  const last = (n) => (scores.length >= n ? scores.slice(-n) : null);
  // twosided=false: the losing side's own scores alone (the last ply is
  // that of the side not on move).
  const own = (colour, n) => {
    const s = scores.filter((x, i) => ((scores.length - 1 - i) % 2 === 0) === (board.turn() !== colour));
    return s.length >= n ? s.slice(-n) : null;
  };
  if (resign && resign.twoSided === false) {
    const w = own('w', resign.count);
    if (w && w.every((x) => x !== null && x <= -resign.score)) {
      return { result: '0-1', reason: `adjudicated: White's engine scores itself at -${resign.score} or worse for ${resign.count} moves` };
    }
    const bl = own('b', resign.count);
    if (bl && bl.every((x) => x !== null && x >= resign.score)) {
      return { result: '1-0', reason: `adjudicated: Black's engine scores itself at -${resign.score} or worse for ${resign.count} moves` };
    }
  } else if (resign) {
    const s = last(2 * resign.count);
    if (s && s.every((x) => x !== null && x <= -resign.score)) {
      return { result: '0-1', reason: `adjudicated: both engines score White at -${resign.score} or worse for ${resign.count} moves` };
    }
    if (s && s.every((x) => x !== null && x >= resign.score)) {
      return { result: '1-0', reason: `adjudicated: both engines score Black at -${resign.score} or worse for ${resign.count} moves` };
    }
  }
  if (draw && board.moveNumber() >= draw.number) {
    const s = last(2 * draw.count);
    if (s && s.every((x) => x !== null && Math.abs(x) <= draw.score)) {
      return { result: '1/2-1/2', reason: `adjudicated: both engines score within ${draw.score} of 0 for ${draw.count} moves` };
    }
  }
  return null;
}

const quote = (s) => `'${String(s).replace(/'/g, "'\\''")}'`;

function makePlayer(spec, label, events, options, log, dirPrefix) {
  // dir=DIR: the engine runs there (the shell changes to it and execs).
  const cmd = spec.dir ? `/bin/sh -c ${quote(`cd ${quote(spec.dir)} && exec ${spec.cmd}`)}` : spec.cmd;
  const engine = new Engine(cmd, spec.files, label, events, { log, dirPrefix });
  const Kind = spec.proto === 'uci' ? UciPlayer : XboardPlayer;
  const player = new Kind(spec, engine, events, options);
  engine.player = player;
  return player;
}

// The comment after a move: "+0.25/8 1.30s" or "#3/12 0.40s" (score from
// the mover's view, depth, seconds), or the seconds alone.
function moveComment(info, usedMs) {
  const secs = `${(usedMs / 1000).toFixed(2)}s`;
  return info ? `${formatScore(info.score)}/${info.depth} ${secs}` : secs;
}

// A mate as centipawns, beyond every adjudication bound.
const MATE_CP = 100000;
const centipawns = (s) => (s.mate ? s.mate * MATE_CP : s.centis);

// A mover's clock after a move that took `used` of its `left` ms, its
// n-th: st= gives each move the same time, tc=inf has no clock.
function clockAfter(tc, left, used, n) {
  if (tc.moveMs) return tc.moveMs;
  if (tc.infinite) return Infinity;
  return Math.max(0, left - used) + tc.incMs + (tc.moves && n % tc.moves === 0 ? tc.baseMs : 0);
}

// Starts one engine outside any game and returns the names of the options
// it declares; throws GameFailure when it does not start or answer.
async function readOptions(spec) {
  const events = new StampedEvents();
  const options = { margin: 5, ponder: false, featureTimeoutMs: 2000, sigint: false };
  const player = makePlayer(spec, 'options', events, options, () => {}, 'match-');
  try {
    player.engine.start();
    return await player.handshake();
  } finally {
    if (player.engine.proc) await player.stop();
    if (player.engine.dir) player.engine.removeDir();
  }
}

// The Termination tag of a game lost by a fault, as cutechess tells them
// apart: a crash, a stall, an illegal move, a time loss, any other breach.
const FAULT_TERMINATIONS = new Map([
  ['crashed', 'abandoned'], ['exited at start-up', 'abandoned'], ['hang', 'stalled connection'],
  ['illegal move', 'illegal move'], ['malformed move line', 'illegal move'], ['loses on time', 'time forfeit'],
  ['aborted', 'unterminated'],
]);
const failureTermination = (kind) => FAULT_TERMINATIONS.get(kind) || 'rules infraction';

// Plays one game.  job: {id, white, black (engine specs), opening (or
// null)}; settings: {maxPlies, margin, grace (s), ponder, resign, draw};
// log(label, dir, text) takes the traffic.  Returns {result, reason,
// termination, failure, sans, comments, startFen, startedAt, endedAt
// (ms since 1970), latencies ({reply, charged, overhead}: lists of ms), plies,
// peakKiB (White's and Black's peak resident memory)}.
async function playGame(job, settings, log, abort) {
  const events = new StampedEvents();
  const options = { margin: settings.margin, ponder: settings.ponder, featureTimeoutMs: 2000, sigint: true };
  const white = makePlayer(job.white, `${job.id}w`, events, options, log, 'match-');
  const black = makePlayer(job.black, `${job.id}b`, events, options, log, 'match-');
  const startedAt = Date.now();
  const board = new Chess(job.opening ? job.opening.fen : undefined);
  const startFen = board.fen();
  const clock = new Map([[white, job.white.tc.baseMs], [black, job.black.tc.baseMs]]);
  const made = new Map([[white, 0], [black, 0]]);
  const tcOf = (p) => p.spec.tc;
  const other = (p) => (p === white ? black : white);
  const comments = [];
  const scores = [];
  const latencies = { reply: [], charged: [], overhead: [] };
  const moves = [];
  let ending = null;
  let failure = null;
  log('runner', '#', `game ${job.id}: ${white.name} (white) vs ${black.name} (black)${job.opening ? `, opening ${job.opening.fen}` : ''}`);
  try {
    // One engine at a time, so that neither's start-up lines are taken for
    // the other's.
    for (const p of [white, black]) {
      p.engine.start(p.spec.builtin && job.opening ? { 'plansza1.txt': positionFileText(board) } : {});
      await p.setup(job.opening, tcOf(p));
    }
    let lastMove = null;
    let receivedAt = null;
    // What the side on move is told and judged by.
    const turn = (mover) => ({
      board, own: clock.get(mover), other: clock.get(other(mover)), tc: tcOf(mover), otherTc: tcOf(other(mover)),
      ownMoves: made.get(mover), lastMove, moves,
      aside: (ev) => ev.engine.player.sideLine(ev.text),
    });
    while (!ending) {
      if (abort.aborted) throw new GameFailure(white, 'aborted', 'the runner was stopped');
      const mover = board.turn() === 'w' ? white : black;
      const left = clock.get(mover);
      const reply = await mover.think(turn(mover));
      if (receivedAt !== null) latencies.reply.push(reply.sentAt - receivedAt);
      if (reply.claim) { ending = { result: reply.claim, reason: `${mover.name} claims ${reply.text}`.trim() }; break; }
      if (reply.resign) { ending = { result: mover === white ? '0-1' : '1-0', reason: `${mover.name} resigns` }; break; }
      const used = reply.at - reply.sentAt;
      latencies.charged.push(used);
      if (reply.engineMs != null) latencies.overhead.push(Math.max(0, used - reply.engineMs));
      const tc = tcOf(mover);
      let played;
      try {
        played = board.move(reply.move);
      } catch (e) {
        throw new GameFailure(mover, 'illegal move', reply.text);
      }
      receivedAt = reply.at;
      // timemargin= forgives an overrun up to its milliseconds.
      if (used > left + (mover.spec.timeMarginMs || 0)) {
        throw new GameFailure(mover, 'loses on time', `${(used / 1000).toFixed(2)}s used with ${(left / 1000).toFixed(2)}s left`);
      }
      const n = made.get(mover) + 1;
      made.set(mover, n);
      clock.set(mover, clockAfter(tc, left, used, n));
      comments.push(moveComment(reply.info, used));
      scores.push(reply.info ? centipawns(reply.info.score) * (mover === white ? 1 : -1) : null);
      mover.engine.sampleMemory();
      lastMove = played.from + played.to + (played.promotion || '');
      moves.push(lastMove);
      ending = ruleEnding(board) || adjudicate(scores, board, settings)
        || (moves.length >= settings.maxPlies ? { result: '1/2-1/2', reason: `adjudicated: draw after ${settings.maxPlies} plies` } : null);
      if (board.isCheckmate() || board.isStalemate()) await other(mover).afterEnd(turn(other(mover)), settings.grace * 1000);
    }
  } catch (err) {
    if (!(err instanceof GameFailure)) throw err;
    failure = err;
    ending = { result: err.player === white ? '0-1' : '1-0', reason: err.message };
    if (err.kind === 'aborted') ending.result = '*';
  }
  for (const p of [white, black]) p.engine.sampleMemory();
  for (const p of [white, black]) if (p.engine.proc && !p.engine.exited) p.tell(ending.result, ending.reason);
  // One at a time: the game's event queue takes one waiter.
  for (const p of [white, black]) if (p.engine.proc) await p.stop();
  // The working directories go, those of a failed game only without
  // --keep-failed.
  for (const p of [white, black]) {
    if (p.engine.dir && failure && settings.keepFailed) log('runner', '#', `${p.name} worked in ${p.engine.dir}`);
    else if (p.engine.dir) p.engine.removeDir();
  }
  const leftRunning = [white, black].flatMap((p) => (p.engine.leftRunning || []).map((x) => ({ engine: p.name, ...x })));
  for (const x of leftRunning) log('runner', '#', `${x.engine}: process ${x.pid} (${x.command}) outlives its game: it does not end on SIGKILL`);
  const termination = !failure ? (/^adjudicated/.test(ending.reason) ? 'adjudication' : 'normal') : failureTermination(failure.kind);
  return {
    result: ending.result, reason: ending.reason, termination,
    failure: failure ? { engine: failure.player.name, kind: failure.kind, stderr: failure.player.engine.stderr || '' } : null,
    sans: board.history(), comments, startFen, finalFen: board.fen(), latencies, plies: moves.length, startedAt, endedAt: Date.now(),
    peakKiB: [white.engine.peakKiB, black.engine.peakKiB], leftRunning,
  };
}

module.exports = { playGame, readOptions, adjudicate, moveComment };
