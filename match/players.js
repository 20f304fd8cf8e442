// The two protocols on top of the engine driver: an xboard player and a UCI
// player with one interface for the game: setup(opening) before the game,
// think(clocks, moves) for a move, tell(result) and stop() after it.  Each
// turns what its engine says into {move, score, depth} (the score as the
// score reader has it) or a GameFailure.
'use strict';
const { Chess } = require('chess.js');
const { waitFeatures, levelCommand, LINE_LIMIT } = require('./engine');
const { START_FEN } = require('./openings');
const { readScore, uciScore } = require('./score');

class GameFailure extends Error {
  constructor(player, kind, detail) {
    super(`${player.name} ${kind}${detail ? ': ' + detail : ''}`);
    this.player = player;
    this.kind = kind;
  }
}

const lineTooLong = (player) => new GameFailure(player, 'protocol fault', `a line longer than ${LINE_LIMIT} bytes`);

const RESULT_LINE = /^(1-0|0-1|1\/2-1\/2)(\s+\{.*\})?\s*$/;
const MOVE_TEXT = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/;
// xboard thinking lines: depth, score (centipawns), time, nodes.
const XB_THINKING = /^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)/;

// Whether a result claimed by an engine matches the board.
function claimHolds(board, result) {
  if (result === '1-0') return board.isCheckmate() && board.turn() === 'b';
  if (result === '0-1') return board.isCheckmate() && board.turn() === 'w';
  return board.isStalemate() || board.isDraw();
}

// A move text of an engine as {from, to, promotion} on the board, or null:
// coordinates (a missing promotion letter is a queen), or with `loose` any
// notation chess.js reads (phalanx writes castling as O-O).
function readMove(board, text, loose) {
  const m = MOVE_TEXT.exec(text);
  if (m) {
    const p = board.get(m[1]);
    const last = p && p.type === 'p' && (m[2][1] === '8' || m[2][1] === '1');
    return { from: m[1], to: m[2], promotion: last ? (m[3] || 'q') : undefined };
  }
  if (!loose) return null;
  try {
    const p = new Chess(board.fen()).move(text);
    return { from: p.from, to: p.to, promotion: p.promotion };
  } catch (e) {
    return null;
  }
}

class Player {
  // spec: the engine's settings; engine: its driver (engine.js); events:
  // the game's queue; options: {margin (s), ponder, featureTimeoutMs}.
  constructor(spec, engine, events, options) {
    this.spec = spec;
    this.engine = engine;
    this.events = events;
    this.options = options;
    this.name = spec.name;
    engine.name = spec.name;
  }

  // The next line of this engine, within the deadline; other engines'
  // lines go to `aside`.  Throws on an exit, a cut line, and when the
  // deadline passes the failure onTimeout() makes (null without it).
  async nextLine(deadline, onTimeout, aside) {
    for (;;) {
      const ev = await this.events.next(deadline - Date.now());
      if (!ev && !onTimeout) return null;
      if (!ev) throw onTimeout();
      if (ev.type === 'exit') {
        throw new GameFailure(ev.engine.player, 'crashed', `exit code ${ev.code}, signal ${ev.signal}`);
      }
      if (ev.cut) throw lineTooLong(ev.engine.player);
      if (ev.engine !== this.engine) { aside(ev); continue; }
      return ev;
    }
  }

  // A move asked for now: when it was asked, and a reader of this
  // engine's next line that fails the game as a hang once the engine's own
  // time `own` and the margin have passed without an answer (`what`).
  moveWait(own, what, ctx) {
    const sentAt = Date.now();
    const deadline = sentAt + own + this.options.margin * 1000;
    const timeout = () => new GameFailure(this, 'hang', `no ${what} within its ${(own / 1000).toFixed(2)}s and a ${this.options.margin}s margin`);
    return { sentAt, next: () => this.nextLine(deadline, timeout, (x) => ctx.aside(x)) };
  }

  async stop() {
    await this.engine.stop(this.events);
  }

  // The allowance of a move with the time margin, in ms: the clock left
  // (or st=), or without a clock the longest an unlimited search may take.
  static allowance(left, spec) {
    return (Number.isFinite(left) ? left : UNLIMITED_MS) + (spec.timeMarginMs || 0);
  }
}

// The longest wait for a move of a search without a clock (tc=inf with
// depth= or nodes=) before it is a hang.
const UNLIMITED_MS = 600000;
// A clock value sent for a side without a clock: a day.
const NO_CLOCK_MS = 86400000;
const clockValue = (ms) => (Number.isFinite(ms) ? Math.round(ms) : NO_CLOCK_MS);

