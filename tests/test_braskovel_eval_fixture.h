// Positions for engine B's evaluation and path-text tests: set up from a
// diagram, with lists built in the rebuild's order and piece values set by
// hand, and flipped top to bottom with the colours swapped.
#pragma once

#include <cstring>
#include <string>

#include "core/board.h"
#include "core/geometry.h"
#include "tests/position_fixture.h"

namespace evalb_fixture {

using position_fixture::build_lists;

// Puts a diagram on the board: 64 letters of the position file (K P S G W
// H, lower case for Black, anything else empty), rank 8 first; blanks and
// line ends are skipped.  WYJ is cleared and the lists are built.
inline void set_position(const std::string& diagram) {
  build_geometry();
  clear_board();
  int k = 0;
  for (char ch : diagram) {
    if (ch == ' ' || ch == '\n') continue;
    if (k < 64) PL[TAB[k]] = piece_of_letter(ch);
    ++k;
  }
  std::memset(WYJ, 0, sizeof WYJ);
  build_lists();
}

using position_fixture::START;

// Piece values as the rebuild sets them (full material by default).
inline void set_values(int pawn = 80, int knight = 340, int bishop = 350, int rook = 500,
                       int queen = 950) {
  std::memset(WART, 0, sizeof WART);
  WART[W_KING] = 10000;
  WART[W_PAWN] = pawn;
  WART[W_KNIGHT] = knight;
  WART[W_BISHOP] = bishop;
  WART[W_ROOK] = rook;
  WART[W_QUEEN] = queen;
  WART[B_KING] = -10000;
  WART[B_PAWN] = -pawn;
  WART[B_KNIGHT] = -knight;
  WART[B_BISHOP] = -bishop;
  WART[B_ROOK] = -rook;
  WART[B_QUEEN] = -queen;
}

// The same piece of the other colour.
inline s8 swap_colour(s8 code) {
  if (is_white_piece(code)) return static_cast<s8>(code + 8);
  if (is_black_piece(code)) return static_cast<s8>(code - 8);
  return code;
}

// Turns the board upside down (rank r to 9 - r) with the colours swapped
// and rebuilds the lists.
inline void flip_position() {
  s8 old[100];
  std::memcpy(old, PL, sizeof old);
  for (int r = 0; r < 10; ++r)
    for (int f = 0; f < 10; ++f) PL[10 * (9 - r) + f] = swap_colour(old[10 * r + f]);
  build_lists();
}

}  // namespace evalb_fixture
