// Engine A's piece-square tables: one signed byte per mailbox square, per
// piece kind and game phase, and for most kinds per colour.  A White piece
// adds the value of its table at its square; a Black piece subtracts the
// value of the Black (or shared) table at its own square.
//
// Every table is written below as a board seen from White: the first row
// is the border rank 9, then rank 8 down to rank 1, then the border rank 0;
// each row runs from the border file 0 through a .. h to the border file 9.
// from_board() turns such a picture into square order (a1 = 11, h8 = 88).
// A Black twin is its White table turned upside down (rank 1 <-> 8, files
// unchanged), built by mirrored().
#pragma once

#include "core/board.h"

namespace korvelan {

// One table in square order.
struct PieceSquareTable {
  s8 v[100];
};

// Turns a table upside down: rank r goes to rank 9 - r, files unchanged.
constexpr PieceSquareTable flip_ranks(const PieceSquareTable& t) {
  PieceSquareTable out{};
  for (int rank = 0; rank < 10; ++rank)
    for (int file = 0; file < 10; ++file) out.v[10 * (9 - rank) + file] = t.v[10 * rank + file];
  return out;
}

// Square order of a table written as a board with rank 9 on top: the
// picture's row k holds rank 9 - k.
constexpr PieceSquareTable from_board(const PieceSquareTable& picture) { return flip_ranks(picture); }

// Black twin of a White table: the value at rank 9 - r equals White's at r.
constexpr PieceSquareTable mirrored(const PieceSquareTable& white) { return flip_ranks(white); }

namespace pst {

// ---------------------------------------------------------------- opening

inline constexpr PieceSquareTable KBDEB = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0, -60, -60, -60, -60, -60, -60, -60, -60, 0,  // 8
    0, -50, -50, -50, -50, -50, -50, -50, -50, 0,  // 7
    0, -40, -40, -40, -40, -40, -40, -40, -40, 0,  // 6
    0, -30, -30, -30, -30, -30, -30, -30, -30, 0,  // 5
    0, -20, -20, -20, -20, -20, -20, -20, -20, 0,  // 4
    0,  -8, -15, -15, -15, -15, -15, -15,  -8, 0,  // 3
    0,  -3,  -4,  -3,  -7,  -7,  -3,  -4,  -3, 0,  // 2
    0,   2,   3,   3,  -5,   0,  -5,   4,   2, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable KCDEB = mirrored(KBDEB);

inline constexpr PieceSquareTable BPDEB = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 8
    0,  10,  10,  10,  15,  15,  10,  10,  10, 0,  // 7
    0,   5,   5,   5,   8,   8,   5,   5,   5, 0,  // 6
    0,   2,   2,   3,   6,   6,   3,   2,   2, 0,  // 5
    0,   0,   0,   1,   3,   3,   1,   0,   0, 0,  // 4
    0,  -2,  -2,  -7,  -8,  -8,   0,   0,   0, 0,  // 3
    0,  -4,  -4, -10, -14, -15,   2,   2,   2, 0,  // 2
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable CPDEB = mirrored(BPDEB);

// Shared by both colours.
inline constexpr PieceSquareTable SDEB = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,  -8,  -7,  -6,  -6,  -6,  -6,  -7,  -8, 0,  // 8
    0,  -5,   0,   0,   0,   0,   0,   0,  -5, 0,  // 7
    0,  -3,   0,   4,   4,   4,   4,   0,  -3, 0,  // 6
    0,  -1,   0,   4,   6,   6,   4,   0,  -1, 0,  // 5
    0,  -1,   0,   4,   6,   6,   4,   0,  -1, 0,  // 4
    0,  -3,   0,   4,   4,   4,   4,   0,  -3, 0,  // 3
    0,  -5,   0,   0,   0,   0,   0,   0,  -5, 0,  // 2
    0,  -8,  -7,  -6,  -6,  -6,  -6,  -7,  -8, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});

