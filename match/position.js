// Start positions for korvelan and braskovel, used by the runner and the
// web server: the engines read the position from "plansza1.txt" in their
// working directory, which holds 64 piece letters (rank 8 first; K P S G W
// H for White's king, pawn, knight, bishop, rook, queen, lower case for
// Black, '.' for an empty square) and four numbers: White's and Black's
// castling rights (1 king side, 2 queen side) and the two en-passant
// squares (10 x rank + file, 0 for none).  The file has no side to move:
// White always moves first.
'use strict';
const { Chess, validateFen } = require('chess.js');

const LETTERS = { k: 'K', p: 'P', n: 'S', b: 'G', r: 'W', q: 'H' };

function castlingBits(rights) {
  return (rights.k ? 1 : 0) | (rights.q ? 2 : 0);
}

// The square number of an algebraic square such as "e6".
function squareNumber(square) {
  return 10 * Number(square[1]) + (square.charCodeAt(0) - 96);
}

// Whether Black's king stands attacked, which no legal position with
// White to move allows (the engines would capture the king).
function blackInCheck(board) {
  const fields = board.fen().split(' ');
  return new Chess([fields[0], 'b', '-', '-', '0', '1'].join(' '), { skipValidation: true }).inCheck();
}

// The board of a FEN the engines' position file can hold, or the reason it
// cannot: { board } (a chess.js board) or { error }.
function checkFen(fen) {
  if (typeof fen !== 'string') return { error: 'not a valid FEN: not a text' };
  const text = fen.trim();
  const v = validateFen(text);
  if (!v.ok) return { error: `not a valid FEN: ${v.error}` };
  const board = new Chess(text);
  if (board.turn() !== 'w') return { error: 'the engines start only from positions with White to move' };
  let white = 0;
  let black = 0;
  for (const row of board.board()) {
    for (const sq of row) if (sq) { if (sq.color === 'w') white++; else black++; }
  }
  if (white > 16 || black > 16) return { error: 'the position file holds at most 16 pieces a side' };
  if (blackInCheck(board)) return { error: 'Black is in check with White to move' };
  if (board.isGameOver()) return { error: 'the game is already over in this position' };
  return { board };
}

// The text of "plansza1.txt" for a chess.js board with White to move.
function positionFileText(board) {
  const lines = board.board().map((row) => row.map((sq) => {
    if (!sq) return '.';
    const letter = LETTERS[sq.type];
    return sq.color === 'w' ? letter : letter.toLowerCase();
  }).join(''));
  // White is to move, so only Black's last move can have been a double step.
  const fields = board.fen().split(' ');
  const blackStep = fields[3] !== '-' ? squareNumber(fields[3]) : 0;
  const numbers = [castlingBits(board.getCastlingRights('w')), castlingBits(board.getCastlingRights('b')), 0, blackStep];
  return lines.join('\n') + '\n' + numbers.join(' ') + '\n';
}

module.exports = { checkFen, positionFileText };
