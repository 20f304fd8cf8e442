// The protocol bridge between a game on the server and one xboard engine:
// which engines there are and how to start them, the commands xboard sends
// them, and the reading of their move and thinking lines.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');
const { levelCommand } = require('@korvelan/match/engine');
const { readScore, formatScore } = require('@korvelan/match/score');

const ROOT = path.resolve(__dirname, '..');
const INITIAL_FEN = new Chess().fen();

// Debian's xboard engines that play through a pipe, with their command lines.
const DEBIAN_ENGINES = [
  { id: 'fairymax', cmd: 'fairymax', program: 'fairymax' },
  { id: 'phalanx', cmd: 'phalanx -l-', program: 'phalanx' },
];

function findProgram(name, dirs) {
  return dirs.some((d) => {
    try { fs.accessSync(path.join(d, name), fs.constants.X_OK); return true; } catch (e) { return false; }
  });
}

// The engines a person can play: ours from the build directory (BUILD_DIR,
// default build), started with the data files in their working directory,
// and the Debian engines found on the PATH or in /usr/games.  Ours have
// strength levels (levels.json) when their adapter's xboard form is built.
function engineCatalogue({
  buildDir = process.env.BUILD_DIR || path.join(ROOT, 'build'), dataDir = path.join(ROOT, 'data'),
} = {}) {
  const files = ['plansza1.txt', 'k2.txt'].map((f) => path.join(dataDir, f)).filter((f) => fs.existsSync(f));
  // The engines start in working directories of their own.
  buildDir = path.resolve(buildDir);
  const table = readLevels(path.join(dataDir, 'levels.json'));
  const ours = (id, takeback) => {
    const levelCmd = path.join(buildDir, `${id}-xb`);
    const levelled = table && table.engines[id] && findProgram(`${id}-xb`, [buildDir]);
    return {
      id, name: id, kind: id, cmd: path.join(buildDir, id), files, positionFile: true,
      takeback, takebackReason: takeback ? '' : `${id} has no take-back command`,
      ...(levelled ? { levels: table.engines[id], scale: table.scale, levelCmd } : {}),
    };
  };
  const list = [ours('korvelan', false), ours('braskovel', true)];
  const dirs = [...(process.env.PATH || '').split(':').filter(Boolean), '/usr/games'];
  for (const d of DEBIAN_ENGINES) {
    if (!findProgram(d.program, dirs)) continue;
    list.push({
      id: d.id, name: d.id, kind: 'xboard', cmd: d.cmd, files: [], positionFile: false, loose: true,
      takeback: true, takebackReason: '',
    });
  }
  return list;
}

// The levels table (data/levels.json) as { scale, engines: { id: [{ level,
// rating, low, high, games, control }] } }, levels from 1 up, the last one
// full strength; null when the file is missing or holds no such levels.
function readLevels(file) {
  let t = null;
  try { t = JSON.parse(fs.readFileSync(file, 'utf8')); } catch (e) { return null; }
  if (!t || typeof t.scale !== 'string' || !Array.isArray(t.levels) || t.levels.length < 2) return null;
  const engines = {};
  for (const id of ['korvelan', 'braskovel']) {
    const rows = t.levels.map((row, i) => {
      const r = row && row[id];
      if (!r || row.level !== i + 1 || !Number.isInteger(r.rating)) return null;
      return { level: row.level, rating: r.rating, low: r.low, high: r.high, games: r.games || 0, control: r.control || t.control };
    });
    if (rows.every(Boolean)) engines[id] = rows;
  }
  return Object.keys(engines).length ? { scale: t.scale, engines } : null;
}

// The catalogue entry of an engine at a level below full strength, or
// { error } for a level it does not have.  level: a whole number from 1 to
// the engine's top level (full strength), or null for full strength.  A
// level is played by the engine's xboard adapter, which holds the level's
// logic; the adapter's own set-up and take-back serve the game.
function atLevel(spec, level) {
  if (level === null || level === undefined) return { spec };
  if (!spec.levels) return { error: `${spec.name} has no strength levels` };
  const top = spec.levels.length;
  if (!Number.isInteger(level) || level < 1 || level > top) {
    return { error: `level must be a whole number from 1 to ${top} (${top} is full strength)` };
  }
  if (level === top) return { spec };
  const { rating } = spec.levels[level - 1];
  return {
    spec: {
      ...spec, name: `${spec.id} (level ${level}, ${rating})`, kind: 'xboard', cmd: spec.levelCmd, loose: false,
      takeback: true, takebackReason: '', level, rating, seed: crypto.randomInt(1, 2 ** 31 - 1),
    },
  };
}

// The adapter's commands that set the level and its seed: the level's name
// as the adapter's Strength option (a combo) offers it, from its option
// features; null when it offers no such level.
function strengthCommands(spec, optionFeatures) {
  const combo = optionFeatures.find((o) => /^Strength\s+-combo\s/.test(o));
  const choices = combo ? combo.replace(/^Strength\s+-combo\s+/, '').split(' /// ').map((c) => c.replace(/^\*/, '')) : [];
  const name = choices.find((c) => c.startsWith(`Level ${spec.level} `));
  return name ? [`option Strength=${name}`, `option Seed=${spec.seed}`] : null;
}

// Our engines announce exactly two features and no done=1: the wait for
// features ends as soon as both have come.
function featuresComplete(spec, engine) {
  return spec.kind !== 'xboard' && 'usermove' in engine.features && 'reuse' in engine.features;
}

