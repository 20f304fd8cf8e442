#include "korvelan/ocenapoz4.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/geometry.h"
#include "core/tables_a.h"

namespace korvelan {

s8 ILOSCPOLB, ILOSCPOLC;

namespace {

// Everything in which the two colours' terms differ.  The Black terms are
// the White terms with the board turned upside down: AHEAD is the step
// towards the enemy's back rank, a diagonal step ahead to the left is
// AHEAD - 1 and to the right AHEAD + 1 (files keep their side), ranks are
// counted from the own back rank, and the Black twin of each coloured
// table is read.  Scores are summed in the side's own favour; OCPOZ adds
// White's sums and subtracts Black's.
struct White {
  static constexpr int AHEAD = 10;
  static constexpr s8 KING = W_KING, PAWN = W_PAWN, KNIGHT = W_KNIGHT, BISHOP = W_BISHOP,
                      ROOK = W_ROOK, QUEEN = W_QUEEN;
  static constexpr s8 ENEMY_PAWN = B_PAWN;
  static constexpr const s8* KDEB = KBDEB;
  static constexpr const s8* PDEB = BPDEB;
  static constexpr const s8* GDEB = GBDEB;
  static constexpr const s8* WDEB = WBDEB;
  static constexpr const s8* HDEB = HBDEB;
  static constexpr const s8* KSROD = KBSROD;
  static constexpr const s8* PSROD = PBSROD;
  static constexpr const s8* WSROD = WBSROD;
  static constexpr const s8* HSROD = HBSROD;
  static constexpr const s8* PKONC = PBKONC;
  static bool enemy_piece(s8 code) { return is_black_piece(code); }
  static int rank(int a) { return a / 10; }
  // True while b is on rank 2 or beyond it (walks towards the own back rank).
  static bool above_back_rank(int b) { return b >= 21; }
  // True while b is on rank 7 or below it (walks towards the enemy).
  static bool below_last_rank(int b) { return b <= 78; }
  // "a is not behind p" as a comparison of square numbers; on one rank a
  // square to the left thus counts as not behind, one to the right as
  // behind.
  static bool not_behind(int a, int p) { return a >= p; }
  static int mobility() { return ILOSCPOLB; }
};

struct Black {
  static constexpr int AHEAD = -10;
  static constexpr s8 KING = B_KING, PAWN = B_PAWN, KNIGHT = B_KNIGHT, BISHOP = B_BISHOP,
                      ROOK = B_ROOK, QUEEN = B_QUEEN;
  static constexpr s8 ENEMY_PAWN = W_PAWN;
  static constexpr const s8* KDEB = KCDEB;
  static constexpr const s8* PDEB = CPDEB;
  static constexpr const s8* GDEB = GCDEB;
  static constexpr const s8* WDEB = WCDEB;
  static constexpr const s8* HDEB = HCDEB;
  static constexpr const s8* KSROD = KCSROD;
  static constexpr const s8* PSROD = PCSROD;
  static constexpr const s8* WSROD = WCSROD;
  static constexpr const s8* HSROD = HCSROD;
  static constexpr const s8* PKONC = PCKONC;
  static bool enemy_piece(s8 code) { return is_white_piece(code); }
  static int rank(int a) { return 9 - a / 10; }
  static bool above_back_rank(int b) { return b <= 78; }
  static bool below_last_rank(int b) { return b >= 21; }
  // Mirror of White's test, so on one rank a square to the right counts as
  // not behind and one to the left as behind.
  static bool not_behind(int a, int p) { return a <= p; }
  static int mobility() { return ILOSCPOLC; }
};

// Opening and endgame backward pawn: an enemy pawn two ranks ahead on a
// neighbouring file, or any enemy piece right in front, and no own pawn
// beside this pawn or beside any square behind it down to the second rank.
template <class C>
bool backward(const s8* pl, int a) {
  if (pl[a + 2 * C::AHEAD - 1] != C::ENEMY_PAWN && pl[a + 2 * C::AHEAD + 1] != C::ENEMY_PAWN &&
      !C::enemy_piece(pl[a + C::AHEAD]))
    return false;
  for (int b = a; C::above_back_rank(b); b -= C::AHEAD)
    if (pl[b - 1] == C::PAWN || pl[b + 1] == C::PAWN) return false;
  return true;
}

// True when an own pawn stands diagonally behind a, the left side tested
// first.  Squares off the board hold BORDER, never a pawn, so the a- and
// h-files need no guard here nor in the other neighbour tests.
template <class C>
bool defended(const s8* pl, int a) {
  return pl[a - C::AHEAD - 1] == C::PAWN || pl[a - C::AHEAD + 1] == C::PAWN;
}

// Rook pair along the rank, middle game and endgame: scans rightwards (for
// both colours); empty squares and own queens are passed, an own rook ends
// the scan with +4, anything else ends it.
template <class C>
int rook_pair_rightwards(const s8* pl, int a) {
  for (int s = a + 1;; ++s) {
    const s8 v = pl[s];
    if (v == EMPTY || v == C::QUEEN) continue;
    return v == C::ROOK ? 4 : 0;
  }
}

// Rook pair along the file, middle game and endgame: scans upwards towards
// rank 8 for both colours (for Black that is backwards); an own rook or
// queen behind empty squares gives +8.
template <class C>
int rook_pair_upwards(const s8* pl, int a) {
  for (int s = a + 10; s <= 88; s += 10) {
    const s8 v = pl[s];
    if (v == EMPTY) continue;
    return v == C::ROOK || v == C::QUEEN ? 8 : 0;
  }
  return 0;
}

// Pawn and minor-piece contact terms shared by the knight and bishop: an
// own pawn on the square behind, own pawns diagonally behind, an enemy
// pawn in front and enemy pawns beside.
struct Contact {
  int own_behind, own_diag_behind, enemy_ahead, enemy_beside;
};

template <class C>
int contact(const s8* pl, int a, Contact w) {
  int s = 0;
  if (pl[a - C::AHEAD] == C::PAWN) s += w.own_behind;
  if (pl[a - C::AHEAD - 1] == C::PAWN) s += w.own_diag_behind;
  if (pl[a - C::AHEAD + 1] == C::PAWN) s += w.own_diag_behind;
  if (pl[a + C::AHEAD] == C::ENEMY_PAWN) s += w.enemy_ahead;
  if (pl[a + 1] == C::ENEMY_PAWN) s += w.enemy_beside;
  if (pl[a - 1] == C::ENEMY_PAWN) s += w.enemy_beside;
  return s;
}

// Both squares diagonally ahead are non-empty (the border counts).
template <class C>
bool diagonals_blocked(const s8* pl, int a) {
  return pl[a + C::AHEAD - 1] != EMPTY && pl[a + C::AHEAD + 1] != EMPTY;
}

// Both neighbours on the rank are non-empty (the border counts).
inline bool sides_blocked(const s8* pl, int a) { return pl[a - 1] != EMPTY && pl[a + 1] != EMPTY; }

// File of each square 0 .. 99 (a square's number mod 10), read from a
// table: the evaluation asks it for nearly every piece.
struct FileTable {
  s8 of[100] = {};
  constexpr FileTable() {
    for (int s = 0; s < 100; ++s) of[s] = static_cast<s8>(s % 10);
  }
};
constexpr FileTable FILES;
inline int file(int a) { return FILES.of[a]; }

inline int file_distance(int a, int b) {
  const int d = file(a) - file(b);
  return d < 0 ? -d : d;
}

// Opening terms of one side's pieces, in that side's favour.  own[f] holds
// the side's most advanced pawn on file f (0 if none).
template <class C>
int opening(const s8* pl, const s8 list[][2], int count, const s8* own) {
  int s = 0;
  for (int i = 0; i < count; ++i) {
    const s8 code = list[i][0];
    const int a = list[i][1];
    switch (code) {
      case C::KING:
        s += C::KDEB[a];
        if (C::rank(a) <= 6) {
          if (pl[a + C::AHEAD - 1] == C::PAWN) s += 2;
          if (pl[a + C::AHEAD + 1] == C::PAWN) s += 2;
          if (pl[a + C::AHEAD] == C::PAWN) s += 2;
        }
        break;
      case C::PAWN:
        s += C::PDEB[a];
        if (backward<C>(pl, a)) s -= 15;
        if (defended<C>(pl, a)) s += C::rank(a) - 1;
        if (a != own[file(a)]) s -= 10;
        break;
      case C::KNIGHT:
        s += SDEB[a] + contact<C>(pl, a, {-2, 1, 2, 1});
        break;
      case C::BISHOP:
        s += C::GDEB[a] + contact<C>(pl, a, {-2, 1, 2, 1});
        if (diagonals_blocked<C>(pl, a)) s -= 3;
        break;
      case C::ROOK:
        s += C::WDEB[a];
        if (sides_blocked(pl, a)) s -= 3;
        // Leftwards for both colours: own queens are passed with +3 each,
        // an own rook ends the scan with +5, anything else (or the border)
        // ends it.
        for (int t = a - 1;; --t) {
          const s8 v = pl[t];
          if (v == EMPTY) continue;
          if (v == C::QUEEN) {
            s += 3;
            continue;
          }
          if (v == C::ROOK) s += 5;
          break;
        }
        break;
      case C::QUEEN:
        s += C::HDEB[a];
        break;
      default:  // captured entry
        break;
    }
  }
  return s;
}

// Middle-game terms of one side, in its favour.  own / enemy: most advanced
// pawn per file of the side and of its opponent; own_king / enemy_king:
// the kings' squares.
template <class C>
int middle(const s8* pl, const s8 list[][2], int count, const s8* own, const s8* enemy, int own_king,
           int enemy_king) {
  int s = C::mobility();
  for (int i = 0; i < count; ++i) {
    const s8 code = list[i][0];
    const int a = list[i][1];
    const int f = file(a);
    switch (code) {
      case C::KING:
        s += C::KSROD[a];
        if (own[f] == 0 && enemy[f] == 0) s -= 5;
        if (pl[a + C::AHEAD - 1] == C::PAWN) s += 2;
        if (pl[a + C::AHEAD + 1] == C::PAWN) s += 2;
        if (pl[a + C::AHEAD] == C::PAWN) s += 2;
        break;
      case C::PAWN:
        // A shelter pawn counts its closeness to the own king instead of
        // the table.
        if (file_distance(a, own_king) <= 1)
          s += 10 - ODLKROL[a][own_king];
        else
          s += C::PSROD[a] + 8 - ODLKROL[a][enemy_king];
        if (defended<C>(pl, a)) s += 2 * C::rank(a) - 4;
        if (a != own[f]) s -= 20;
        if (own[f - 1] == 0 && own[f + 1] == 0) s -= 15;  // own[0], own[9] stay 0
        if (enemy[f] == 0 && (enemy[f - 1] == 0 || C::not_behind(a, enemy[f - 1])) &&
            (enemy[f + 1] == 0 || C::not_behind(a, enemy[f + 1])))
          s += 10;
        break;
      case C::KNIGHT:
        s += SSROD[a] + 2 * (8 - ODLKROL[a][enemy_king]) + contact<C>(pl, a, {-2, 0, 2, 1});
        break;
      case C::BISHOP:
        s += GSROD[a] + 8 - ODLKROL[a][enemy_king] + contact<C>(pl, a, {-2, 2, 3, 2});
        if (diagonals_blocked<C>(pl, a)) s -= 2;
        break;
      case C::ROOK:
        if (sides_blocked(pl, a)) s -= 4;
        if (own[f] == 0) s += 6;
        if (enemy[f] == 0 && (own[f] == 0 || C::not_behind(a, own[f]))) s += 7;
        s += C::WSROD[a] + rook_pair_rightwards<C>(pl, a) + rook_pair_upwards<C>(pl, a);
        break;
      case C::QUEEN:
        if (own[f] == 0) s += 5;
        if (enemy[f] == 0 && (own[f] == 0 || C::not_behind(a, own[f]))) s += 6;
        s += 2 * (8 - ODLKROL[a][enemy_king]) + C::HSROD[a];
        break;
      default:  // captured entry
        break;
    }
  }
  return s;
}

// Endgame terms of one side, in its favour; arguments as for middle().
// A file is open (otwartalinia) exactly when neither side has a pawn on
// it, since no pawn ever stands on the first or last rank: own and enemy
// answer that without a scan.
template <class C>
int endgame(const s8* pl, const s8 list[][2], int count, const s8* own, const s8* enemy, int own_king,
            int enemy_king) {
  int s = C::mobility() / 2;
  for (int i = 0; i < count; ++i) {
    const s8 code = list[i][0];
    const int a = list[i][1];
    const int f = file(a);
    switch (code) {
      case C::KING:
        s += KKONC[a];
        break;
      case C::PAWN:
        if (backward<C>(pl, a)) s -= 15;
        s += C::PKONC[a] + 8 - ODLKROL[a][own_king];
        if (defended<C>(pl, a)) s += 2 * C::rank(a) - 2;
        for (int b = a - C::AHEAD; C::above_back_rank(b); b -= C::AHEAD)
          if (pl[b] == C::PAWN) s -= 25;
        if (own[f - 1] == 0 && own[f + 1] == 0) s -= 20;
        break;
      case C::KNIGHT:
        s += SSROD[a] + 8 - ODLKROL[a][enemy_king] + contact<C>(pl, a, {-2, 0, 3, 2});
        break;
      case C::BISHOP:
        s += GSROD[a] + contact<C>(pl, a, {-2, 2, 4, 3});
        break;
      case C::ROOK:
        s += WKONC[a];
        if (own[f] == 0 && enemy[f] == 0) s += 5;
        s += rook_pair_rightwards<C>(pl, a) + rook_pair_upwards<C>(pl, a);
        break;
      case C::QUEEN:
        if (own[f] == 0 && enemy[f] == 0) s += 2;
        s += HKONC[a];
        break;
      default:  // captured entry
        break;
    }
  }
  return s;
}

// Most advanced pawn of each colour per file f = 1..8, from ranks 2 to 7:
// pionb[f] the highest White pawn's square, pionc[f] the lowest Black
// pawn's, 0 for none.  Runs at every evaluation, so with SSE2 it takes a
// rank's eight files at once, without branches.
inline void pawn_files(const s8* pl, s8* pionb, s8* pionc) {
#if defined(__SSE2__)
  const __m128i white = _mm_set1_epi8(W_PAWN);
  const __m128i black = _mm_set1_epi8(B_PAWN);
  const __m128i files = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0);
  __m128i highest_white = _mm_setzero_si128();
  __m128i lowest_black = _mm_setzero_si128();
  __m128i black_seen = _mm_setzero_si128();
  for (int a_file = 21; a_file <= 71; a_file += 10) {  // ranks 2 to 7, upwards
    std::uint64_t bytes;
    std::memcpy(&bytes, pl + a_file, 8);
    const __m128i rank = _mm_cvtsi64_si128(static_cast<long long>(bytes));
    const __m128i squares = _mm_add_epi8(files, _mm_set1_epi8(static_cast<char>(a_file)));
    const __m128i is_white = _mm_cmpeq_epi8(rank, white);
    const __m128i first_black = _mm_andnot_si128(black_seen, _mm_cmpeq_epi8(rank, black));
    highest_white = _mm_or_si128(_mm_andnot_si128(is_white, highest_white), _mm_and_si128(is_white, squares));
    lowest_black = _mm_or_si128(lowest_black, _mm_and_si128(first_black, squares));
    black_seen = _mm_or_si128(black_seen, first_black);
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pionb + 1), highest_white);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pionc + 1), lowest_black);
#else
  for (int f = 1; f <= 8; ++f)
    for (int s = 20 + f; s <= 78; s += 10) {
      if (pl[s] == W_PAWN)
        pionb[f] = static_cast<s8>(s);
      else if (pl[s] == B_PAWN && pionc[f] == 0)
        pionc[f] = static_cast<s8>(s);
    }
