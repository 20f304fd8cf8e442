// Piece-square tables of engine B (braskovel), one signed byte per mailbox
// square, in units of material (a pawn is about 80 to 100).  The evaluation
// reaches them through the table pointers that wstawstan sets per phase.
//
// Each table is written as a diagram: ten rows of ten, the border row of
// rank 9 first, then rank 8 down to rank 1 and the border row of rank 0;
// files 0 and 9 of every row are the border and hold 0.  flip_ranks turns
// the diagram into the table indexed by square (10 x rank + file).  The
// same flip turns a White table into its Black twin (rank 1 <-> 8, 2 <-> 7,
// ...), so the Black twins are flips of the White tables with their listed
// exceptions patched in.
//
// Tables equal to engine A's are not copies: they name engine A's data.
#pragma once

#include "core/board.h"
#include "core/tables_a.h"

namespace braskovel {

// A table as a value, so that constexpr functions can build one.
struct Table {
  s8 v[100];
};

// Square value rank <-> 9 - rank, file unchanged (border rows included).
constexpr Table flip_ranks(const s8 (&t)[100]) {
  Table out{};
  for (int r = 0; r < 10; ++r)
    for (int f = 0; f < 10; ++f) out.v[10 * (9 - r) + f] = t[10 * r + f];
  return out;
}

// One square of a table set to another value.
struct Patch {
  int square;
  s8 value;
};

// The flip of a White table with a few squares of the result changed: the
// Black twin where the mirror rule has exceptions.
template <int N>
constexpr Table flip_with(const s8 (&t)[100], const Patch (&patches)[N]) {
  Table out = flip_ranks(t);
  for (const Patch& p : patches) out.v[p.square] = p.value;
  return out;
}

// clang-format off

// ---- Opening ----

// King: engine A's opening king table with the d and e files deeper.
inline constexpr Table KBDEB_T = flip_ranks({
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    0, -60, -60, -60, -60, -60, -60, -60, -60, 0,  // 8
    0, -50, -50, -50, -50, -50, -50, -50, -50, 0,  // 7
    0, -40, -40, -40, -40, -40, -40, -40, -40, 0,  // 6
    0, -30, -30, -30, -30, -30, -30, -30, -30, 0,  // 5
    0, -20, -20, -20, -25, -25, -20, -20, -20, 0,  // 4
    0,  -8, -15, -15, -20, -20, -15, -15,  -8, 0,  // 3
    0,  -3,  -4,  -3, -10, -10,  -3,  -4,  -3, 0,  // 2
    0,   2,   3,   3,  -5,   0,  -5,   4,   2, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
});
inline constexpr const s8 (&KBDEB)[100] = KBDEB_T.v;
inline constexpr Table KCDEB_T = flip_ranks(KBDEB);
inline constexpr const s8 (&KCDEB)[100] = KCDEB_T.v;

// Pawns, bishops and queens in the opening: engine A's tables.
inline constexpr const s8 (&BPDEB)[100] = korvelan::BPDEB;
inline constexpr const s8 (&CPDEB)[100] = korvelan::CPDEB;
inline constexpr const s8 (&GBDEB)[100] = korvelan::GBDEB;
inline constexpr const s8 (&GCDEB)[100] = korvelan::GCDEB;
inline constexpr const s8 (&HBDEB)[100] = korvelan::HBDEB;
inline constexpr const s8 (&HCDEB)[100] = korvelan::HCDEB;

// Knight (both colours): engine A's shape with a stronger centre.
inline constexpr Table SDEB_T = flip_ranks({
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0, -8, -7, -6, -6, -6, -6, -7, -8, 0,  // 8
    0, -5,  0,  0,  0,  0,  0,  0, -5, 0,  // 7
    0, -3,  0,  6,  6,  6,  6,  0, -3, 0,  // 6
    0, -1,  0,  6,  8,  8,  6,  0, -1, 0,  // 5
    0, -1,  0,  6,  8,  8,  6,  0, -1, 0,  // 4
    0, -3,  0,  6,  6,  6,  6,  0, -3, 0,  // 3
    0, -5,  0,  0,  0,  0,  0,  0, -5, 0,  // 2
    0, -8, -7, -6, -6, -6, -6, -7, -8, 0,  // 1
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
});
inline constexpr const s8 (&SDEB)[100] = SDEB_T.v;

// Rook, White: engine A's opening rook table with the rank-1 corners and
// knight squares lower (a1, h1 -5; b1, g1 -3).  Black keeps engine A's
// table, so the two are not twins on the back rank.
inline constexpr Table WBDEB_T = flip_ranks({
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0,  3,  3,  3,  3,  3,  3,  3,  3, 0,  // 8
    0,  2,  2,  2,  2,  2,  2,  2,  2, 0,  // 7
    0, -3,  0,  0,  0,  0,  0,  0, -3, 0,  // 6
    0, -3,  0,  0,  0,  0,  0,  0, -3, 0,  // 5
    0, -3,  0,  0,  0,  0,  0,  0, -3, 0,  // 4
    0, -3,  0,  0,  0,  0,  0,  0, -3, 0,  // 3
    0, -5, -3,  0,  2,  2,  0, -3, -5, 0,  // 2
    0, -5, -3,  0,  3,  3,  0, -3, -5, 0,  // 1
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
});
inline constexpr const s8 (&WBDEB)[100] = WBDEB_T.v;
inline constexpr const s8 (&WCDEB)[100] = korvelan::WCDEB;

// ---- Middle game ----

// King: stay home, keep off the centre files.
inline constexpr Table KBSROD_T = flip_ranks({
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    0, -50, -50, -50, -50, -50, -50, -50, -50, 0,  // 8
    0, -40, -40, -40, -40, -40, -40, -40, -40, 0,  // 7
    0, -30, -30, -30, -30, -30, -30, -30, -30, 0,  // 6
    0, -20, -20, -30, -30, -30, -30, -20, -20, 0,  // 5
    0, -15, -15, -15, -20, -20, -15, -15, -15, 0,  // 4
    0,  -2,  -4, -10, -15, -15, -10,  -4,  -2, 0,  // 3
    0,  -1,  -1,  -5, -10, -10,  -5,  -1,  -1, 0,  // 2
    0,   0,   1,   0,  -5,  -5,   0,   1,   0, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
});
inline constexpr const s8 (&KBSROD)[100] = KBSROD_T.v;
inline constexpr Table KCSROD_T = flip_ranks(KBSROD);
inline constexpr const s8 (&KCSROD)[100] = KCSROD_T.v;

// Pawns: unmoved centre pawns cost most, the sixth and seventh ranks pay.
inline constexpr Table PBSROD_T = flip_ranks({
    0,  0,  0,  0,   0,   0,  0,  0,  0, 0,
    0,  0,  0,  0,   0,   0,  0,  0,  0, 0,  // 8
    0, 40, 40, 40,  40,  40, 40, 40, 40, 0,  // 7
    0, 20, 20, 20,  20,  20, 20, 20, 20, 0,  // 6
    0,  2,  3,  4,   8,   8,  4,  3,  2, 0,  // 5
    0, -1, -1, -2,  -4,  -4, -2, -1, -1, 0,  // 4
    0, -2, -2, -4,  -8,  -8, -4, -2, -2, 0,  // 3
    0, -3, -3, -8, -20, -20, -8, -3, -3, 0,  // 2
    0,  0,  0,  0,   0,   0,  0,  0,  0, 0,  // 1
    0,  0,  0,  0,   0,   0,  0,  0,  0, 0,
});
inline constexpr const s8 (&PBSROD)[100] = PBSROD_T.v;
inline constexpr Table PCSROD_T = flip_ranks(PBSROD);
inline constexpr const s8 (&PCSROD)[100] = PCSROD_T.v;

// Knight, White: the advanced centre is favoured, the rim and the back
// rank are not.
inline constexpr Table SSRODB_T = flip_ranks({
    0,   0,   0,  0,  0,  0,  0,   0,   0, 0,
    0, -12,  -6, -2,  0,  0, -2,  -6, -12, 0,  // 8
    0,  -4,   0,  6, 10, 10,  6,   0,  -4, 0,  // 7
    0,  -3,   4, 14, 16, 16, 14,   4,  -3, 0,  // 6
    0,  -5,   4, 10, 14, 14, 10,   4,  -5, 0,  // 5
    0,  -6,   0,  6,  8,  8,  6,   0,  -6, 0,  // 4
    0,  -6,   0,  4,  4,  4,  4,   0,  -6, 0,  // 3
    0,  -7,  -4,  0,  0,  0,  0,  -4,  -7, 0,  // 2
    0, -18, -10, -8, -8, -8, -8, -10, -18, 0,  // 1
    0,   0,   0,  0,  0,  0,  0,   0,   0, 0,
});
inline constexpr const s8 (&SSRODB)[100] = SSRODB_T.v;

// Knight, Black: files b to g mirror SSRODB; files a and h have values of
// their own.
inline constexpr Table SSRODC_T = flip_ranks({
    0,   0,   0,  0,  0,  0,  0,   0,   0, 0,
    0, -15, -10, -8, -8, -8, -8, -10, -15, 0,  // 8
    0,  -6,  -4,  0,  0,  0,  0,  -4,  -6, 0,  // 7
    0,  -5,   0,  4,  4,  4,  4,   0,  -5, 0,  // 6
    0,  -5,   0,  6,  8,  8,  6,   0,  -5, 0,  // 5
    0,  -4,   4, 10, 14, 14, 10,   4,  -4, 0,  // 4
    0,   0,   4, 14, 16, 16, 14,   4,   0, 0,  // 3
    0,  -3,   0,  6, 10, 10,  6,   0,  -3, 0,  // 2
    0, -10,  -6, -2,  0,  0, -2,  -6, -10, 0,  // 1
    0,   0,   0,  0,  0,  0,  0,   0,   0, 0,
});
inline constexpr const s8 (&SSRODC)[100] = SSRODC_T.v;

// Bishop (both colours, middle game and endgame): centralisation.
inline constexpr Table GSROD_T = flip_ranks({
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0, -8, -4, -3, -3, -3, -3, -4, -8, 0,  // 8
    0, -4,  3,  2,  2,  2,  2,  3, -4, 0,  // 7
    0, -3,  2,  7,  7,  7,  7,  2, -3, 0,  // 6
    0, -2,  2,  7,  9,  9,  7,  2, -2, 0,  // 5
    0, -2,  2,  7,  9,  9,  7,  2, -2, 0,  // 4
    0, -3,  2,  7,  7,  7,  7,  2, -3, 0,  // 3
    0, -4,  3,  2,  2,  2,  2,  3, -4, 0,  // 2
    0, -8, -4, -3, -3, -3, -3, -4, -8, 0,  // 1
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
});
inline constexpr const s8 (&GSROD)[100] = GSROD_T.v;

// Rook, White: the seventh and eighth ranks pay most.
inline constexpr Table WBSROD_T = flip_ranks({
    0,   0,  0,  0,  0,  0,  0,  0,   0, 0,
    0,  30, 30, 30, 30, 30, 30, 30,  30, 0,  // 8
    0,  30, 30, 30, 30, 30, 30, 30,  30, 0,  // 7
    0,  10, 10, 10, 10, 10, 10, 10,  10, 0,  // 6
    0,  -1,  0,  0,  0,  0,  0,  0,  -1, 0,  // 5
    0,  -2,  0,  0,  0,  0,  0,  0,  -2, 0,  // 4
    0,  -3,  0,  0,  0,  0,  0,  0,  -3, 0,  // 3
    0,  -5,  0,  0,  3,  3,  0,  0,  -5, 0,  // 2
    0, -10, -4,  2,  4,  4,  2, -4, -10, 0,  // 1
    0,   0,  0,  0,  0,  0,  0,  0,   0, 0,
});
inline constexpr const s8 (&WBSROD)[100] = WBSROD_T.v;
// Black: the flip, with b8 and g8 lower than White's b1 and g1.
inline constexpr Table WCSROD_T = flip_with(WBSROD, {{82, -5}, {87, -5}});
inline constexpr const s8 (&WCSROD)[100] = WCSROD_T.v;

// Queen, White: the seventh rank and the centre files.
inline constexpr Table HBSROD_T = flip_ranks({
    0,   0,  0,  0,  0,  0,  0,  0,   0, 0,
    0,  15, 15, 15, 15, 15, 15, 15,  15, 0,  // 8
    0,  20, 20, 20, 20, 20, 20, 20,  20, 0,  // 7
    0,   0,  2,  4, 10, 10,  4,  2,   0, 0,  // 6
    0,   0,  2,  4, 10, 10,  4,  2,   0, 0,  // 5
    0,   0,  2,  4, 10, 10,  4,  2,   0, 0,  // 4
    0,  -2,  0,  2,  4,  4,  2,  0,  -3, 0,  // 3
    0,  -5, -2,  0,  2,  2,  0, -2,  -5, 0,  // 2
    0, -10, -8, -5, -3, -3, -5, -8, -10, 0,  // 1
    0,   0,  0,  0,  0,  0,  0,  0,   0, 0,
});
inline constexpr const s8 (&HBSROD)[100] = HBSROD_T.v;
// Black: the flip, with h7 higher than White's h2.
inline constexpr Table HCSROD_T = flip_with(HBSROD, {{78, -3}});
inline constexpr const s8 (&HCSROD)[100] = HCSROD_T.v;

// ---- Endgame ----

// King (both colours): to the centre.  f7 is 1 where f2 and c7 are 0.
inline constexpr Table KKONC_T = flip_ranks({
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0, -8, -6, -4, -3, -3, -4, -6, -8, 0,  // 8
    0, -5, -1,  0,  0,  0,  1, -1, -5, 0,  // 7
    0, -3,  0,  8, 10, 10,  8,  0, -3, 0,  // 6
    0, -3,  0, 10, 14, 14, 10,  0, -3, 0,  // 5
    0, -3,  0, 10, 14, 14, 10,  0, -3, 0,  // 4
    0, -3,  0,  8, 10, 10,  8,  0, -3, 0,  // 3
    0, -5, -1,  0,  0,  0,  0, -1, -5, 0,  // 2
    0, -8, -6, -4, -3, -3, -4, -6, -8, 0,  // 1
    0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
});
inline constexpr const s8 (&KKONC)[100] = KKONC_T.v;

// Pawns: the same on every file, steeply rising towards promotion.
inline constexpr Table PBKONC_T = flip_ranks({
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 8
    0,  50,  50,  50,  50,  50,  50,  50,  50, 0,  // 7
    0,  25,  25,  25,  25,  25,  25,  25,  25, 0,  // 6
    0,  10,  10,  10,  10,  10,  10,  10,  10, 0,  // 5
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 4
    0,  -5,  -5,  -5,  -5,  -5,  -5,  -5,  -5, 0,  // 3
    0, -10, -10, -10, -10, -10, -10, -10, -10, 0,  // 2
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,
});
inline constexpr const s8 (&PBKONC)[100] = PBKONC_T.v;
inline constexpr Table PCKONC_T = flip_ranks(PBKONC);
inline constexpr const s8 (&PCKONC)[100] = PCKONC_T.v;

// Queen, rook and knight in the endgame: engine A's tables (the knight's
// is engine A's middle-game knight table).
inline constexpr const s8 (&HKONC)[100] = korvelan::HKONC;
inline constexpr const s8 (&WKONC)[100] = korvelan::WKONC;
inline constexpr const s8 (&SKONC)[100] = korvelan::SSROD;

// clang-format on

}  // namespace braskovel
