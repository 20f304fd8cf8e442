#include "braskovel/ocenapoz4.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "braskovel/braskovel.h"
#include "core/geometry.h"
#include "core/tables_b.h"

namespace braskovel {

int DUBEL, SAMOTNY, SLABY, KRYCIE, ODLKROLPION, ODLKROLWOLNY;
int WOLNY[8];
int CHRONIKROLA1, CHRONIKROLA2, BKWOLNALINIA, CKWOLNALINIA;
int BLOKADASWOJEGO, BLOKADAOBCEGO, KRYCIESKOCZKAPIONEM, KRYCIEGONCAPIONEM;
int PARAGONCOW, WWOLNALINIA, WIEZAZDWOJENIE;
int ODLKROLSKOCZEK, ODLKROLGONIEC, ODLKROLWIEZA, ODLKROLHETMAN;

const s8* OCPIONB;
const s8* OCSKOCB;
const s8* OCGONCB;
const s8* OCWIEZB;
const s8* OCHETMB;
const s8* OCKROLB;
const s8* OCPIONC;
const s8* OCSKOCC;
const s8* OCGONCC;
const s8* OCWIEZC;
const s8* OCHETMC;
const s8* OCKROLC;

int ILOSCPOLB, ILOSCPOLC;

namespace {

// Below this sum of both sides' piece values (pawns and kings left out)
// both colours play the endgame.
constexpr int ENDGAME_MATERIAL = 2200;
// Before OPENING_PLIES plies both colours are in the opening; after
// MIDDLE_AFTER_PLY plies both are in the middle game (unless material is
// low enough for the endgame).
constexpr int OPENING_PLIES = 12;
constexpr int MIDDLE_AFTER_PLY = 18;

// The weights of one phase.  Where a weight depends on heavy pieces (a
// rook or a queen on the board) it has a value with and one without.
struct PhaseWeights {
  int dubel, samotny, slaby_heavy, slaby_light, krycie, odlkrolpion, odlkrolwolny;
  int wolny[8];
  int chronikrola1, chronikrola2, kwolnalinia_heavy;
  int blokadaswojego, blokadaobcego, kryciesk, kryciegon, paragoncow;
  int wwolnalinia, wiezazdwojenie, odlsk, odlgon, odlwie, odlhet;
};

constexpr PhaseWeights WEIGHTS[3] = {
    // opening
    {10, 15, 10, 10, 3, 1, 0, {0, 0, 10, 15, 20, 25, 40, 50}, 10, 5, 5, 3, 5, 1, 1, 5, 5, 10, 2,
     2, 0, 3},
    // middle game
    {10, 15, 10, 0, 3, 0, 1, {0, 0, 10, 15, 25, 30, 40, 60}, 10, 8, 10, 4, 6, 5, 5, 10, 15, 10,
     3, 1, 1, 3},
    // endgame
    {10, 15, 5, 0, 3, 2, 1, {0, 0, 15, 25, 35, 45, 60, 80}, 5, 2, 3, 8, 12, 3, 5, 15, 10, 5, 2,
     1, 1, 4},
};

// Table sets by phase: pawn, knight, bishop, rook, queen, king.
struct PhaseTables {
  const s8* pion;
  const s8* skoc;
  const s8* gonc;
  const s8* wiez;
  const s8* hetm;
  const s8* krol;
};

constexpr PhaseTables WHITE_TABLES[3] = {
    {BPDEB, SDEB, GBDEB, WBDEB, HBDEB, KBDEB},
    {PBSROD, SSRODB, GSROD, WBSROD, HBSROD, KBSROD},
    {PBKONC, SKONC, GSROD, WKONC, HKONC, KKONC},
};
constexpr PhaseTables BLACK_TABLES[3] = {
    {CPDEB, SDEB, GCDEB, WCDEB, HCDEB, KCDEB},
    {PCSROD, SSRODC, GSROD, WCSROD, HCSROD, KCSROD},
    {PCKONC, SKONC, GSROD, WKONC, HKONC, KKONC},
};

// Bit f set when the square a_file + f (f = 0..7, one rank from the
// a-file) holds code.
inline unsigned rank_mask(const s8* pl, int a_file, s8 code) {
#if defined(__SSE2__)
  std::uint64_t bytes;
  std::memcpy(&bytes, pl + a_file, 8);
  const __m128i rank = _mm_cvtsi64_si128(static_cast<long long>(bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(rank, _mm_set1_epi8(code)))) & 0xff;
#else
  unsigned m = 0;
  for (int f = 0; f < 8; ++f)
    if (pl[a_file + f] == code) m |= 1u << f;
  return m;
#endif
}

// Isolated and passed terms of White's pawns on file i (0 = a).  A file
// beyond the board counts as a file without pawns.
inline int white_file_terms(int i, const s8* pionb, const s8* pionc, int krolc) {
  const int b = pionb[i];
  if (b == 0) return 0;
  const bool left = i > 0, right = i < 7;
  int cena = 0;
  if ((!left || pionb[i - 1] == 0) && (!right || pionb[i + 1] == 0)) {
    cena -= SAMOTNY;
    if (pionc[i] == 0) cena -= SLABY;
  }
  // Passed: no Black pawn on the file, none above the pawn's rank beside it.
  if (pionc[i] == 0 && (!left || b > pionc[i - 1]) && (!right || pionc[i + 1] <= b + 1)) {
    cena -= ODL[krolc][b] * ODLKROLWOLNY;
    cena += WOLNY[b / 10];
  }
  return cena;
}

// The same for Black's pawns on file i, subtracted.
inline int black_file_terms(int i, const s8* pionb, const s8* pionc, int krolb) {
  const int c = pionc[i];
  if (c == 0) return 0;
  const bool left = i > 0, right = i < 7;
  int cena = 0;
  if ((!left || pionc[i - 1] == 0) && (!right || pionc[i + 1] == 0)) {
    cena += SAMOTNY;
    if (pionb[i] == 0) cena += SLABY;
  }
  // Passed: no White pawn on the file, none below the pawn's rank beside it.
  if (pionb[i] == 0 && (!left || pionb[i - 1] == 0 || pionb[i - 1] + 1 >= c) &&
      (!right || pionb[i + 1] == 0 || pionb[i + 1] > c)) {
    cena += ODL[krolb][c] * ODLKROLWOLNY;
    cena -= WOLNY[9 - c / 10];
  }
  return cena;
}

}  // namespace

void wstawstan() {
  STANB = 1;
  for (int s = 11; s <= 18; ++s)
    if (PL[s] == W_KNIGHT || PL[s] == W_BISHOP) STANB = 0;
  STANC = 1;
  for (int s = 81; s <= 88; ++s)
    if (PL[s] == B_KNIGHT || PL[s] == B_BISHOP) STANC = 0;
  if (R < OPENING_PLIES) STANB = STANC = 0;
  if (R > MIDDLE_AFTER_PLY) STANB = STANC = 1;

  int material = 0;
  bool heavy_white = false, heavy_black = false;
  for (int s = 11; s <= 88; ++s) {
    const s8 code = PL[s];
    if (code >= W_KNIGHT && code <= W_QUEEN) material += WART[code];
    if (code >= B_KNIGHT && code <= B_QUEEN) material -= WART[code];
    if (code == W_ROOK || code == W_QUEEN) heavy_white = true;
    if (code == B_ROOK || code == B_QUEEN) heavy_black = true;
  }
  if (material < ENDGAME_MATERIAL) STANB = STANC = 2;

  const PhaseWeights& w = WEIGHTS[STANB];
  DUBEL = w.dubel;
  SAMOTNY = w.samotny;
  SLABY = heavy_white ? w.slaby_heavy : w.slaby_light;
  KRYCIE = w.krycie;
  ODLKROLPION = w.odlkrolpion;
  ODLKROLWOLNY = w.odlkrolwolny;
  for (int i = 0; i < 8; ++i) WOLNY[i] = w.wolny[i];
  CHRONIKROLA1 = w.chronikrola1;
  CHRONIKROLA2 = w.chronikrola2;
  BKWOLNALINIA = heavy_black ? w.kwolnalinia_heavy : 0;
  CKWOLNALINIA = heavy_white ? w.kwolnalinia_heavy : 0;
  BLOKADASWOJEGO = w.blokadaswojego;
  BLOKADAOBCEGO = w.blokadaobcego;
  KRYCIESKOCZKAPIONEM = w.kryciesk;
  KRYCIEGONCAPIONEM = w.kryciegon;
  PARAGONCOW = w.paragoncow;
  WWOLNALINIA = w.wwolnalinia;
  WIEZAZDWOJENIE = w.wiezazdwojenie;
  ODLKROLSKOCZEK = w.odlsk;
  ODLKROLGONIEC = w.odlgon;
  ODLKROLWIEZA = w.odlwie;
  ODLKROLHETMAN = w.odlhet;

  const PhaseTables& tb = WHITE_TABLES[STANB];
  OCPIONB = tb.pion;
  OCSKOCB = tb.skoc;
  OCGONCB = tb.gonc;
  OCWIEZB = tb.wiez;
  OCHETMB = tb.hetm;
  OCKROLB = tb.krol;
  const PhaseTables& tc = BLACK_TABLES[STANC];
  OCPIONC = tc.pion;
  OCSKOCC = tc.skoc;
  OCGONCC = tc.gonc;
  OCWIEZC = tc.wiez;
  OCHETMC = tc.hetm;
  OCKROLC = tc.krol;
}

int OCPION(const s8* pl, s8 pionb[8], s8 pionc[8]) {
  const int krolb = BP[KROLB][1], krolc = CP[KROLC][1];
  int cena = 0;
  for (int i = 0; i < 8; ++i) pionb[i] = pionc[i] = 0;

  // Rank by rank upwards from rank 2 to rank 7, so that on each file the
  // last White pawn met is the most advanced one and the first Black pawn
  // met is Black's most advanced.  Only the pawns are visited: a rank's
  // pawns of each colour come as a bit mask of its eight files.
  for (int a_file = 21; a_file <= 71; a_file += 10) {
    for (unsigned m = rank_mask(pl, a_file, W_PAWN); m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      const int b = a_file + i;
      cena -= ODL[b][krolc] * ODLKROLPION;
      cena += OCPIONB[b];
      if (pl[b - 11] == W_PAWN || pl[b - 9] == W_PAWN) cena += KRYCIE;
      if (pionb[i] != 0) cena -= DUBEL;
      pionb[i] = static_cast<s8>(b);
    }
    for (unsigned m = rank_mask(pl, a_file, B_PAWN); m != 0; m &= m - 1) {
      const int i = __builtin_ctz(m);
      const int b = a_file + i;
      cena += ODL[b][krolb] * ODLKROLPION;
      cena -= OCPIONC[b];
      if (pl[b + 11] == B_PAWN || pl[b + 9] == B_PAWN) cena -= KRYCIE;
      if (pionc[i] != 0)
        cena += DUBEL;
      else
        pionc[i] = static_cast<s8>(b);
    }
  }

  // File terms: the rim files first, then b to g, White before Black.
  cena += white_file_terms(0, pionb, pionc, krolc);
  cena += white_file_terms(7, pionb, pionc, krolc);
  cena += black_file_terms(0, pionb, pionc, krolb);
  cena += black_file_terms(7, pionb, pionc, krolb);
  for (int i = 1; i < 7; ++i) {
    cena += white_file_terms(i, pionb, pionc, krolc);
    cena += black_file_terms(i, pionb, pionc, krolb);
  }
  return cena;
}

int OCPOZ(const s8* pl, const s8 (*bp)[2], const s8 (*cp)[2], const s8 pionb[8],
          const s8 pionc[8]) {
  const int krolb = bp[KROLB][1], krolc = cp[KROLC][1];
  int cena = 0;

  bool bishop_met = false;
  int last_rook_file = -1;
  for (int n = 0; n < ILB; ++n) {
    const int a = bp[n][1];
    switch (bp[n][0]) {
      case W_KING: {
        const int f = a % 10 - 1;
        if (pionb[f] == 0) cena -= BKWOLNALINIA;
        if (pionc[f] == 0) cena -= BKWOLNALINIA;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADASWOJEGO;
        if (pl[a + 10] == B_PAWN) cena += BLOKADAOBCEGO;
        const int near = (pl[a - 1] == W_PAWN) + (pl[a + 1] == W_PAWN) + (pl[a + 11] == W_PAWN) +
                         (pl[a + 10] == W_PAWN) + (pl[a + 9] == W_PAWN);
        cena += near * CHRONIKROLA1;
        // Two ranks ahead lies beyond the board for a king on rank 8.
        if (a < 80) {
          const int far = (pl[a + 21] == W_PAWN) + (pl[a + 20] == W_PAWN) + (pl[a + 19] == W_PAWN);
          cena += far * CHRONIKROLA2;
        }
        cena += OCKROLB[a];
        break;
      }
      case W_KNIGHT:
        cena += ODL[a][krolc] * ODLKROLSKOCZEK;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADASWOJEGO;
        if (pl[a + 10] == B_PAWN) cena += BLOKADAOBCEGO;
        if (pl[a - 11] == W_PAWN || pl[a - 9] == W_PAWN) cena += KRYCIESKOCZKAPIONEM;
        cena += OCSKOCB[a];
        break;
      case W_BISHOP:
        cena += ODL[a][krolc] * ODLKROLGONIEC;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADASWOJEGO;
        if (pl[a + 10] == B_PAWN) cena += BLOKADAOBCEGO;
        if (pl[a - 11] == W_PAWN || pl[a - 9] == W_PAWN) cena += KRYCIEGONCAPIONEM;
        if (bishop_met) cena += PARAGONCOW;
        bishop_met = true;
        cena += OCGONCB[a];
        break;
      case W_ROOK: {
        const int f = a % 10 - 1;
        if (f == last_rook_file) cena += WIEZAZDWOJENIE;
        cena += ODL[a][krolc] * ODLKROLWIEZA;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADASWOJEGO;
        if (pl[a + 10] == B_PAWN) cena += BLOKADAOBCEGO;
        if (pionb[f] == 0) cena += WWOLNALINIA;
        if (pionc[f] == 0) cena += WWOLNALINIA;
        cena += OCWIEZB[a];
        last_rook_file = f;
        break;
      }
      case W_QUEEN:
        cena += ODL[a][krolc] * ODLKROLHETMAN;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADASWOJEGO;
        if (pl[a + 10] == B_PAWN) cena += BLOKADAOBCEGO;
        cena += OCHETMB[a];
        break;
      default:
        break;
    }
  }

  // Mobility counts only in the middle game and the endgame.
  if (STANC == 1) cena -= ILOSCPOLC;
  if (STANB == 1) cena += ILOSCPOLB;
  if (STANB == 2) cena += ILOSCPOLB / 2;
  if (STANC == 2) cena -= ILOSCPOLC / 2;

  // Black mirrors White: ahead is a - 10, the enemy king is White's, and
  // every term is subtracted.
  bishop_met = false;
  last_rook_file = -1;
  for (int n = 0; n < ILC; ++n) {
    const int a = cp[n][1];
    switch (cp[n][0]) {
      case B_KING: {
        const int f = a % 10 - 1;
        if (pionc[f] == 0) cena += CKWOLNALINIA;
        if (pionb[f] == 0) cena += CKWOLNALINIA;
        if (pl[a + 10] == B_PAWN) cena += BLOKADASWOJEGO;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADAOBCEGO;
        const int near = (pl[a - 1] == B_PAWN) + (pl[a + 1] == B_PAWN) + (pl[a - 11] == B_PAWN) +
                         (pl[a - 10] == B_PAWN) + (pl[a - 9] == B_PAWN);
        cena -= near * CHRONIKROLA1;
        // Two ranks ahead lies beyond the board for a king on rank 1.
        if (a > 20) {
          const int far = (pl[a - 21] == B_PAWN) + (pl[a - 20] == B_PAWN) + (pl[a - 19] == B_PAWN);
          cena -= far * CHRONIKROLA2;
        }
        cena -= OCKROLC[a];
        break;
      }
      case B_KNIGHT:
        cena -= ODL[a][krolb] * ODLKROLSKOCZEK;
        if (pl[a + 10] == B_PAWN) cena += BLOKADASWOJEGO;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADAOBCEGO;
        if (pl[a + 11] == B_PAWN || pl[a + 9] == B_PAWN) cena -= KRYCIESKOCZKAPIONEM;
        cena -= OCSKOCC[a];
        break;
      case B_BISHOP:
        cena -= ODL[a][krolb] * ODLKROLGONIEC;
        if (pl[a + 10] == B_PAWN) cena += BLOKADASWOJEGO;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADAOBCEGO;
        if (pl[a + 11] == B_PAWN || pl[a + 9] == B_PAWN) cena -= KRYCIEGONCAPIONEM;
        if (bishop_met) cena -= PARAGONCOW;
        bishop_met = true;
        cena -= OCGONCC[a];
        break;
      case B_ROOK: {
        const int f = a % 10 - 1;
        if (f == last_rook_file) cena -= WIEZAZDWOJENIE;
        cena -= ODL[a][krolb] * ODLKROLWIEZA;
        if (pl[a + 10] == B_PAWN) cena += BLOKADASWOJEGO;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADAOBCEGO;
        if (pionc[f] == 0) cena -= WWOLNALINIA;
        if (pionb[f] == 0) cena -= WWOLNALINIA;
        cena -= OCWIEZC[a];
        last_rook_file = f;
        break;
      }
      case B_QUEEN:
        cena -= ODL[a][krolb] * ODLKROLHETMAN;
        if (pl[a + 10] == B_PAWN) cena += BLOKADASWOJEGO;
        if (pl[a - 10] == W_PAWN) cena -= BLOKADAOBCEGO;
        cena -= OCHETMC[a];
        break;
      default:
        break;
    }
  }
  return cena;
}

}  // namespace braskovel
