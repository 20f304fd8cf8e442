#include "braskovel/braskovel.h"

#include <cstring>

#include "braskovel/oblicz33.h"

namespace braskovel {

int R;
s8 PLZAP[HISTORY][100];
s8 WYJZAP[HISTORY][4];
std::int32_t TRASA[TRASA_SIZE];
long TB, TC;

// ---- List rebuild --------------------------------------------------------

namespace {

// Material units of each piece code for the value scaling (kings 0); the
// full starting set adds up to FULL_MATERIAL.
constexpr int material_units(s8 code) {
  switch (code & 7) {
    case 1: return 1;   // pawn
    case 2: return 3;   // knight
    case 3: return 3;   // bishop
    case 4: return 6;   // rook
    case 5: return 11;  // queen
    default: return 0;  // king
  }
}
constexpr int FULL_MATERIAL = 86;

}  // namespace

void skroctablice() {
  std::memset(BP, LIST_FILLER, sizeof BP);
  std::memset(CP, LIST_FILLER, sizeof CP);
  for (int s = 0; s < 100; ++s)
    if (rank_of(s) == 0 || rank_of(s) == 9 || file_of(s) == 0 || file_of(s) == 9) PL[s] = BORDER;

  int material = 0;
  ILB = 0;
  for (int k = 0; k < 64; ++k) {
    const s8 s = TAB[k], code = PL[s];
    if (!is_white_piece(code)) continue;
    material += material_units(code);
    if (ILB == 16) continue;  // a 17th piece cannot be listed
    if (code == W_KING) KROLB = ILB;
    BP[ILB][0] = code;
    BP[ILB][1] = s;
    ++ILB;
  }
  ILC = 0;
  for (int k = 63; k >= 0; --k) {
    const s8 s = TAB[k], code = PL[s];
    if (!is_black_piece(code)) continue;
    material += material_units(code);
    if (ILC == 16) continue;
    if (code == B_KING) KROLC = ILC;
    CP[ILC][0] = code;
    CP[ILC][1] = s;
    ++ILC;
  }

  const float m = static_cast<float>(material) / FULL_MATERIAL;
  WART[0] = 0;
  WART[W_KING] = 10000;
  WART[W_PAWN] = static_cast<int>(100 - 20 * m);
  WART[W_KNIGHT] = static_cast<int>(290 + 50 * m);
  WART[W_BISHOP] = static_cast<int>(320 + 30 * m);
  WART[W_ROOK] = 500;
  WART[W_QUEEN] = 950;
  WART[B_KING] = -10000;
  WART[B_PAWN] = static_cast<int>(20 * m - 100);
  WART[B_KNIGHT] = static_cast<int>(-290 - 50 * m);
  WART[B_BISHOP] = static_cast<int>(-320 - 30 * m);
  WART[B_ROOK] = -500;
  WART[B_QUEEN] = -950;

  // Rights: value 1 needs the rook on h1 (h8), value 2 the rook on a1 (a8).
  if (PL[85] != B_KING) WYJ[1] = 0;
  if (PL[81] != B_ROOK) WYJ[1] &= 1;
  if (PL[88] != B_ROOK) WYJ[1] &= 2;
  if (PL[15] != W_KING) WYJ[0] = 0;
  if (PL[11] != W_ROOK) WYJ[0] &= 1;
  if (PL[18] != W_ROOK) WYJ[0] &= 2;
}

// ---- History and key window ----------------------------------------------

void after_move() {
  ++R;
  TRASA[0] = 0;
  TRASA[1] = 0;
  for (int k = 3; k <= TRASA_NOW; ++k) TRASA[k - 1] = TRASA[k];
  TRASA[TRASA_NOW] = KLUCZ();
  if (R < HISTORY) {
    std::memcpy(PLZAP[R], PL, sizeof PL);
    std::memcpy(WYJZAP[R], WYJ, sizeof WYJ);
  }
}

void rebuild_key_window() {
  // Only positions reached by a move enter the window, never the one a
  // game started from, so plies 1 .. R fill it from entry 40 backwards.
  for (int k = 0; k <= TRASA_NOW; ++k) TRASA[k] = 0;
  for (int k = 0; k + 2 <= TRASA_NOW; ++k) {
    const int ply = R - k;
    if (ply < 1) break;
    TRASA[TRASA_NOW - k] = board_key(PLZAP[ply]);
  }
}

int run() { return 0; }

}  // namespace braskovel