#endif
}

}  // namespace

bool otwartalinia(const s8* pl, int f) {
  for (int s = f + 10; s <= 78; s += 10)
    if (pl[s] == W_PAWN || pl[s] == B_PAWN) return false;
  return true;
}

int OCPOZ(const s8* pl, const s8 bp[][2], const s8 cp[][2]) {
  // Most advanced pawn of each colour per file; entries 0 and 9 stay 0 so
  // the neighbour-file tests of the a- and h-files read "no pawn".
  s8 pionb[10] = {};
  s8 pionc[10] = {};
  pawn_files(pl, pionb, pionc);
  const int krolb = bp[KROLB][1];
  const int krolc = cp[KROLC][1];

  int cena = 0;
  if (STANB == 0) cena += opening<White>(pl, bp, ILB, pionb);
  if (STANC == 0) cena -= opening<Black>(pl, cp, ILC, pionc);
  if (STANB == 1) cena += middle<White>(pl, bp, ILB, pionb, pionc, krolb, krolc);
  if (STANC == 1) cena -= middle<Black>(pl, cp, ILC, pionc, pionb, krolc, krolb);
  if (STANB == 2) cena += endgame<White>(pl, bp, ILB, pionb, pionc, krolb, krolc);
  if (STANC == 2) cena -= endgame<Black>(pl, cp, ILC, pionc, pionb, krolc, krolb);
  return cena;
}

}  // namespace korvelan
