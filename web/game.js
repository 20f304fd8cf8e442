// One game between a person and an engine, or between two engines that
// pages watch: the board (judged by chess.js), both clocks, the engine
// processes and their thinking.  The pages' messages and the engines' lines
// meet on one event queue, read by one loop, so the game changes in one
// place only.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chess } = require('chess.js');
const { Engine, Events, waitFeatures } = require('@korvelan/match/engine');
const { ruleEnding } = require('@korvelan/match/rules');
const { readScore, turnScore, formatScore, graphPawns } = require('@korvelan/match/score');
const bridge = require('./bridge');
const { positionFileText } = require('./position');

const RESULT_LINE = /^(1-0|0-1|1\/2-1\/2)(\s+\{.*\})?\s*$/;
const USER_MOVE = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/;

// The engines' working directories: "web-game-PID-" and a random tail, PID
// the server's process, so that a later server can tell whose they are.
const WORK_DIR = /^web-game-(\d+)-/;
const workDirPrefix = () => `web-game-${process.pid}-`;

// The working directories under the system's temporary directory whose
// server process pred(pid) accepts.
function workDirs(pred) {
  let names = [];
  try { names = fs.readdirSync(os.tmpdir()); } catch (e) { /* no temporary directory to clean */ }
  return names.filter((n) => { const m = WORK_DIR.exec(n); return m && pred(Number(m[1])); })
    .map((n) => path.join(os.tmpdir(), n));
}

function processGone(pid) {
  try { process.kill(pid, 0); return false; } catch (e) { return e.code === 'ESRCH'; }
}

function removeDirs(dirs) {
  for (const d of dirs) {
    try { fs.rmSync(d, { recursive: true, force: true }); } catch (e) { /* another user's */ }
  }
}

// Removes the working directories left by servers that are gone (crashed
// or killed), or with own=true this server's own.
function removeWorkDirs({ own = false } = {}) {
  removeDirs(workDirs((pid) => (own ? pid === process.pid : pid !== process.pid && processGone(pid))));
}

// A value of a message as a short text for a refusal.
function shown(value) {
  return ['string', 'number', 'boolean'].includes(typeof value) ? String(value).slice(0, 20) : typeof value;
}

// Time controls: "M+S" (M minutes and S seconds a move) or "N/M" (N moves in
// M minutes, repeating); null when the text is neither.
function parseTimeControl(text) {
  if (typeof text !== 'string') return null;
  let m = /^(\d+(?:\.\d+)?)\+(\d+(?:\.\d+)?)$/.exec(text.trim());
  if (m) {
    const tc = { moves: 0, baseMs: Number(m[1]) * 60000, incMs: Number(m[2]) * 1000 };
    return tc.baseMs > 0 && tc.baseMs <= 180 * 60000 && tc.incMs <= 60000 ? tc : null;
  }
  m = /^(\d+)\/(\d+(?:\.\d+)?)$/.exec(text.trim());
  if (m) {
    const tc = { moves: Number(m[1]), baseMs: Number(m[2]) * 60000, incMs: 0 };
    return tc.moves > 0 && tc.moves <= 200 && tc.baseMs > 0 && tc.baseMs <= 180 * 60000 ? tc : null;
  }
  return null;
}

// A parsed time control written back as the page's menu writes it.
function timeControlText(tc) {
  return tc.moves ? `${tc.moves}/${tc.baseMs / 60000}` : `${tc.baseMs / 60000}+${tc.incMs / 1000}`;
}

// A person's turn longer than this ends the game: a page left open and
// never played holds no engine for hours.
const ABANDON_MS = 10 * 60000;

const OTHER = { w: 'b', b: 'w' };
const RESULT_WORDS = { '1-0': '1-0', '0-1': '0-1', '1/2-1/2': 'draw', '*': 'unfinished' };
const COLOUR_NAME = { w: 'White', b: 'Black' };

