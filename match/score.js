// One reading of engine scores for the web page, the PGN comments and the
// report, so that all of them show a mate alike.
//
// A score is { centis, mate, moves }: centis in hundredths of a pawn as the
// engine printed it (null when only a mate is known), mate 1 when the side
// whose view it is mates, -1 when it is mated, 0 for no mate, and moves the
// full moves to the mate (null when unknown).
'use strict';

// Our engines print a mate or a king capture as 10000 plus the plies the
// search still had to go where it found it, with the winner's sign; engine
// B stops deepening at 9000, which is where mates begin.
const MATE_BASE = 10000;
const MATE_FLOOR = 9000;
// xboard's convention: 100000 + N for a mate in N moves.
const XBOARD_MATE = 100000;

// The plies to the mate from the depth of the search and the plies it still
// had to go: the mated side's node lies depth - togo + 1 plies down, or one
// further where the mate shows as the king capture after any of its moves.
// The winner's moves round up, the loser's down, which takes up that ply.
function movesToMate(depth, togo, winning) {
  if (depth == null) return null;
  const plies = Math.max(1, depth - togo + 1);
  return Math.max(1, winning ? Math.ceil(plies / 2) : Math.floor(plies / 2));
}

// A score as an xboard engine prints it (centipawns, the engine's view) at
// the search depth given (null when unknown).
function readScore(centis, depth = null) {
  const size = Math.abs(centis);
  const sign = Math.sign(centis);
  if (size >= XBOARD_MATE) return { centis, mate: sign, moves: Math.max(1, size - XBOARD_MATE) };
  if (size >= MATE_FLOOR) return { centis, mate: sign, moves: movesToMate(depth, size - MATE_BASE, sign > 0) };
  return { centis, mate: 0, moves: null };
}

// A UCI score: "cp N" or "mate N" (N moves, negative when mated).
function uciScore(kind, n) {
  return kind === 'mate' ? { centis: null, mate: n < 0 ? -1 : 1, moves: Math.abs(n) || null } : readScore(n);
}

// A mate written in moves, as in a PGN comment's "#-3": N > 0 mates.
function mateIn(n) {
  return { centis: null, mate: Math.sign(n), moves: Math.abs(n) || null };
}

// The same score from the other side.
function turnScore(s) {
  return { centis: s.centis === null ? null : -s.centis, mate: 0 - s.mate, moves: s.moves };
}

// "#3" or "-#3" for a mate ("#" alone when its distance is unknown),
// "+0.25", "-1.50" or "0.00" otherwise.
function formatScore(s) {
  if (s.mate) return `${s.mate < 0 ? '-' : ''}#${s.moves ?? ''}`;
  const pawns = (s.centis / 100).toFixed(2);
  return s.centis > 0 ? `+${pawns}` : s.centis < 0 ? pawns : '0.00';
}

// Pawns for a graph: the score held to +-limit, a mate at the edge.
function graphPawns(s, limit) {
  if (s.mate) return s.mate * limit;
  return Math.max(-limit, Math.min(limit, s.centis / 100));
}

module.exports = { readScore, uciScore, mateIn, turnScore, formatScore, graphPawns };
