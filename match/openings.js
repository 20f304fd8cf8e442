// Opening readers: EPD (one position a line) and PGN (the moves of each
// game, cut at `plies`).  Each opening is {fen, startFen, moves, name, line}:
// the position the game starts from, and where it came from as moves (UCI
// coordinates) from startFen, which engines without "setboard" replay.
// A malformed file is an error naming the file and line, and so is a
// position no game can be played from (illegal, or the game already over),
// unless skipBad lists those in list.bad and leaves them out.
'use strict';
const fs = require('fs');
const { Chess, validateFen } = require('chess.js');
const { readPgn } = require('./pgn');

const START_FEN = new Chess().fen();

class OpeningError extends Error {}

// The FEN of one EPD line: four position fields, then either the two move
// counters of a FEN or operations such as `hmvc 3; fmvn 12; id "x";`.
function epdFen(fields, ops) {
  if (/^\d+$/.test(fields[4] || '') && /^\d+$/.test(fields[5] || '')) return fields.slice(0, 6).join(' ');
  const op = (name) => {
    const m = new RegExp(`(?:^|;)\\s*${name}\\s+(\\d+)\\s*(?:;|$)`).exec(ops);
    return m ? m[1] : null;
  };
  return [...fields.slice(0, 4), op('hmvc') || '0', op('fmvn') || '1'].join(' ');
}

// The moves of a c0 comment ("e2e4 e7e5 ...", as the shipped suite has
// them) when they lead from the start to the line's position, else null:
// engines without "setboard" are given the opening as these moves.
function movesFromStart(fen, c0) {
  if (!c0) return null;
  const board = new Chess();
  const moves = c0[1].trim().split(/\s+/).filter(Boolean);
  try {
    for (const m of moves) board.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  } catch (e) {
    return null;
  }
  const position = (f) => f.split(' ').slice(0, 4).join(' ');
  return position(board.fen()) === position(fen) ? moves : null;
}

// Pieces a side can have: one king, at most eight pawns, and promoted
// pieces only in place of missing pawns.
const SET = { q: 1, r: 2, b: 2, n: 2 };

function pieceCountProblem(board) {
  for (const colour of ['w', 'b']) {
    const n = { k: 0, q: 0, r: 0, b: 0, n: 0, p: 0 };
    for (const row of board.board()) for (const sq of row) if (sq && sq.color === colour) n[sq.type]++;
    const promoted = Object.keys(SET).reduce((a, t) => a + Math.max(0, n[t] - SET[t]), 0);
    const side = colour === 'w' ? 'White' : 'Black';
    if (n.p > 8) return `${side} has ${n.p} pawns`;
    if (promoted > 8 - n.p) return `${side} has more pieces than promotions of its ${8 - n.p} missing pawns allow`;
  }
  return null;
}

// Castling rights need the king and that rook on their squares.
const CASTLING = { w: { k: ['e1', 'h1'], q: ['e1', 'a1'] }, b: { k: ['e8', 'h8'], q: ['e8', 'a8'] } };

function castlingProblem(board) {
  for (const colour of ['w', 'b']) {
    const rights = board.getCastlingRights(colour);
    for (const wing of ['k', 'q']) {
      const [king, rook] = CASTLING[colour][wing];
      const on = (sq, type) => { const p = board.get(sq); return p && p.color === colour && p.type === type; };
      if (rights[wing === 'k' ? 'k' : 'q'] && !(on(king, 'k') && on(rook, 'r'))) {
        return `castling right ${colour === 'w' ? wing.toUpperCase() : wing} without the king and rook on ${king} and ${rook}`;
      }
    }
  }
  return null;
}

