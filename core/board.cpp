/*
 * Defines the shared position and fills and checks it. clear_board lays BORDER over all 100 bytes,
 * then set_initial_position writes just the playing squares and WYJ, so the ring must already be
 * in place. Neither touches the piece lists or king indices, so position_is_ok can pass only once
 * those match PL.
 */
#include "core/board.h"

#include <cstring>

s8 PL[100];
const s8 TAB[64] = {
    81, 82, 83, 84, 85, 86, 87, 88,  //
    71, 72, 73, 74, 75, 76, 77, 78,  //
    61, 62, 63, 64, 65, 66, 67, 68,  //
    51, 52, 53, 54, 55, 56, 57, 58,  //
    41, 42, 43, 44, 45, 46, 47, 48,  //
    31, 32, 33, 34, 35, 36, 37, 38,  //
    21, 22, 23, 24, 25, 26, 27, 28,  //
    11, 12, 13, 14, 15, 16, 17, 18,  //
};
s8 BP[16][2];
s8 CP[16][2];
s8 ILB, ILC;
s8 KROLB, KROLC;
s8 WYJ[4];
s8 STANB, STANC;
s8 PLY;
int WART[22];

s8 piece_of_letter(char letter) {
  switch (letter) {
    case 'K': return W_KING;
    case 'P': return W_PAWN;
    case 'S': return W_KNIGHT;
    case 'G': return W_BISHOP;
    case 'W': return W_ROOK;
    case 'H': return W_QUEEN;
    case 'k': return B_KING;
    case 'p': return B_PAWN;
    case 's': return B_KNIGHT;
    case 'g': return B_BISHOP;
    case 'w': return B_ROOK;
    case 'h': return B_QUEEN;
    default: return EMPTY;
  }
}

void clear_board() { std::memset(PL, BORDER, sizeof PL); }

void set_initial_position() {
  static const char* const diagram =
      "wsghkgsw"
      "pppppppp"
      "........"
      "........"
      "........"
      "........"
      "PPPPPPPP"
      "WSGHKGSW";
  // TAB follows the diagram's order: k = 0 puts 'w' (20) on 81, k = 60 puts 'K' (8) on 15, and '.'
  // becomes EMPTY.
  for (int k = 0; k < 64; ++k) PL[TAB[k]] = piece_of_letter(diagram[k]);
  WYJ[0] = 3;
  WYJ[1] = 3;
  WYJ[2] = 0;
  WYJ[3] = 0;
}

bool position_is_ok() {
  for (int s = 0; s < 100; ++s) {
    bool border = rank_of(s) == 0 || rank_of(s) == 9 || file_of(s) == 0 || file_of(s) == 9;
    // Fails both ways: a ring square without BORDER or a playing square holding it.
    if (border != (PL[s] == BORDER)) return false;
  }
  if (ILB < 0 || ILB > 16 || ILC < 0 || ILC > 16) return false;
  for (int i = 0; i < ILB; ++i)
    if (BP[i][0] != 0 && (!is_white_piece(BP[i][0]) || PL[BP[i][1]] != BP[i][0])) return false;
  for (int i = 0; i < ILC; ++i)
    if (CP[i][0] != 0 && (!is_black_piece(CP[i][0]) || PL[CP[i][1]] != CP[i][0])) return false;
  // A king entry blanked to 0 passes the loops above but fails here.
  return BP[KROLB][0] == W_KING && CP[KROLC][0] == B_KING;
}