// An engine whose option features are kept whole ("Strength -combo ..."),
// for the level an adapter offers.
class GameEngine extends Engine {
  takeFeatures(line) {
    this.options = [...(this.options || []), ...[...line.matchAll(/option="([^"]*)"/g)].map((m) => m[1])];
    return super.takeFeatures(line);
  }
}

class Game {
  // spec: an engine of the catalogue and human: 'w' or 'b' for a game
  // against a person, or specs: {w, b}, two engines of the catalogue, for a
  // game between them; tc: a parsed time control; board: the start position
  // (chess.js); notify(message) reaches the pages; id names the game in its
  // states.
  // abandonMs: how long the person may leave a move unplayed, whatever the
  // clock, before the game ends unfinished as abandoned.
  constructor({ spec = null, human = null, specs = null, tc, board, notify, featureTimeoutMs = 10000, id,
    abandonMs = ABANDON_MS }) {
    this.id = id;
    this.spec = spec; // the person's opponent
    this.human = specs ? null : human;
    this.machine = specs ? null : OTHER[human];
    this.specs = specs || { [OTHER[human]]: spec };
    this.engines = {}; // by colour
    this.tc = tc;
    this.startFen = board.fen();
    this.board = new Chess(this.startFen);
    this.notify = notify;
    this.featureTimeoutMs = featureTimeoutMs;
    this.abandonMs = abandonMs;
    this.startedAt = new Date();
    this.events = new Events();
    this.clock = { w: tc.baseMs, b: tc.baseMs };
    this.movesMade = { w: 0, b: 0 };
    this.turnStart = null;
    // The clocks run from the game's first move when a person makes it, as
    // the big sites do; an engine's first move is on its clock.
    this.clockOn = false;
    this.evals = []; // one point per engine move: evalPoint()
    this.thinking = null;
    this.shownThinking = null; // the engine's last thinking message, as the page shows it
    this.thoughts = { w: null, b: null }; // each engine's last, for a page that joins
    this.ending = null;
    this.started = false;
    this.replyTo = null; // the page of the message being handled
  }

  // Messages from the page: {type: 'move', move}, {type: 'resign'},
  // {type: 'takeback'}, {type: 'close', reason} (the game ends unfinished,
  // by default because the page went away).  reply(message) reaches the
  // page that sent it, which alone is told of its refusals.
  push(message, reply = null) {
    if (message.type === 'close') this.closed = message.reason || 'the page went away';
    this.events.push({ type: 'user', message, reply });
  }

  // The clock of a colour now, with the running turn taken off.
  remaining(colour) {
    const running = this.ticking() === colour;
    return this.clock[colour] - (running ? Date.now() - this.turnStart : 0);
  }

  // The colour whose clock runs, or null.
  ticking() {
    return this.clockOn && this.turnStart !== null && !this.ending ? this.board.turn() : null;
  }

  takebackAllowed() {
    return Boolean(this.spec && this.spec.takeback) && !this.ending && this.started && this.board.turn() === this.human &&
      this.board.history().length >= 2;
  }

  state() {
    return {
      type: 'state',
      game: this.id,
      fen: this.board.fen(),
      startFen: this.startFen,
      moves: this.board.history(),
      human: this.human,
      engine: this.spec ? this.spec.id : null,
      players: { w: this.playerName('w'), b: this.playerName('b') },
      engines: { w: this.specs.w ? this.specs.w.id : null, b: this.specs.b ? this.specs.b.id : null },
      levels: { w: this.levelOf('w'), b: this.levelOf('b') },
      tc: timeControlText(this.tc),
      clocks: { w: this.remaining('w'), b: this.remaining('b') },
      running: this.started && !this.ending ? this.board.turn() : null,
      evals: this.evals,
      thinking: this.shownThinking,
      thoughts: this.thoughts,
      ticking: this.ticking(),
      takeback: this.takebackAllowed(),
      takebackReason: this.spec ? this.spec.takebackReason : '',
      result: this.ending ? this.ending.result : null,
      reason: this.ending ? this.ending.reason : null,
    };
  }

  // A side's name: "you", or the engine's (with its level below full
  // strength).
  playerName(colour) {
    return colour === this.human ? 'you' : this.specs[colour].name;
  }

  // The level of a side's engine below full strength, or null.
  levelOf(colour) {
    return (this.specs[colour] && this.specs[colour].level) || null;
  }

  // The game's PGN file name: its date, players, result and id, such as
  // 2027-01-04-you-braskovel-1-0-AbCdEfGhIjKl.pgn.
  fileName() {
    const word = (c) => {
      const name = c === this.human ? 'you' : `${this.specs[c].id}${this.levelOf(c) ? `level${this.levelOf(c)}` : ''}`;
      return name.toLowerCase().replace(/[^a-z0-9]+/g, '') || 'engine';
    };
    const result = this.ending ? RESULT_WORDS[this.ending.result] : 'unfinished';
    return [this.startedAt.toISOString().slice(0, 10), word('w'), word('b'), result, this.id]
      .join('-') + '.pgn';
  }

