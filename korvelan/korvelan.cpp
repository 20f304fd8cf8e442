#include "korvelan/korvelan.h"

#include <cstring>

#include "korvelan/gen7.h"

namespace korvelan {

int R = 0;
s8 PLZAP[HISTORY_MOVES][2][100];
long TB = 0, TC = 0;
s8 OSTRUCHB[2], OSTRUCHC[2];

namespace {

// True for the indices of the border ring around the playing squares.
constexpr bool is_border(int s) { return s / 10 == 0 || s / 10 == 9 || s % 10 == 0 || s % 10 == 9; }

// Sets WART for the material balance m (in pawns, positive when White is
// ahead): the side ahead values its own pieces lower.
void set_piece_values(int m) {
  WART[W_KING] = 10000;
  WART[W_PAWN] = 100 - m;
  WART[W_KNIGHT] = 300 - 2 * m;
  WART[W_BISHOP] = 310 - 2 * m;
  WART[W_ROOK] = 500 - 3 * m;
  WART[W_QUEEN] = 900 - 5 * m;
  WART[B_KING] = -10000;
  WART[B_PAWN] = -100 - m;
  WART[B_KNIGHT] = -300 - 2 * m;
  WART[B_BISHOP] = -310 - 2 * m;
  WART[B_ROOK] = -500 - 3 * m;
  WART[B_QUEEN] = -900 - 5 * m;
}

// Lowers the castling rights byte of one side: no king on its square
// clears it, no rook on a corner removes that corner's value.
void lower_rights(s8& rights, int king_square, s8 king, int rook_a, int rook_h, s8 rook) {
  if (PL[king_square] != king) rights = 0;
  if (PL[rook_a] != rook) rights = static_cast<s8>(rights & ~2);
  if (PL[rook_h] != rook) rights = static_cast<s8>(rights & ~1);
}

}  // namespace

void skroctablice() {
  std::memset(BP, LIST_FILLER, sizeof BP);
  std::memset(CP, LIST_FILLER, sizeof CP);
  for (int s = 0; s < 100; ++s)
    if (is_border(s)) PL[s] = BORDER;
  set_piece_values(OCENAMAT(PL) / 100);
  // Lists are bounded at 16 entries; a loaded position never holds more.
  int white = 0;
  for (int k = 0; k < 64 && white < 16; ++k) {
    const s8 s = TAB[k];
    if (!is_white_piece(PL[s])) continue;
    if (PL[s] == W_KING) KROLB = static_cast<s8>(white);
    BP[white][0] = PL[s];
    BP[white][1] = s;
    ++white;
  }
  int black = 0;
  for (int k = 63; k >= 0 && black < 16; --k) {
    const s8 s = TAB[k];
    if (!is_black_piece(PL[s])) continue;
    if (PL[s] == B_KING) KROLC = static_cast<s8>(black);
    CP[black][0] = PL[s];
    CP[black][1] = s;
    ++black;
  }
  ILB = static_cast<s8>(white);
  ILC = static_cast<s8>(black);
  lower_rights(WYJ[1], 85, B_KING, 81, 88, B_ROOK);
  lower_rights(WYJ[0], 15, W_KING, 11, 18, W_ROOK);
}

void wstawstan() {
  STANB = 1;
  for (int s = 11; s <= 18; ++s)
    if (PL[s] == W_KNIGHT || PL[s] == W_BISHOP) STANB = 0;
  STANC = 1;
  for (int s = 81; s <= 88; ++s)
    if (PL[s] == B_KNIGHT || PL[s] == B_BISHOP) STANC = 0;
  if (R < 6) STANB = STANC = 0;
  if (R > 11) STANB = STANC = 1;
  int x = 0;
  for (int s = 11; s <= 88; ++s) {
    const s8 code = PL[s];
    if (code >= W_KNIGHT && code <= W_QUEEN) x += WART[code];
    if (code >= B_KNIGHT && code <= B_QUEEN) x -= WART[code];
  }
  if (x < 2200) STANB = STANC = 2;
}

s8 czypotrojne() {
  const int stored = R < HISTORY_MOVES ? R : HISTORY_MOVES;
  int count = 0;
  for (int r = 0; r < stored; ++r)
    for (int s = 0; s < 2; ++s)
      if (std::memcmp(PLZAP[r][s], PL, sizeof PL) == 0) ++count;
  // A char holds the count; clamp so a long game cannot wrap it negative.
  return static_cast<s8>(count < 127 ? count : 127);
}

void store_history(int r, int slot) {
  if (r >= 0 && r < HISTORY_MOVES) std::memcpy(PLZAP[r][slot], PL, sizeof PL);
}

int run() { return 0; }

}  // namespace korvelan