// Both back ranks poor, the centre and the long diagonals good.
inline constexpr PieceSquareTable GBDEB = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,  -5,  -5,  -4,  -4,  -4,  -4,  -5,  -5, 0,  // 8
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 7
    0,  -2,   0,   1,   1,   1,   1,   0,  -2, 0,  // 6
    0,  -1,   1,   2,   4,   4,   2,   1,  -1, 0,  // 5
    0,  -1,   1,   4,   4,   4,   4,   1,  -1, 0,  // 4
    0,  -2,   3,   2,   1,   1,   2,   3,  -2, 0,  // 3
    0,  -3,   2,   0,   0,   0,   0,   2,  -3, 0,  // 2
    0,  -5,  -5,  -4,  -4,  -4,  -4,  -5,  -5, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable GCDEB = mirrored(GBDEB);

inline constexpr PieceSquareTable WBDEB = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,   3,   3,   3,   3,   3,   3,   3,   3, 0,  // 8
    0,   2,   2,   2,   2,   2,   2,   2,   2, 0,  // 7
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 6
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 5
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 4
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 3
    0,  -5,  -3,   0,   2,   2,   0,  -3,  -5, 0,  // 2
    0,  -3,  -2,   0,   3,   3,   0,  -2,  -3, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable WCDEB = mirrored(WBDEB);

inline constexpr PieceSquareTable HBDEB = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,   5,   5,   5,   5,   5,   5,   5,   5, 0,  // 8
    0,   4,   4,   4,   4,   4,   4,   4,   4, 0,  // 7
    0,   0,   0,   1,   1,   1,   1,   0,   0, 0,  // 6
    0,   0,   0,   1,   2,   2,   1,   0,   0, 0,  // 5
    0,   0,   0,   1,   2,   2,   1,   0,   0, 0,  // 4
    0,  -1,   0,   0,   0,   0,   0,   0,  -1, 0,  // 3
    0,  -3,  -1,   0,   0,   0,   0,  -1,  -3, 0,  // 2
    0,  -5,  -3,  -1,   0,   0,  -1,  -3,  -5, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable HCDEB = mirrored(HBDEB);

// ----------------------------------------------------------- middle game

inline constexpr PieceSquareTable KBSROD = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0, -50, -50, -50, -50, -50, -50, -50, -50, 0,  // 8
    0, -40, -40, -40, -40, -40, -40, -40, -40, 0,  // 7
    0, -30, -30, -30, -30, -30, -30, -30, -30, 0,  // 6
    0, -20, -20, -20, -20, -20, -20, -20, -20, 0,  // 5
    0, -10, -15, -15, -15, -15, -15, -15, -10, 0,  // 4
    0,  -2,  -4,  -6, -10, -10,  -6,  -4,  -2, 0,  // 3
    0,  -1,  -1,  -1,  -5,  -5,  -1,  -1,  -1, 0,  // 2
    0,   0,   1,   0,  -2,  -2,   0,   1,   0, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable KCSROD = mirrored(KBSROD);

// Read only for pawns more than one file away from their own king.
inline constexpr PieceSquareTable PBSROD = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 8
    0,  30,  30,  30,  30,  30,  30,  30,  30, 0,  // 7
    0,  12,  12,  12,  15,  15,  12,  12,  12, 0,  // 6
    0,   6,   6,   8,  12,  12,   8,   6,   6, 0,  // 5
    0,   2,   2,   2,   4,   4,   2,   2,   2, 0,  // 4
    0,   0,   0,  -2,  -2,  -2,   0,   0,   0, 0,  // 3
    0,  -2,  -2,  -6, -10, -10,  -2,  -2,  -2, 0,  // 2
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable PCSROD = mirrored(PBSROD);

// Shared; engine A also scores endgame knights with it.
inline constexpr PieceSquareTable SSROD = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,  -8,  -5,  -4,  -3,  -3,  -4,  -5,  -8, 0,  // 8
    0,  -6,   0,   1,   1,   1,   1,   0,  -6, 0,  // 7
    0,  -4,   1,   5,   5,   5,   5,   1,  -4, 0,  // 6
    0,  -2,   1,   5,   7,   7,   5,   1,  -2, 0,  // 5
    0,  -2,   1,   5,   7,   7,   5,   1,  -2, 0,  // 4
    0,  -4,   1,   5,   5,   5,   5,   1,  -4, 0,  // 3
    0,  -6,   0,   1,   1,   1,   1,   0,  -6, 0,  // 2
    0,  -8,  -5,  -4,  -3,  -3,  -4,  -5,  -8, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});

