// Game endings by the rules of chess, judged on a chess.js board; shared by
// the referee and the web server.
'use strict';

// How the game on the board has ended by the rules, or null.
function ruleEnding(board) {
  if (board.isCheckmate()) {
    return board.turn() === 'w' ? { result: '0-1', reason: 'Black mates' } : { result: '1-0', reason: 'White mates' };
  }
  if (board.isStalemate()) return { result: '1/2-1/2', reason: 'Stalemate' };
  if (board.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'Insufficient material' };
  if (board.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'Threefold repetition' };
  if (board.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: '50-move rule' };
  return null;
}

module.exports = { ruleEnding };