  // Plays the game to its end; resolves when the engines have stopped.
  async run() {
    try {
      await this.startEngines();
      if (!this.ending) await this.loop();
    } catch (err) {
      // The page is told what failed, not the server's paths; the server
      // logs the error itself.
      this.error = err;
      this.finish('*', this.started ? 'server error' : 'server error: the engine could not be started');
    }
    await this.stopEngines();
    this.notify(this.state());
  }

  async startEngines() {
    for (const [colour, spec] of Object.entries(this.specs)) {
      const e = new GameEngine(spec.cmd, spec.files, spec.id, this.events, { dirPrefix: workDirPrefix() });
      Object.assign(e, { colour, spec });
      this.engines[colour] = e;
      e.start(spec.positionFile ? { 'plansza1.txt': positionFileText(this.board) } : {});
      e.send('xboard');
      e.send('protover 2');
    }
    const all = Object.values(this.engines);
    const gone = await waitFeatures(all, this.events, this.featureTimeoutMs, (e) => bridge.featuresComplete(e.spec, e));
    if (gone) return this.fault(gone.engine.colour, `exited at start-up (${exitText(gone)})`);
    if (this.closed) return this.finish('*', this.closed);
    for (const e of all) {
      const strength = e.spec.level ? bridge.strengthCommands(e.spec, e.options || []) : [];
      if (!strength) return this.fault(e.colour, `offers no level ${e.spec.level} (is its adapter built from this levels table?)`);
      for (const c of [...bridge.setupCommands(this.tc, e.spec, this.startFen), ...strength]) e.send(c);
    }
    this.started = true;
    this.turnStart = Date.now();
    this.clockOn = this.board.turn() !== this.human;
    for (const e of all) {
      const opens = e.colour === this.board.turn();
      const commands = opens ? bridge.openingCommands(this.clock[e.colour], this.clock[OTHER[e.colour]], e.spec)
        : bridge.waitingCommands(e.spec);
      for (const c of commands) e.send(c);
    }
    this.notify(this.state());
  }

  async loop() {
    while (!this.ending) {
      const mover = this.board.turn();
      const idle = mover === this.human ? this.abandonMs - (Date.now() - this.turnStart) : Infinity;
      // A flag that fell while events waited falls before they count.
      // Before a person's first move no clock runs: only the idle bound.
      const wait = Math.min(this.clockOn ? this.remaining(mover) : Infinity, idle);
      const ev = wait > 0 ? await this.events.next(wait) : null;
      if (!ev && this.clockOn && this.remaining(mover) <= 0) {
        this.flagFell(mover);
      } else if (!ev) {
        const ms = this.abandonMs;
        this.finish('*', `abandoned: no move by you in ${ms >= 60000 ? `${Math.round(ms / 60000)} minutes` : `${ms / 1000} s`}`);
      } else if (ev.type === 'user') {
        this.replyTo = ev.reply;
        this.onUser(ev.message);
        this.replyTo = null;
      } else if (ev.type === 'exit') {
        this.fault(ev.engine.colour, `crashed (${exitText(ev)})`);
      } else {
        this.onEngineLine(ev.engine, ev.text);
      }
    }
  }

  flagFell(colour) {
    const who = colour === this.human ? 'You' : this.specs[colour].name;
    this.clock[colour] = 0;
    this.finish(colour === 'w' ? '0-1' : '1-0', `${COLOUR_NAME[colour]}'s flag fell: ${who} ran out of time`);
  }

  refuse(text) {
    (this.replyTo || this.notify)({ type: 'error', message: text });
  }

  onUser(message) {
    switch (message.type) {
      case 'close': this.finish('*', this.closed); return;
      case 'resign': this.finish(this.human === 'w' ? '0-1' : '1-0', `${COLOUR_NAME[this.human]} resigns`); return;
      case 'takeback': this.takeBack(); return;
      case 'draw': this.drawOffer(); return;
      case 'abort': this.abort(); return;
      case 'move': this.userMove(message.move); return;
      default: this.refuse(`unknown message ${shown(message.type)}`);
    }
  }

