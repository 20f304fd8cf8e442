// Positions for engine B's generator and estimate tests: set up from a
// FEN text, mirrored with colours swapped, or drawn at random.
#pragma once

#include <cstring>
#include <random>
#include <string>

#include "core/board.h"
#include "core/geometry.h"
#include "tests/position_fixture.h"

namespace genb_fixture {

using position_fixture::build_lists;

inline s8 code_of_fen_letter(char c) {
  switch (c) {
    case 'K': return W_KING;
    case 'P': return W_PAWN;
    case 'N': return W_KNIGHT;
    case 'B': return W_BISHOP;
    case 'R': return W_ROOK;
    case 'Q': return W_QUEEN;
    case 'k': return B_KING;
    case 'p': return B_PAWN;
    case 'n': return B_KNIGHT;
    case 'b': return B_BISHOP;
    case 'r': return B_ROOK;
    case 'q': return B_QUEEN;
    default: return EMPTY;
  }
}

// Sets PL, WYJ and the lists from a FEN text (placement, side, castling,
// en passant; later fields ignored).  Returns true when White is to move.
inline bool set_fen(const std::string& fen) {
  std::memset(PL, BORDER, sizeof PL);
  for (int r = 1; r <= 8; ++r)
    for (int f = 1; f <= 8; ++f) PL[10 * r + f] = EMPTY;
  std::size_t i = 0;
  int rank = 8, file = 1;
  for (; i < fen.size() && fen[i] != ' '; ++i) {
    char c = fen[i];
    if (c == '/') {
      --rank;
      file = 1;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      PL[10 * rank + file] = code_of_fen_letter(c);
      ++file;
    }
  }
  bool white = true;
  WYJ[0] = WYJ[1] = WYJ[2] = WYJ[3] = 0;
  if (++i < fen.size()) white = fen[i] != 'b';
  i += 2;
  for (; i < fen.size() && fen[i] != ' '; ++i) {
    switch (fen[i]) {
      case 'K': WYJ[0] |= 1; break;
      case 'Q': WYJ[0] |= 2; break;
      case 'k': WYJ[1] |= 1; break;
      case 'q': WYJ[1] |= 2; break;
      default: break;
    }
  }
  if (++i + 1 < fen.size() && fen[i] != '-') {
    s8 sq = square_of_text(fen[i], fen[i + 1]);
    WYJ[rank_of(sq) == 3 ? 2 : 3] = sq;
  }
  build_lists();
  return white;
}

// The square seen from the other side: rank r becomes rank 9 - r.
inline s8 mirror(int s) { return static_cast<s8>(10 * (9 - rank_of(s)) + file_of(s)); }

// Mirrors PL rank for rank with the colours swapped, swaps the castling
// and en-passant bytes, and rebuilds the lists.
inline void flip_position() {
  s8 board[100];
  std::memcpy(board, PL, sizeof board);
  for (int s = 11; s <= 88; ++s) {
    if (board[s] == BORDER) continue;
    s8 v = board[s];
    if (is_white_piece(v)) v = static_cast<s8>(v + 8);
    else if (is_black_piece(v)) v = static_cast<s8>(v - 8);
    PL[mirror(s)] = v;
  }
  s8 w0 = WYJ[0], w2 = WYJ[2], w3 = WYJ[3];
  WYJ[0] = WYJ[1];
  WYJ[1] = w0;
  WYJ[2] = w3 ? mirror(w3) : 0;
  WYJ[3] = w2 ? mirror(w2) : 0;
  build_lists();
}

// A random position: both kings and up to `pieces` other pieces of either
// colour on random free squares, pawns never on ranks 1 and 8.  Kings may
// stand in check or next to each other: the routines under test must
// answer for any board.
inline void random_position(std::mt19937& rng, int pieces) {
  std::memset(PL, BORDER, sizeof PL);
  for (int r = 1; r <= 8; ++r)
    for (int f = 1; f <= 8; ++f) PL[10 * r + f] = EMPTY;
  auto free_square = [&](bool pawn) {
    for (;;) {
      int s = 10 * (1 + rng() % 8) + 1 + rng() % 8;
      if (PL[s] != EMPTY) continue;
      if (pawn && (rank_of(s) == 1 || rank_of(s) == 8)) continue;
      return s;
    }
  };
  PL[free_square(false)] = W_KING;
  PL[free_square(false)] = B_KING;
  static const s8 kinds[] = {W_PAWN, W_PAWN, W_PAWN, W_KNIGHT, W_BISHOP, W_ROOK, W_QUEEN};
  int white = 1, black = 1;
  for (int k = 0; k < pieces; ++k) {
    s8 code = kinds[rng() % 7];
    bool is_black = rng() % 2;
    if ((is_black ? black : white) == 16) continue;
    if (is_black) code = static_cast<s8>(code + 8);
    PL[free_square(code == W_PAWN || code == B_PAWN)] = code;
    ++(is_black ? black : white);
  }
  WYJ[0] = WYJ[1] = WYJ[2] = WYJ[3] = 0;
  build_lists();
}

}  // namespace genb_fixture