// Shared; engine A scores middle-game and endgame bishops with it.
inline constexpr PieceSquareTable GSROD = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,  -6,  -4,  -3,  -3,  -3,  -3,  -4,  -6, 0,  // 8
    0,  -4,   1,   0,   0,   0,   0,   1,  -4, 0,  // 7
    0,  -3,   0,   4,   4,   4,   4,   0,  -3, 0,  // 6
    0,  -3,   0,   4,   6,   6,   4,   0,  -3, 0,  // 5
    0,  -3,   0,   4,   6,   6,   4,   0,  -3, 0,  // 4
    0,  -3,   0,   4,   4,   4,   4,   0,  -3, 0,  // 3
    0,  -4,   1,   0,   0,   0,   0,   1,  -4, 0,  // 2
    0,  -6,  -4,  -3,  -3,  -3,  -3,  -4,  -6, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});

inline constexpr PieceSquareTable WBSROD = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,   5,   5,   5,   5,   5,   5,   5,   5, 0,  // 8
    0,   5,   6,   7,   7,   7,   7,   6,   5, 0,  // 7
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 6
    0,  -1,   0,   0,   0,   0,   0,   0,  -1, 0,  // 5
    0,  -2,   0,   0,   0,   0,   0,   0,  -2, 0,  // 4
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 3
    0,  -4,   0,   0,   2,   2,   0,   0,  -4, 0,  // 2
    0,  -2,   0,   1,   2,   2,   1,   0,  -2, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable WCSROD = mirrored(WBSROD);

inline constexpr PieceSquareTable HBSROD = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,   0,   3,   3,   3,   3,   3,   3,   0, 0,  // 8
    0,   4,   5,   6,   6,   6,   6,   5,   4, 0,  // 7
    0,   0,   1,   2,   3,   3,   2,   1,   0, 0,  // 6
    0,  -1,   0,   2,   3,   3,   2,   0,  -1, 0,  // 5
    0,  -1,   0,   2,   3,   3,   2,   0,  -1, 0,  // 4
    0,  -2,   0,   1,   2,   2,   1,   0,  -2, 0,  // 3
    0,  -3,  -1,   0,   2,   2,   0,  -1,  -3, 0,  // 2
    0,  -6,  -5,  -4,  -3,  -3,  -4,  -5,  -6, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable HCSROD = mirrored(HBSROD);

// ---------------------------------------------------------------- endgame

// Shared by both kings.
inline constexpr PieceSquareTable KKONC = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,  -8,  -6,  -4,  -3,  -3,  -4,  -6,  -8, 0,  // 8
    0,  -5,  -1,   0,   0,   0,   0,  -1,  -5, 0,  // 7
    0,  -3,   0,   6,   6,   6,   6,   0,  -3, 0,  // 6
    0,  -3,   0,   6,   8,   8,   6,   0,  -3, 0,  // 5
    0,  -3,   0,   6,   8,   8,   6,   0,  -3, 0,  // 4
    0,  -3,   0,   6,   6,   6,   6,   0,  -3, 0,  // 3
    0,  -5,  -1,   0,   0,   0,   0,  -1,  -5, 0,  // 2
    0,  -8,  -6,  -4,  -3,  -3,  -4,  -6,  -8, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});

inline constexpr PieceSquareTable PBKONC = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 8
    0,  40,  40,  40,  40,  40,  40,  40,  40, 0,  // 7
    0,  25,  25,  25,  25,  25,  25,  25,  25, 0,  // 6
    0,  12,  12,  12,  15,  15,  12,  12,  12, 0,  // 5
    0,   6,   6,   6,   8,   8,   6,   6,   6, 0,  // 4
    0,   3,   3,   3,   5,   5,   3,   3,   3, 0,  // 3
    0,   1,   1,  -1,  -3,  -3,   1,   1,   1, 0,  // 2
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});
inline constexpr PieceSquareTable PCKONC = mirrored(PBKONC);