// Why no game can be played from a FEN, or null: an invalid FEN, an
// illegal position (the side not on move in check, kings side by side, a
// wrong piece count, castling rights without their pieces) or a game
// already over (mate, stalemate, insufficient material, the fifty-move
// rule).
function positionProblem(fen) {
  const v = validateFen(fen);
  if (!v.ok) return `not a valid position (${v.error})`;
  const board = new Chess(fen);
  const kings = ['w', 'b'].map((c) => board.findPiece({ type: 'k', color: c })[0]);
  const [fw, rw] = [kings[0].charCodeAt(0), Number(kings[0][1])];
  const [fb, rb] = [kings[1].charCodeAt(0), Number(kings[1][1])];
  if (Math.abs(fw - fb) <= 1 && Math.abs(rw - rb) <= 1) return `illegal: the kings stand side by side on ${kings[0]} and ${kings[1]}`;
  const fields = fen.split(' ');
  const waiting = fields[1] === 'w' ? 'b' : 'w';
  const flipped = new Chess([fields[0], waiting, '-', '-', '0', '1'].join(' '), { skipValidation: true });
  if (flipped.inCheck()) return `illegal: ${waiting === 'w' ? 'White' : 'Black'} is in check with the other side to move`;
  const count = pieceCountProblem(board);
  if (count) return `illegal: ${count}`;
  const castling = castlingProblem(board);
  if (castling) return `illegal: ${castling}`;
  if (board.isCheckmate()) return 'the game is over: mate';
  if (board.isStalemate()) return 'the game is over: stalemate';
  if (board.isInsufficientMaterial()) return 'the game is over: insufficient material';
  if (board.isDrawByFiftyMoves()) return 'the game is over: the fifty-move rule';
  return null;
}

function readEpd(text, file) {
  const out = [];
  text.split(/\r?\n/).forEach((raw, i) => {
    const line = raw.trim();
    if (!line || line.startsWith('#')) return;
    const fields = line.split(/\s+/);
    if (fields.length < 4) throw new OpeningError(`${file}:${i + 1}: not an EPD line: ${line.slice(0, 60)}`);
    const ops = line.split(/\s+/).slice(4).join(' ');
    const fen = epdFen(fields, ops);
    const v = validateFen(fen);
    if (!v.ok) throw new OpeningError(`${file}:${i + 1}: not a valid position (${v.error}): ${line.slice(0, 60)}`);
    const id = /\bid\s+"([^"]*)"/.exec(ops);
    const moves = movesFromStart(fen, /\bc0\s+"([^"]*)"/.exec(ops));
    out.push({ fen, startFen: moves ? START_FEN : fen, moves: moves || [], name: id ? id[1] : '', line: i + 1 });
  });
  return out;
}

function readPgnOpenings(text, file, plies) {
  return readPgn(text).map((game) => {
    const where = `${file}:${game.line}`;
    const bad = game.problems.find((p) => !/^no result/.test(p));
    if (bad) throw new OpeningError(`${where}: ${bad}`);
    const startFen = game.tags.FEN || START_FEN;
    const v = validateFen(startFen);
    if (!v.ok) throw new OpeningError(`${where}: bad FEN tag (${v.error})`);
    const board = new Chess(startFen);
    const moves = [];
    for (const { san } of game.moves.slice(0, plies === undefined ? undefined : plies)) {
      let m;
      try {
        m = board.move(san, { strict: false });
      } catch (e) {
        throw new OpeningError(`${where}: illegal move ${san} after ${moves.length} plies`);
      }
      moves.push(m.from + m.to + (m.promotion || ''));
    }
    const name = [game.tags.Opening, game.tags.Variation].filter(Boolean).join(': ') || game.tags.ECO || '';
    return { fen: board.fen(), startFen, moves, name, line: game.line };
  });
}

// Reads the openings of {file, format ('epd' or 'pgn', by default from the
// file's extension), plies, skipBad}; throws OpeningError.
function readOpenings({ file, format, plies, skipBad = false }) {
  const kind = format || (/\.epd$/i.test(file) ? 'epd' : /\.pgn$/i.test(file) ? 'pgn' : null);
  if (!kind) throw new OpeningError(`${file}: give format=epd or format=pgn`);
  let text;
  try {
    text = fs.readFileSync(file, 'latin1');
  } catch (e) {
    throw new OpeningError(`cannot read the openings file ${file}: ${e.code || e.message}`);
  }
  const all = kind === 'epd' ? readEpd(text, file) : readPgnOpenings(text, file, plies);
  const list = [];
  list.bad = [];
  for (const o of all) {
    const problem = positionProblem(o.fen);
    if (problem && !skipBad) throw new OpeningError(`${file}:${o.line}: ${problem} (--skip-bad-openings leaves such openings out)`);
    if (problem) list.bad.push({ line: o.line, reason: problem });
    else list.push(o);
  }
  if (!list.length) throw new OpeningError(`${file}: no ${all.length ? 'playable ' : ''}openings in the file`);
  return list;
}

module.exports = { readOpenings, positionProblem, OpeningError, START_FEN };