  userMove(text) {
    const m = USER_MOVE.exec(typeof text === 'string' ? text : '');
    if (!m) return this.refuse(`not a move: ${shown(text)} (write it as e2e4 or e7e8q)`);
    if (this.board.turn() !== this.human) return this.refuse('it is not your move');
    const promoting = bridge.isPromotion(this.board, m[1], m[2]);
    if (promoting !== Boolean(m[3])) {
      return this.refuse(promoting ? `${text}: a promotion needs its piece letter (q, r, b or n)` : `${text}: not a promotion`);
    }
    let played;
    try {
      played = this.board.move({ from: m[1], to: m[2], promotion: m[3] });
    } catch (e) {
      return this.refuse(`illegal move: ${text}`);
    }
    this.afterMove(this.human, null);
    if (this.ending) return;
    this.tellMove(this.machine, played);
    this.thinking = null;
    this.notify(this.state());
  }

  // The move just played goes to the engine of colour with both clocks.
  tellMove(colour, played) {
    const e = this.engines[colour];
    for (const c of bridge.clockCommands(this.clock[colour], this.clock[OTHER[colour]])) e.send(c);
    e.send(e.moveCommand(played.from + played.to + (played.promotion || '')));
  }

  onEngineLine(engine, text) {
    const { colour, spec } = engine;
    const line = text.trim();
    if (line.startsWith('feature ')) { engine.takeFeatures(line); return; }
    const myTurn = this.board.turn() === colour;
    if (/^move\s/.test(line)) {
      if (!myTurn) return this.fault(colour, `moved out of turn: ${line}`);
      const m = bridge.readEngineMove(line, this.board, spec.loose);
      if (!m) return this.fault(colour, `sent an illegal or malformed move: ${line.slice(5)}`);
      const played = this.board.move(m);
      const comment = bridge.moveComment(this.thinking, Date.now() - this.turnStart);
      if (comment) this.board.setComment(comment);
      this.afterMove(colour, this.thinking);
      if (!this.ending && this.engines[OTHER[colour]]) this.tellMove(OTHER[colour], played);
      this.notify(this.state());
      return;
    }
    if (/^Illegal move/i.test(line) && engine.lastMove && line.includes(engine.lastMove)) {
      return this.fault(colour, `refused the legal move ${engine.lastMove}`);
    }
    if (/^resign\b/.test(line) && myTurn) {
      this.finish(colour === 'w' ? '0-1' : '1-0', `${COLOUR_NAME[colour]} resigns`);
      return;
    }
    // Every ending by the rules is found before the engine is asked to move,
    // so a result line of the engine on move is false.
    if (RESULT_LINE.test(line) && myTurn) return this.fault(colour, `claimed a result the board does not show: ${line}`);
    if (!myTurn) return;
    const th = bridge.readThinking(spec.kind, line, this.board);
    if (!th) return;
    this.thinking = th;
    const white = this.whiteScore(th, colour);
    this.shownThinking = { type: 'thinking', colour, ...th, scoreText: white && formatScore(white), elapsedMs: Date.now() - this.turnStart };
    this.thoughts = { ...this.thoughts, [colour]: this.shownThinking };
    this.notify(this.shownThinking);
  }

  // Clock and endings after a move by colour; thinking holds the engine's
  // last thinking line for an engine move.
  afterMove(colour, thinking) {
    const used = this.clockOn ? Date.now() - this.turnStart : 0;
    this.clockOn = true;
    this.clock[colour] -= used;
    this.movesMade[colour] += 1;
    this.clock[colour] += this.tc.incMs;
    if (this.tc.moves && this.movesMade[colour] % this.tc.moves === 0) this.clock[colour] += this.tc.baseMs;
    this.turnStart = Date.now();
    if (this.engines[colour]) {
      this.evals.push(evalPoint(this.board.history().length, this.whiteScore(thinking, colour)));
      this.thinking = null;
    }
    const end = ruleEnding(this.board);
    if (end) this.finish(end.result, end.reason);
  }

  // The score of a thinking line of colour's engine from White's side, or
  // null.
  whiteScore(thinking, colour) {
    if (!thinking || thinking.score === null) return null;
    const s = readScore(thinking.score, thinking.depth);
    return colour === 'w' ? s : turnScore(s);
  }