// Shared by both queens, and deliberately not symmetric: g1 -2 but g8 -4,
// and b1 -4 against g1 -2 on the first rank.
inline constexpr PieceSquareTable HKONC = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,  -5,  -4,  -3,  -3,  -3,  -3,  -4,  -5, 0,  // 8
    0,  -4,   0,   1,   1,   1,   1,   0,  -4, 0,  // 7
    0,  -3,   1,   3,   3,   3,   3,   1,  -3, 0,  // 6
    0,  -3,   1,   3,   5,   5,   3,   1,  -3, 0,  // 5
    0,  -3,   1,   3,   5,   5,   3,   1,  -3, 0,  // 4
    0,  -3,   1,   3,   3,   3,   3,   1,  -3, 0,  // 3
    0,  -4,   0,   1,   1,   1,   1,   0,  -4, 0,  // 2
    0,  -5,  -4,  -3,  -3,  -3,  -3,  -2,  -5, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});

// Shared by both colours' rooks.
inline constexpr PieceSquareTable WKONC = from_board({{
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
    0,  -5,  -3,  -2,  -2,  -2,  -2,  -3,  -5, 0,  // 8
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 7
    0,  -2,   0,   2,   2,   2,   2,   0,  -2, 0,  // 6
    0,  -2,   0,   2,   3,   3,   2,   0,  -2, 0,  // 5
    0,  -2,   0,   2,   3,   3,   2,   0,  -2, 0,  // 4
    0,  -2,   0,   2,   2,   2,   2,   0,  -2, 0,  // 3
    0,  -3,   0,   0,   0,   0,   0,   0,  -3, 0,  // 2
    0,  -5,  -3,  -2,  -2,  -2,  -2,  -3,  -5, 0,  // 1
    0,   0,   0,   0,   0,   0,   0,   0,   0, 0,  //
}});

}  // namespace pst

// The tables as plain arrays indexed by square, the names the evaluation
// reads.  Each twin pair stands side by side.
inline constexpr const s8 (&KBDEB)[100] = pst::KBDEB.v;
inline constexpr const s8 (&KCDEB)[100] = pst::KCDEB.v;
inline constexpr const s8 (&BPDEB)[100] = pst::BPDEB.v;
inline constexpr const s8 (&CPDEB)[100] = pst::CPDEB.v;
inline constexpr const s8 (&SDEB)[100] = pst::SDEB.v;
inline constexpr const s8 (&GBDEB)[100] = pst::GBDEB.v;
inline constexpr const s8 (&GCDEB)[100] = pst::GCDEB.v;
inline constexpr const s8 (&WBDEB)[100] = pst::WBDEB.v;
inline constexpr const s8 (&WCDEB)[100] = pst::WCDEB.v;
inline constexpr const s8 (&HBDEB)[100] = pst::HBDEB.v;
inline constexpr const s8 (&HCDEB)[100] = pst::HCDEB.v;

inline constexpr const s8 (&KBSROD)[100] = pst::KBSROD.v;
inline constexpr const s8 (&KCSROD)[100] = pst::KCSROD.v;
inline constexpr const s8 (&PBSROD)[100] = pst::PBSROD.v;
inline constexpr const s8 (&PCSROD)[100] = pst::PCSROD.v;
inline constexpr const s8 (&SSROD)[100] = pst::SSROD.v;
inline constexpr const s8 (&GSROD)[100] = pst::GSROD.v;
inline constexpr const s8 (&WBSROD)[100] = pst::WBSROD.v;
inline constexpr const s8 (&WCSROD)[100] = pst::WCSROD.v;
inline constexpr const s8 (&HBSROD)[100] = pst::HBSROD.v;
inline constexpr const s8 (&HCSROD)[100] = pst::HCSROD.v;

inline constexpr const s8 (&KKONC)[100] = pst::KKONC.v;
inline constexpr const s8 (&PBKONC)[100] = pst::PBKONC.v;
inline constexpr const s8 (&PCKONC)[100] = pst::PCKONC.v;
inline constexpr const s8 (&HKONC)[100] = pst::HKONC.v;
inline constexpr const s8 (&WKONC)[100] = pst::WKONC.v;

static_assert(sizeof KBDEB == 100 && sizeof WKONC == 100);
static_assert(KBDEB[15] == 0 && KBDEB[17] == 4 && KBDEB[81] == -60, "rank 1 must land on squares 11..18");
static_assert(KCDEB[85] == 0 && KCDEB[87] == 4, "a Black twin reads White's rank 1 on rank 8");

}  // namespace korvelan
