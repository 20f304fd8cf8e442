// Move lists of the root, which no bound of the generators may cut short:
// the result lines of the protocol are told from them.
#pragma once

#include "core/board.h"

// Most moves one piece can have: a queen in the middle of an empty board.
constexpr int PIECE_MOST_MOVES = 27;
// Most pseudo-legal moves one side can have in a position that the reader
// lets in: a king (8 steps) and 15 queens.  A rook brings castling but has
// 13 moves fewer than a queen.
constexpr int MOST_MOVES = 15 * PIECE_MOST_MOVES + 8;

// Every pseudo-legal move of the side whose list is own (count entries),
// captures first and then quiet moves, each in the generator's order, into
// out (MOST_MOVES entries).  generate(list, quiet, captures, &ncaptures) is
// the side's generator; it runs on one piece at a time, the other entries
// blanked, so the bounds of its lists never drop a move however crowded the
// board.  As in one call over the whole list, a move that takes the enemy
// king ends the walk with the captures found so far and no quiet move.
// Returns the number of moves.
template <class Generate>
int every_move(const s8 (*own)[2], int count, RUCH* out, Generate generate) {
  RUCH captures[MOST_MOVES], quiet[MOST_MOVES];
  int ncaptures = 0, nquiet = 0;
  for (int i = 0; i < count; ++i) {
    s8 one[16][2] = {};  // {0, 0} entries are no piece: the generators skip them
    one[i][0] = own[i][0];
    one[i][1] = own[i][1];
    RUCH q[PIECE_MOST_MOVES], c[PIECE_MOST_MOVES];
    int nc = 0;
    const int nq = generate(one, q, c, &nc);
    for (int k = 0; k < nc; ++k) captures[ncaptures++] = c[k];
    if (nq < 0) {
      nquiet = 0;
      break;
    }
    for (int k = 0; k < nq; ++k) quiet[nquiet++] = q[k];
  }
  for (int k = 0; k < ncaptures; ++k) out[k] = captures[k];
  for (int k = 0; k < nquiet; ++k) out[ncaptures + k] = quiet[k];
  return ncaptures + nquiet;
}