  // The person offers a draw: the engine takes it by its last score.
  drawOffer() {
    const last = this.evals.findLast((e) => e.score);
    const own = last && (this.machine === 'w' ? last.score : turnScore(last.score));
    const answer = drawAnswer(this.spec.name, this.board.moveNumber(), own);
    if (!answer.accepted) return this.notify({ type: 'info', message: answer.message });
    this.finish('1/2-1/2', answer.message);
  }

  // Before the second move a game may be called off, without a result.
  abort() {
    if (this.board.history().length >= 2) return this.refuse('too late to abort: both sides have moved');
    this.finish('*', 'the game was aborted');
  }

  // braskovel's "remove": the engine's last move and the person's before it.
  takeBack() {
    if (!this.takebackAllowed()) {
      return this.refuse(this.spec.takeback ? 'nothing to take back now' : this.spec.takebackReason);
    }
    this.engines[this.machine].send('remove');
    this.board.undo();
    this.board.undo();
    this.movesMade.w -= 1;
    this.movesMade.b -= 1;
    this.evals.pop();
    this.shownThinking = null;
    this.thoughts = { w: null, b: null };
    this.notify(this.state());
  }

  // Colour's engine broke the game: it loses, with the reason.
  fault(colour, what) {
    this.finish(colour === 'w' ? '0-1' : '1-0', `${this.specs[colour].name} ${what}`);
  }

  finish(result, reason) {
    if (this.ending) return;
    this.clock.w = this.remaining('w');
    this.clock.b = this.remaining('b');
    this.ending = { result, reason };
  }

  async stopEngines() {
    for (const e of Object.values(this.engines)) {
      if (!e.proc) continue;
      e.send(`result ${this.ending.result} {${this.ending.reason}}`);
      await e.stop(this.events);
      e.removeDir();
    }
  }

  pgn() {
    const names = { w: this.human === 'w' ? 'You' : this.specs.w.name, b: this.human === 'b' ? 'You' : this.specs.b.name };
    const b = this.board;
    b.setHeader('Event', 'Game in the browser');
    b.setHeader('Site', os.hostname());
    b.setHeader('Date', this.startedAt.toISOString().slice(0, 10).replace(/-/g, '.'));
    b.setHeader('White', names.w);
    b.setHeader('Black', names.b);
    b.setHeader('TimeControl', this.tc.moves ? `${this.tc.moves}/${this.tc.baseMs / 1000}`
      : `${this.tc.baseMs / 1000}+${this.tc.incMs / 1000}`);
    b.setHeader('Result', this.ending ? this.ending.result : '*');
    if (this.ending) b.setHeader('Termination', this.ending.reason);
    // A level below full strength and its seed, which replays its choices:
    // Level for a person's opponent, WhiteLevel and BlackLevel in a game
    // between engines.
    for (const c of ['w', 'b']) {
      if (!this.levelOf(c)) continue;
      const tag = this.human ? 'Level' : `${COLOUR_NAME[c]}Level`;
      b.setHeader(tag, String(this.levelOf(c)));
      b.setHeader(`${tag}Seed`, String(this.specs[c].seed));
    }
    return b.pgn();
  }
}

// An engine's answer to a draw offer at the move number given, by its last
// score from its own side (null before it has one): from move 31 on it
// accepts when that is at most 0.
function drawAnswer(name, moveNumber, score) {
  if (moveNumber <= 30) return { accepted: false, message: `${name} declines the draw: not before move 31` };
  if (!score) return { accepted: false, message: `${name} declines the draw: it has no score yet` };
  const losing = score.mate ? score.mate < 0 : score.centis <= 0;
  return losing ? { accepted: true, message: `${name} accepts the draw (its score ${formatScore(score)})` }
    : { accepted: false, message: `${name} declines the draw: its score is ${formatScore(score)}` };
}

// A point of the evaluation graph after the engine's move at ply: the
// score from White's side, in pawns held to +-10 (a mate at the edge) and
// as text; all null for a move without a score.
function evalPoint(ply, white) {
  return { ply, score: white, pawns: white && graphPawns(white, 10), text: white && formatScore(white) };
}

function exitText(ev) {
  return ev.signal ? `signal ${ev.signal}` : `exit code ${ev.code}`;
}

module.exports = { Game, drawAnswer, parseTimeControl, removeWorkDirs };
