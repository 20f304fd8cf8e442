// Opening readers: EPD (one position a line) and PGN (the moves of each
// game, cut at `plies`).  Each opening is {fen, startFen, moves, name, line}:
// the position the game starts from, and where it came from as moves (UCI
// coordinates) from startFen, which engines without "setboard" replay.
// A malformed file is an error naming the file and line.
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
// file's extension), plies}; throws OpeningError.
function readOpenings({ file, format, plies }) {
  const kind = format || (/\.epd$/i.test(file) ? 'epd' : /\.pgn$/i.test(file) ? 'pgn' : null);
  if (!kind) throw new OpeningError(`${file}: give format=epd or format=pgn`);
  let text;
  try {
    text = fs.readFileSync(file, 'latin1');
  } catch (e) {
    throw new OpeningError(`cannot read the openings file ${file}: ${e.code || e.message}`);
  }
  const list = kind === 'epd' ? readEpd(text, file) : readPgnOpenings(text, file, plies);
  if (!list.length) throw new OpeningError(`${file}: no openings in the file`);
  return list;
}

module.exports = { readOpenings, OpeningError, START_FEN };