class XboardPlayer extends Player {
  // "xboard", "protover 2" and the feature lines; returns the names of
  // the options the engine declares.
  async handshake() {
    const e = this.engine;
    e.send('xboard');
    e.send('protover 2');
    // Our engines print their two feature lines without done=1.
    const enough = () => this.spec.builtin && 'reuse' in e.features;
    const gone = await waitFeatures([e], this.events, this.options.featureTimeoutMs, enough);
    if (gone) throw new GameFailure(gone.engine.player, 'exited at start-up', `code ${gone.code}, signal ${gone.signal}`);
    if (e.cutLines) throw lineTooLong(this);
    return e.declared;
  }

  async setup(opening, tc) {
    const e = this.engine;
    await this.handshake();
    if (e.features.memory === '1') e.send('memory 64');
    e.send('new');
    e.send('random');
    // st= is xboard's "st", a clock "level"; depth= is "sd".
    e.send(tc.moveMs ? `st ${tc.moveMs / 1000}` : levelCommand(tc));
    if (this.spec.depth) e.send(`sd ${this.spec.depth}`);
    e.send('post');
    e.send(this.options.ponder ? 'hard' : 'easy');
    e.send('force');
    for (const [k, v] of Object.entries(this.spec.options)) e.send(`option ${k}=${v}`);
    if (opening && !this.spec.builtin) {
      if (e.features.setboard === '1') e.send(`setboard ${opening.fen}`);
      else if (opening.startFen === START_FEN) for (const m of opening.moves) e.send(e.moveCommand(m));
      else throw new GameFailure(this, 'cannot take the opening', 'no setboard feature and the opening is not given as moves from the start');
    }
    if (e.features.ping === '1') {
      e.send('ping 1');
      const ev = await this.events.waitFor((x) => x.engine === e && (x.type === 'exit' || /^pong 1\b/.test(x.text)), 10000);
      if (!ev || ev.type !== 'line') throw new GameFailure(this, 'hang', 'no answer to ping');
    }
    if (this.spec.computer !== false) e.send('computer');
    this.started = false;
  }

  // Sends the clocks and the opponent's last move (if any), and "go" at
  // this engine's first turn, as xboard does.
  sendTurn(ctx) {
    const e = this.engine;
    const { board, own, other, lastMove } = ctx;
    const colours = e.features.colors !== '0';
    const white = board.turn() === 'w';
    if (this.started && this.options.sigint) e.interrupt();
    if (!this.started && !lastMove && white && colours) e.send('black');
    e.send(`time ${Math.round(clockValue(own) / 10)}`);
    e.send(`otim ${Math.round(clockValue(other) / 10)}`);
    if (lastMove) e.send(e.moveCommand(lastMove));
    if (!this.started) {
      if (colours) e.send(white ? 'white' : 'black');
      e.send('go');
      this.started = true;
    }
  }

  // Sends the opponent's last move (if any) and waits for this engine's.
  async think(ctx) {
    const { board, own } = ctx;
    this.sendTurn(ctx);
    const { sentAt, next } = this.moveWait(Player.allowance(own, this.spec), 'move', ctx);
    let info = null;
    for (;;) {
      const ev = await next();
      const text = ev.text;
      const claim = RESULT_LINE.exec(text.trim());
      if (claim) {
        if (!claimHolds(board, claim[1])) throw new GameFailure(this, 'false result claim', text);
        return { claim: claim[1], text: (claim[2] || '').trim(), at: ev.at, sentAt };
      }
      if (/^resign\b/.test(text)) return { resign: true, at: ev.at, sentAt };
      if (/^move\s/.test(text)) {
        const mv = text.slice(5).trim();
        const move = readMove(board, mv, this.spec.loose);
        if (!move) throw new GameFailure(this, 'malformed move line', text);
        return { move, text: mv, info, engineMs: info ? info.ms : null, at: ev.at, sentAt };
      }
      const side = this.sideLine(text);
      if (side) info = side;
    }
  }

  // After a mate or stalemate by the opponent: this engine gets the last
  // move and may answer with a result line (which must hold) within
  // graceMs, but must not move.
  async afterEnd(ctx, graceMs) {
    this.sendTurn(ctx);
    const end = Date.now() + graceMs;
    for (;;) {
      const ev = await this.nextLine(end, null, (x) => ctx.aside(x));
      if (!ev) return;
      const claim = RESULT_LINE.exec(ev.text.trim());
      if (claim) {
        if (!claimHolds(ctx.board, claim[1])) throw new GameFailure(this, 'false result claim', ev.text);
        return;
      }
      if (/^move\s/.test(ev.text)) throw new GameFailure(this, 'moved after the game ended', ev.text);
      this.sideLine(ev.text);
    }
  }

