// Engine A's capture estimate: standing pat, defended and undefended
// victims, the quick test, promotions, en passant, the king's captures,
// the king-capture value and the scan order of both colours.
#include <gtest/gtest.h>

#include "tests/test_korvelan_gen_position.h"

namespace {

using namespace korvelan;

// Puts the position and plain piece values (pawn 100, knight 300, bishop
// 310, rook 500, queen 900, Black the negatives), so that a position and
// its colour flip score exactly opposite.
bool set_plain(const std::string& fen) {
  const bool black = testpos::set_fen(fen);
  const int values[6] = {10000, 100, 300, 310, 500, 900};
  for (int k = 0; k < 6; ++k) {
    WART[W_KING + k] = values[k];
    WART[B_KING + k] = -values[k];
  }
  return black;
}

int estimate_white(int beta, int d) { return TYLKOBICIAB(PL, BP, WYJ, beta, d); }
int estimate_black(int alfa, int d) { return TYLKOBICIAC(PL, CP, WYJ, alfa, d); }

// Cases told for White to move; each is also run flipped, Black to move,
// with the bound and the score negated, and must give the negated result.
TEST(KorvelanCaptureEstimate, CasesOfBothColours) {
  struct Case {
    const char* what;
    const char* fen;
    int beta, d, expected;
  };
  const Case cases[] = {
      {"no captures, low bound", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", -500, 0, 0},
      {"no captures, high bound", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 500, 0, 0},
      {"defended cheaper victims only: d above beta comes back", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", 40, 50,
       50},
      {"knight takes an undefended rook", "4k3/8/8/4r3/8/5N2/8/4K3 w - - 0 1", 10000, 0, 500},
      {"knight takes a defended rook", "4k3/8/3p4/4r3/8/5N2/8/4K3 w - - 0 1", 10000, 0, 200},
      {"quick test: rook minus knight already reaches beta", "4k3/8/3p4/4r3/8/5N2/8/4K3 w - - 0 1", 150, 0, 500},
      {"queen takes a defended pawn: standing pat is better", "4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", 10000, 0, 0},
      {"en passant counts a pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 10000, 0, 100},
      {"pawn takes an undefended rook on the last rank, no quick test", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, 0,
       1300},
      {"pawn step to an undefended last-rank square", "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", 10000, 0, 800},
      {"pawn step to an attacked last-rank square: d - P", "k6r/4P3/8/8/8/8/8/4K3 w - - 0 1", -200, 0, -100},
      {"the same below standing pat", "k6r/4P3/8/8/8/8/8/4K3 w - - 0 1", 10000, 0, 0},
      {"king ignores a defended knight", "4k3/8/8/8/1p6/2n5/3K4/8 w - - 0 1", 10000, 0, 0},
      {"king takes an undefended knight", "4k3/8/8/8/8/2n5/3K4/8 w - - 0 1", 10000, 0, 300},
      {"king next to the enemy king", "8/8/8/8/8/8/2k5/3K4 w - - 0 1", 10000, 0, 10000},
      {"knight can take the king", "8/8/8/8/3k4/5N2/8/K7 w - - 0 1", 10000, 0, 10000},
      {"pawn can take the king", "8/8/8/8/3k4/2P5/8/K7 w - - 0 1", 10000, 0, 10000},
      {"an earlier capture reaching beta wins over a later king capture", "3r4/8/4N3/8/k7/8/8/R3K3 w - - 0 1", 100,
       0, 500},
      {"without that bound the king capture comes", "3r4/8/4N3/8/k7/8/8/R3K3 w - - 0 1", 10000, 0, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_plain(c.fen);
    EXPECT_EQ(estimate_white(c.beta, c.d), c.expected);
    set_plain(testpos::flip_fen(c.fen));
    EXPECT_EQ(estimate_black(-c.beta, -c.d), -c.expected);
  }
}

// With two captures that both reach the bound, the first in the scan order
// is returned: each colour's own direction orders decide which.
TEST(KorvelanCaptureEstimate, DirectionOrders) {
  struct Case {
    const char* what;
    const char* fen;
    int expected;  // with bound 0 and d = 0
  };
  const Case white[] = {
      {"pawn: a + 9 first", "4k3/8/8/2n1r3/3P4/8/8/4K3 w - - 0 1", 300},
      {"bishop: +11 first", "4k3/8/1r6/4n3/3B4/8/8/4K3 w - - 0 1", 300},
      {"rook: +10 first", "4k3/8/8/3n4/3Rr3/8/8/4K3 w - - 0 1", 300},
      {"queen: +11, +9, +10", "4k3/8/2nbr3/3Q4/8/8/8/4K3 w - - 0 1", 500},
  };
  for (const Case& c : white) {
    SCOPED_TRACE(c.what);
    set_plain(c.fen);
    EXPECT_EQ(estimate_white(0, 0), c.expected);
  }
  const Case black[] = {
      {"pawn: a - 9 first", "4k3/8/8/3p4/2R1N3/8/8/4K3 b - - 0 1", -300},
      {"bishop: -11 first", "4k3/8/8/3b4/4N3/1R6/8/4K3 b - - 0 1", -500},
      {"rook: -10 first", "4k3/8/8/8/3rR3/3N4/8/4K3 b - - 0 1", -300},
      {"queen: -10 before -11", "4k3/8/8/8/3q4/2NB4/8/4K3 b - - 0 1", -310},
  };
  for (const Case& c : black) {
    SCOPED_TRACE(c.what);
    set_plain(c.fen);
    EXPECT_EQ(estimate_black(0, 0), c.expected);
  }
}

// With the values the rebuild gives an uneven position, every term takes
// the entry of the very piece concerned.
TEST(KorvelanCaptureEstimate, UsesEachPiecesOwnValue) {
  // White is a queen up: the rebuild lowers White's values, raises Black's.
  testpos::set_fen("4k3/8/3p4/4r3/8/5N2/8/3QK2Q w - - 0 1");
  ASSERT_NE(WART[12], -WART[20]);
  EXPECT_EQ(estimate_white(10000, 7), 7 - WART[20] - WART[10]);
  testpos::set_fen("4k2q/8/5n2/8/4R3/3P4/8/4K3 b - - 0 1");
  ASSERT_NE(WART[12], -WART[20]);
  EXPECT_EQ(estimate_black(-10000, 7), 7 - WART[12] - WART[18]);
  // The empty en-passant square is worth the enemy pawn's own entry.
  testpos::set_fen("4k3/8/8/3pP3/8/8/8/Q3K3 w - d6 0 1");
  EXPECT_EQ(estimate_white(10000, 0), -WART[B_PAWN]);
}

}  // namespace
