#!/usr/bin/env node
// The user's side of a front-end test: replays the game so far with
// chess.js (every move must be legal) and prints the user's next move as
// "from to", chosen to lose quickly (the king walks out, no promotions),
// or "over REASON" when the game has ended.
//
//   front_end_player.js MOVE...   (coordinate moves, e2e4 e7e6 ...)
'use strict';
const { Chess } = require('chess.js');

const board = new Chess();
for (const text of process.argv.slice(2)) {
  try {
    board.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] || 'q' });
  } catch (e) {
    console.log(`illegal ${text}`);
    process.exit(1);
  }
}
if (board.isGameOver()) {
  const reason = board.isCheckmate() ? 'checkmate' : board.isStalemate() ? 'stalemate' : 'draw';
  console.log(`over ${reason}`);
  process.exit(0);
}
const moves = board.moves({ verbose: true }).filter((m) => !m.promotion);
const forward = board.turn() === 'w' ? 1 : -1;
const rank = (square) => Number(square[1]);
// A king step towards the enemy first, then any quiet move, then anything.
const king = moves.filter((m) => m.piece === 'k' && (rank(m.to) - rank(m.from)) * forward > 0);
const quiet = moves.filter((m) => !m.captured && m.piece !== 'k');
const pick = king[0] || quiet[0] || moves[0] || board.moves({ verbose: true })[0];
console.log(`${pick.from} ${pick.to}`);