  // A line that is not a move: features, a rejected move, thinking.
  sideLine(text) {
    const e = this.engine;
    if (text.startsWith('feature ')) { e.takeFeatures(text); return null; }
    // Old engines answer unknown commands with "Illegal move: CMD": only a
    // rejection of the move just sent counts.
    if (/^Illegal move/i.test(text) && e.lastMove && text.includes(e.lastMove)) {
      throw new GameFailure(this, 'rejected a legal move', text);
    }
    if (/^move\s/.test(text)) throw new GameFailure(this, 'moved out of turn', text);
    const t = XB_THINKING.exec(text);
    return t ? { depth: Number(t[1]), score: readScore(Number(t[2]), Number(t[1])), ms: Number(t[3]) * 10 } : null;
  }

  tell(result, reason) {
    this.engine.send(`result ${result} {${reason}}`);
  }
}

// The depth and score (score cp N or score mate M) of a UCI info line.
function uciInfo(text) {
  const depth = /\bdepth (\d+)/.exec(text);
  const score = /\bscore (cp|mate) (-?\d+)/.exec(text);
  if (!depth || !score) return null;
  return { depth: Number(depth[1]), score: uciScore(score[1], Number(score[2])) };
}

class UciPlayer extends Player {
  // "uci" and the lines up to "uciok"; returns the names of the options
  // the engine declares.
  async handshake() {
    this.engine.send('uci');
    const declared = [];
    const start = Date.now() + 10000;
    const timeout = () => new GameFailure(this, 'hang', 'no uciok within 10 s');
    for (;;) {
      const ev = await this.nextLine(start, timeout, () => {});
      const opt = /^option name (.+?) type /.exec(ev.text);
      if (opt) declared.push(opt[1]);
      if (ev.text.trim() === 'uciok') return declared;
    }
  }

  async setup(opening) {
    const e = this.engine;
    const declared = new Set((await this.handshake()).map((n) => n.toLowerCase()));
    for (const [k, v] of Object.entries(this.spec.options)) {
      if (!declared.has(k.toLowerCase())) throw new GameFailure(this, 'has no option', k);
      e.send(`setoption name ${k} value ${v}`);
    }
    e.send('ucinewgame');
    await this.ready();
    this.position = opening ? (opening.startFen === START_FEN ? 'startpos' : `fen ${opening.startFen}`) : 'startpos';
    this.moves = opening ? opening.moves.slice() : [];
  }

  async ready() {
    this.engine.send('isready');
    const timeout = () => new GameFailure(this, 'hang', 'no readyok within 10 s');
    const end = Date.now() + 10000;
    for (;;) {
      const ev = await this.nextLine(end, timeout, () => {});
      if (ev.text.trim() === 'readyok') return;
    }
  }

  async think(ctx) {
    const e = this.engine;
    const { board, own, other, tc, otherTc, moves } = ctx;
    const white = board.turn() === 'w';
    const [wtime, btime] = white ? [own, other] : [other, own];
    const [winc, binc] = white ? [tc.incMs, otherTc.incMs] : [otherTc.incMs, tc.incMs];
    const all = [...this.moves, ...moves];
    e.send(`position ${this.position}${all.length ? ` moves ${all.join(' ')}` : ''}`);
    e.send(this.goCommand({ wtime, btime, winc, binc }, tc, ctx.ownMoves));
    const { sentAt, next } = this.moveWait(Player.allowance(own, this.spec), 'bestmove', ctx);
    let info = null;
    let engineMs = null;
    for (;;) {
      const ev = await next();
      const text = ev.text.trim();
      if (text.startsWith('info ')) {
        info = uciInfo(text) || info;
        const time = /\btime (\d+)/.exec(text);
        if (time) engineMs = Number(time[1]);
        continue;
      }
      const best = /^bestmove\s+(\S+)/.exec(text);
      if (!best) continue;
      const move = readMove(board, best[1], false);
      if (!move) throw new GameFailure(this, 'malformed move line', text);
      return { move, text: best[1], info, engineMs, at: ev.at, sentAt };
    }
  }

  // "go" with the clocks, "movetime" for st=, and depth= and nodes=.
  goCommand(c, tc, ownMoves) {
    let go = 'go';
    if (tc.moveMs) go += ` movetime ${Math.round(tc.moveMs)}`;
    else if (!tc.infinite) {
      go += ` wtime ${clockValue(c.wtime)} btime ${clockValue(c.btime)} winc ${c.winc} binc ${c.binc}`;
      if (tc.moves) go += ` movestogo ${tc.moves - (ownMoves % tc.moves)}`;
    }
    if (this.spec.depth) go += ` depth ${this.spec.depth}`;
    if (this.spec.nodes) go += ` nodes ${this.spec.nodes}`;
    return go;
  }

  // A UCI engine that speaks out of turn says nothing the game needs.
  sideLine() { return null; }

  // A UCI engine is not told of the game's end.
  async afterEnd() {}

  tell() {}
}

module.exports = { XboardPlayer, UciPlayer, GameFailure, claimHolds, readMove, uciInfo };
