// Engine B's capture estimate at the horizon.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "braskovel/gen15.h"
#include "core/geometry.h"
#include "tests/test_braskovel_gen_fixture.h"

using namespace braskovel;
using genb_fixture::flip_position;
using genb_fixture::mirror;
using genb_fixture::set_fen;

namespace {

constexpr int INF = 1000000;

// Values that are not exact negatives of each other, so that a rule taking
// the wrong colour's entry shows.
constexpr int P = 90, N = 315, B = 335, R = 500, Q = 950;
constexpr int p = -91, n = -317, b = -338, r = -503, q = -957;

void set_uneven_values() {
  std::fill(WART, WART + 22, 0);
  WART[8] = 10000;
  WART[9] = P, WART[10] = N, WART[11] = B, WART[12] = R, WART[13] = Q;
  WART[16] = -10000;
  WART[17] = p, WART[18] = n, WART[19] = b, WART[20] = r, WART[21] = q;
}

void set_even_values() {
  set_uneven_values();
  for (int c = 17; c <= 21; ++c) WART[c] = -WART[c - 8];
}

// Keeps only the piece on square s in its side's list, so that one rule is
// seen alone; the rest of the board stays as it is.
void only_piece(bool white, int s) {
  s8(*list)[2] = white ? BP : CP;
  list[0][0] = PL[s];
  list[0][1] = static_cast<s8>(s);
  (white ? ILB : ILC) = 1;
}

int estimate(bool white, int bound, int d) {
  s8 before[100];
  std::copy(PL, PL + 100, before);
  int e = white ? TYLKOBICIAB(PL, BP, WYJ, bound, d) : TYLKOBICIAC(PL, CP, WYJ, bound, d);
  EXPECT_TRUE(std::equal(PL, PL + 100, before)) << "board not restored";
  return e;
}

struct Case {
  const char* fen;
  int only;  // square of the one capturing piece looked at, 0 for the whole list
  int beta, d;
  int expected;
  const char* why;
};

// White to move; each case also runs for Black on the mirrored board with
// even values, where the result must be the mirror image.
const Case cases[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 10, 37, 37, "no captures: d, whatever beta"},
    {"4k3/8/4q3/8/4R3/8/8/K3r3 w - -", 45, INF, 0, -q - R, "lifted rook: the e1 rook behind it defends e6"},
    {"4k3/8/4q3/3P4/4R3/8/8/K3r3 w - -", 45, INF, 0, -q - R - p, "and a White pawn on d5 takes back"},
    {"4k3/8/4q3/5P2/4R3/8/8/K3r3 w - -", 45, INF, 0, -q - R - p, "and a White pawn on f5 takes back"},
    {"4k3/8/4q3/8/4R3/8/8/K7 w - -", 45, INF, 0, -q, "undefended queen"},
    {"4k3/8/4r3/8/3N4/8/8/K7 w - -", 44, INF, 0, -r, "knight takes an undefended rook"},
    {"4k3/5p2/4r3/8/3N4/8/8/K7 w - -", 44, INF, 0, -r - N, "knight takes a defended rook"},
    {"4k3/5p2/4r3/8/3N4/8/8/K7 w - -", 44, -r - N, 0, -r, "quick test returns before the attack test"},
    {"4k3/5p2/4r3/8/3N4/8/8/K7 w - -", 44, -r - N + 1, 0, -r - N, "quick test misses by one"},
    {"4k3/3p4/4p3/8/8/8/8/K3Q3 w - -", 15, INF, 5, 5, "queen takes a defended pawn: stand pat"},
    {"4k3/3p4/4p3/8/8/8/8/K3Q3 w - -", 15, 40, 50, 50, "d above beta, every capture worse: d"},
    {"4k3/5p2/4n3/3P1P2/8/8/8/K7 w - -", 54, INF, 0, -n, "pawn onto a + 11 with a pawn on a + 2"},
    {"4k3/5p2/4n3/3P4/8/8/8/K7 w - -", 54, INF, 0, -n - P, "pawn onto a + 11, defended, no pawn beside"},
    {"4k3/1p6/2n5/1P1P4/8/8/8/K7 w - -", 54, INF, 0, -n, "pawn onto a + 9 with a pawn on a - 2"},
    {"4k3/1p6/2n5/3P1P2/8/8/8/K7 w - -", 54, INF, 0, -n - P, "pawn onto a + 9: a pawn on a + 2 does not count"},
    {"rn2k3/1P6/8/8/8/8/8/K7 w - -", 72, INF, 0, -r + Q - P, "b7xa8 undefended promotes"},
    {"rn2k3/1P6/8/8/8/8/8/K7 w - -", 72, -r - P, 0, -r, "quick test applies on rank 8"},
    {"rn2k3/1P6/8/3b4/8/8/8/K7 w - -", 72, INF, 0, -r - P, "b7xa8 defended through the lifted pawn"},
    {"8/P6k/8/8/8/8/8/4K3 w - -", 71, INF, 0, Q - P, "step to a8 not attacked"},
    {"7r/P6k/8/8/8/8/8/R3K3 w - -", 71, INF, 0, 230, "a8 attacked and defended through the lifted pawn"},
    {"7r/P6k/8/8/8/8/8/4K3 w - -", 71, -100, 0, -P, "a8 attacked only"},
    {"4k3/8/8/3pP3/8/8/8/K7 w - d6", 55, INF, 0, -p, "en passant wins a Black pawn"},
    {"4k3/8/8/8/4n3/4K3/8/8 w - -", 35, INF, 0, -n, "king takes an undefended knight"},
    {"4k3/8/8/8/4n3/4K3/8/4r3 w - -", 35, INF, 0, 0, "defended through the king's own square: dropped"},
    {"8/8/8/8/3k4/4K3/8/8 w - -", 35, INF, 0, BICIEKROLAB, "king next to the king"},
    {"4k3/8/8/8/8/8/8/K3R3 w - -", 0, INF, 0, BICIEKROLAB, "rook reaches the king"},
    {"4k3/8/2N5/r7/8/8/8/K3R3 w - -", 0, 200, 0, -r, "an earlier capture reaching beta wins"},
    {"4k3/8/2N5/r7/8/8/8/K3R3 w - -", 0, INF, 0, BICIEKROLAB, "without the bound the king is taken"},
};