// What xboard sends after the features to start a game against a person.
// An adapter at a level then waits in force mode, set to the start
// position when that is not the initial one.
function setupCommands(tc, spec, fen) {
  const setup = ['new', 'random', levelCommand(tc), 'post', 'hard'];
  if (!spec.level) return setup;
  return [...setup, 'force', ...(fen === INITIAL_FEN ? [] : [`setboard ${fen}`])];
}

const centis = (ms) => Math.max(0, Math.round(ms / 10));

// The engine opens the game: it is told its colour and to move.  An
// adapter at a level gets protocol 2's form, the clocks and go, since its
// colour commands would turn a set-up position's side to move.
function openingCommands(ownMs, otherMs, spec) {
  if (spec.level) return [...clockCommands(ownMs, otherMs), 'go'];
  return ['black', `time ${centis(ownMs)}`, `otim ${centis(otherMs)}`, 'white', 'go'];
}

// An adapter at a level that does not open the game leaves force mode to
// play the side not on move; other engines need nothing.
function waitingCommands(spec) {
  return spec.level ? ['playother'] : [];
}

// The clocks before the person's move goes to the engine.
function clockCommands(ownMs, otherMs) {
  return [`time ${centis(ownMs)}`, `otim ${centis(otherMs)}`];
}

// Whether the move from..to on the board is a pawn's to the last rank.
function isPromotion(board, from, to) {
  const piece = board.get(from);
  return Boolean(piece) && piece.type === 'p' && (to[1] === '8' || to[1] === '1');
}

// The move in an engine's "move" line as {from, to, promotion}, or null when
// it is malformed or illegal on the board.  Coordinates with or without a
// promotion letter (e7e8 is a queen); loose engines may also write SAN.
function readEngineMove(text, board, loose) {
  const mv = text.replace(/^move\s+/, '').trim();
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/.exec(mv);
  const probe = new Chess(board.fen());
  try {
    if (m) {
      const promoting = isPromotion(probe, m[1], m[2]);
      const played = probe.move({ from: m[1], to: m[2], promotion: promoting ? (m[3] || 'q') : undefined });
      if (m[3] && !promoting) return null;
      return { from: played.from, to: played.to, promotion: played.promotion };
    }
    if (!loose) return null;
    const played = probe.move(mv);
    return { from: played.from, to: played.to, promotion: played.promotion };
  } catch (e) {
    return null;
  }
}

const KORVELAN_LINE = /^\s*(\d+)\s+(-?\d+)\s+1\s+1\s*\((\d+)\/(\d+)\)\s*(!?)KORVELAN/;
const THINKING_LINE = /^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s*(.*)$/;
// braskovel's path: an optional piece letter, the from-square, ':' for a
// capture, the to-square, 'H'/'h' for a promotion, then '+' or a blank.
const PATH_MOVE = /[KSGWH]?([a-h][1-8]):?([a-h][1-8])/gi;

// The SAN of a principal variation from the board on, as far as its moves
// are legal.  braskovel writes its own path text; other engines SAN or
// coordinates.
function pvToSan(kind, text, board) {
  const probe = new Chess(board.fen());
  const sans = [];
  const tryMove = (m) => {
    try { sans.push(probe.move(m).san); return true; } catch (e) { return false; }
  };
  if (kind === 'braskovel') {
    for (const m of text.matchAll(PATH_MOVE)) {
      if (!tryMove({ from: m[1], to: m[2], promotion: isPromotion(probe, m[1], m[2]) ? 'q' : undefined })) break;
    }
    return sans;
  }
  for (const token of text.split(/\s+/)) {
    if (!token || /^\d+\.+$/.test(token) || token === '...') continue;
    if (!tryMove(token.replace(/^\d+\.+/, ''))) break;
  }
  return sans;
}

// A thinking line read for the page, scores from the engine's side as the
// engine prints them, or null when the line is none.  korvelan prints its
// progress through the root moves (k of n) with the best score so far, which
// at the first root move is still its window bound and so no score.
function readThinking(kind, text, board) {
  if (kind === 'korvelan') {
    const k = KORVELAN_LINE.exec(text);
    if (!k) return null;
    const index = Number(k[3]);
    return { depth: Number(k[1]), score: index > 1 ? Number(k[2]) : null, index, count: Number(k[4]) };
  }
  const t = THINKING_LINE.exec(text);
  if (!t) return null;
  // A depth of 0 is no search: a book move, as phalanx prints one, with a
  // score of 0 that means nothing.
  const depth = Number(t[1]);
  return {
    depth, score: depth > 0 ? Number(t[2]) : null, centis: Number(t[3]), nodes: Number(t[4]),
    pv: pvToSan(kind, kind === 'braskovel' ? t[5].replace(/^\d+\s?/, '') : t[5], board),
  };
}

// A move's comment as xboard writes it in the PGN: the engine's score in
// pawns (a mate as #N) and its depth, then the seconds it took ("+0.25/9
// 1.2"); null for a move without a score, such as a book move.
function moveComment(thinking, usedMs) {
  if (!thinking || thinking.score === null) return null;
  return `${formatScore(readScore(thinking.score, thinking.depth))}/${thinking.depth} ${(usedMs / 1000).toFixed(1)}`;
}

module.exports = {
  engineCatalogue, readLevels, atLevel, strengthCommands, featuresComplete, isPromotion,
  setupCommands, openingCommands, waitingCommands, clockCommands, readEngineMove, readThinking, moveComment,
};