class BraskovelCapture : public ::testing::Test {
 protected:
  void SetUp() override { build_geometry(); }
};

TEST_F(BraskovelCapture, WhiteCases) {
  for (const auto& c : cases) {
    set_uneven_values();
    set_fen(c.fen);
    if (c.only) only_piece(true, c.only);
    EXPECT_EQ(estimate(true, c.beta, c.d), c.expected) << c.why;
  }
}

TEST_F(BraskovelCapture, BlackTwinMirrorsEveryCase) {
  for (const auto& c : cases) {
    set_even_values();
    set_fen(c.fen);
    if (c.only) only_piece(true, c.only);
    int white = estimate(true, c.beta, c.d);
    set_fen(c.fen);
    flip_position();
    if (c.only) only_piece(false, mirror(c.only));
    int bound = c.beta == INF ? -INF : -c.beta;
    EXPECT_EQ(estimate(false, bound, -c.d), -white) << c.why;
  }
}

// Black's own rules take White's entries where White's take Black's.
TEST_F(BraskovelCapture, BlackUsesTheOtherColoursValues) {
  struct BlackCase {
    const char* fen;
    int only;
    int alfa, d, expected;
    const char* why;
  } black_cases[] = {
      {"k7/8/8/8/3Pp3/8/8/4K3 b - d3", 45, -INF, 0, -P, "en passant wins a White pawn"},
      {"k3R3/8/8/4r3/3p4/4Q3/8/7K b - -", 55, -INF, 0, -Q - r - P, "lifted rook, own pawn d4 takes back"},
      {"r3k3/8/8/8/8/8/p6K/7R b - -", 21, -INF, 0, -230, "a1 attacked and defended through the lifted pawn"},
      {"k7/8/8/8/8/8/p7/4K3 b - -", 21, -INF, 0, q - p, "a1 not attacked"},
      {"k7/8/8/8/8/8/p7/1N2K3 b - -", 21, -INF, 0, -N + q - p, "a2xb1 undefended promotes"},
  };
  for (const auto& c : black_cases) {
    set_uneven_values();
    set_fen(c.fen);
    if (c.only) only_piece(false, c.only);
    EXPECT_EQ(estimate(false, c.alfa, c.d), c.expected) << c.why;
  }
}

// When two captures of one queen both reach the bound, the direction order
// decides which is returned: White looks at +11 before +10, Black at -10
// before -11 (not the mirror of White's order).
TEST_F(BraskovelCapture, QueenDirectionOrderDecidesEarlyReturns) {
  set_uneven_values();
  set_fen("4k3/3r4/5n2/8/3Q4/8/8/K7 w - -");
  only_piece(true, 44);
  EXPECT_EQ(estimate(true, 0, 0), -n);  // f6 knight (+11) before d7 rook (+10)
  set_fen("k7/8/8/3q4/8/8/N2R4/7K b - -");
  only_piece(false, 54);
  EXPECT_EQ(estimate(false, 0, 0), -R);  // d2 rook (-10) before a2 knight (-11)
}

// With no bound to stop the walk the result is the best over all captures,
// so the order of the walk does not matter and the twins must mirror.
TEST_F(BraskovelCapture, TwinsMirrorOnRandomBoards) {
  std::mt19937 rng(4242);
  set_even_values();
  for (int round = 0; round < 4000; ++round) {
    genb_fixture::random_position(rng, 6 + round % 24);
    int d = static_cast<int>(rng() % 400) - 200;
    int white = estimate(true, INF, d);
    flip_position();
    int black = estimate(false, -INF, -d);
    ASSERT_EQ(black, -white) << "round " << round;
  }
}

}  // namespace
