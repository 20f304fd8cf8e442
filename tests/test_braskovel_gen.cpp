// Engine B's attack test and full move list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "braskovel/gen15.h"
#include "core/geometry.h"
#include "korvelan/gen7.h"
#include "tests/position_fixture.h"
#include "tests/test_braskovel_gen_fixture.h"

using namespace braskovel;
using genb_fixture::flip_position;
using genb_fixture::set_fen;
using position_fixture::flip_move_text;

namespace {

std::string square_text(int s) {
  char t[2];
  square_to_text(s, t);
  return std::string(t, 2);
}

// Four-character text of a move of the given side, castling as the king's move.
std::string move_text(RUCH m, bool white) {
  const s8(*list)[2] = white ? BP : CP;
  int home = white ? 15 : 85;
  if (m.napole == KING_SIDE) return square_text(home) + square_text(home + 2);
  if (m.napole == QUEEN_SIDE) return square_text(home) + square_text(home - 2);
  return square_text(list[(int)m.nr][1]) + square_text(m.napole);
}


struct Lists {
  int result = 0;
  std::vector<std::string> quiet, captures;
  std::vector<RUCH> quiet_moves, capture_moves;
};

// Runs the generator of one side on the global position.
Lists generate(bool white) {
  RUCH ru[ROZMIARLISTY], bi[ROZMIARLISTY];
  int ilb = 0;
  Lists l;
  l.result = white ? SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb) : SUPERRUCHYC(PL, CP, ru, bi, WYJ, &ilb);
  if (l.result < 0) return l;
  for (int i = 0; i < l.result; ++i) {
    l.quiet.push_back(move_text(ru[i], white));
    l.quiet_moves.push_back(ru[i]);
  }
  for (int i = 0; i < ilb; ++i) {
    l.captures.push_back(move_text(bi[i], white));
    l.capture_moves.push_back(bi[i]);
  }
  return l;
}

std::vector<std::string> sorted_mirror(std::vector<std::string> v) {
  for (auto& t : v) t = flip_move_text(t);
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

bool contains(const std::vector<std::string>& v, const std::string& t) {
  return std::find(v.begin(), v.end(), t) != v.end();
}

// Independent attack test: does a piece of the given colour attack a?
// Works on rank and file numbers only, without the target tables.
bool reference_attack(bool white, int a) {
  int ar = rank_of(a), af = file_of(a);
  for (int q = 11; q <= 88; ++q) {
    s8 v = PL[q];
    if (v == BORDER || v == EMPTY) continue;
    if (white != is_white_piece(v)) continue;
    int kind = white ? v : v - 8;
    int dr = ar - rank_of(q), df = af - file_of(q);
    int adr = std::abs(dr), adf = std::abs(df);
    if (adr == 0 && adf == 0) continue;
    switch (kind) {
      case W_PAWN:
        if (adf == 1 && dr == (white ? 1 : -1)) return true;
        break;
      case W_KNIGHT:
        if ((adr == 1 && adf == 2) || (adr == 2 && adf == 1)) return true;
        break;
      case W_KING:
        if (adr <= 1 && adf <= 1) return true;
        break;
      default: {
        bool diagonal = adr == adf, straight = adr == 0 || adf == 0;
        bool moves_diagonally = kind == W_BISHOP || kind == W_QUEEN;
        bool moves_straight = kind == W_ROOK || kind == W_QUEEN;
        if (!((diagonal && moves_diagonally) || (straight && moves_straight))) break;
        int step = 10 * (dr > 0) - 10 * (dr < 0) + (df > 0) - (df < 0);
        int s = q + step;
        while (s != a && PL[s] == EMPTY) s += step;
        if (s == a) return true;
      }
    }
  }
  return false;
}

class BraskovelGen : public ::testing::Test {
 protected:
  void SetUp() override { build_geometry(); }
};

TEST_F(BraskovelGen, AttackTestAgreesWithDirectGeometryOnRandomBoards) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    genb_fixture::random_position(rng, 4 + round % 24);
    for (int s = 11; s <= 88; ++s) {
      if (PL[s] == BORDER) continue;
      ASSERT_EQ(ODBICIAB(PL, s), reference_attack(true, s) ? 1 : 0) << "round " << round << " square " << s;
      ASSERT_EQ(ODBICIAC(PL, s), reference_attack(false, s) ? 1 : 0) << "round " << round << " square " << s;
    }
  }
}

TEST_F(BraskovelGen, AttackTestAgreesWithEngineAOnRandomBoards) {
  std::mt19937 rng(2468);
  for (int round = 0; round < 3000; ++round) {
    genb_fixture::random_position(rng, 2 + round % 30);
    for (int s = 11; s <= 88; ++s) {
      if (PL[s] == BORDER) continue;
      ASSERT_EQ(ODBICIAB(PL, s), korvelan::ODBICIAB(s)) << "round " << round << " square " << s;
      ASSERT_EQ(ODBICIAC(PL, s), korvelan::ODBICIAC(s)) << "round " << round << " square " << s;
    }
  }
}

// Without castling rights engine B's list is engine A's list of the same
// name, entry for entry.
TEST_F(BraskovelGen, ListsEqualEngineAsWithoutCastling) {
  std::mt19937 rng(1357);
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    genb_fixture::random_position(rng, 2 + round % 30);
    if (round % 3 == 0) {
      // An en-passant square behind a random pawn that has just stepped.
      for (int s = 41; s <= 58; ++s)
        if (PL[s] == (s < 50 ? W_PAWN : B_PAWN) && PL[s + (s < 50 ? -10 : 10)] == EMPTY) {
          WYJ[s < 50 ? 2 : 3] = static_cast<s8>(s + (s < 50 ? -10 : 10));
          break;
        }
    }
    for (bool white : {true, false}) {
      RUCH ru_b[ROZMIARLISTY], bi_b[ROZMIARLISTY], ru_a[korvelan::QUIET_CAPACITY], bi_a[korvelan::CAPTURE_CAPACITY];
      int ilb_b = 0;
      s8 ilb_a = 0;
      int nb = white ? SUPERRUCHYB(PL, BP, ru_b, bi_b, WYJ, &ilb_b) : SUPERRUCHYC(PL, CP, ru_b, bi_b, WYJ, &ilb_b);
      int na = white ? korvelan::SUPERRUCHYB(PL, BP, ru_a, bi_a, WYJ, &ilb_a)
                     : korvelan::SUPERRUCHYC(PL, CP, ru_a, bi_a, WYJ, &ilb_a);
      if (nb >= korvelan::QUIET_CAPACITY) continue;  // beyond engine A's room
      ASSERT_EQ(nb, na) << "round " << round;
      if (nb < 0) continue;
      ASSERT_EQ(ilb_b, ilb_a) << "round " << round;
      for (int i = 0; i < nb; ++i) ASSERT_TRUE(ru_b[i] == ru_a[i]) << "round " << round << " quiet " << i;
      for (int i = 0; i < ilb_b; ++i) ASSERT_TRUE(bi_b[i] == bi_a[i]) << "round " << round << " capture " << i;
      ++compared;
    }
  }
  EXPECT_GT(compared, 2000);  // most boards give full lists, not a king capture
}

TEST_F(BraskovelGen, AttackTestReadsTheBoardItIsGiven) {
  set_fen("4k3/8/8/8/8/8/8/4K3 w - -");
  s8 other[100];
  std::copy(PL, PL + 100, other);
  other[54] = B_ROOK;  // d5, on a copy only
  EXPECT_EQ(ODBICIAC(other, 14), 1);
  EXPECT_EQ(ODBICIAC(PL, 14), 0);
}

TEST_F(BraskovelGen, AttackTestCases) {
  struct Case {
    const char* fen;
    int square;
    int white, black;  // expected ODBICIAB, ODBICIAC
  } cases[] = {
      // Only the first occupied square of a line decides.
      {"4k3/8/8/8/8/4Q3/4R3/7K w - -", 15, 1, 0},
      {"4k3/8/8/8/8/4Q3/4n3/7K w - -", 15, 0, 0},
      // Pawn d4 attacks c5 and e5, not d5 nor c3.
      {"4k3/8/8/8/3P4/8/8/K7 w - -", 53, 1, 0},
      {"4k3/8/8/8/3P4/8/8/K7 w - -", 55, 1, 0},
      {"4k3/8/8/8/3P4/8/8/K7 w - -", 54, 0, 0},
      {"4k3/8/8/8/3P4/8/8/K7 w - -", 33, 0, 0},
      // Black pawn d5 attacks c4 and e4, not c6.
      {"4k3/8/8/3p4/8/8/8/K7 w - -", 43, 0, 1},
      {"4k3/8/8/3p4/8/8/8/K7 w - -", 63, 0, 0},
      // A king next to the square attacks it in every direction.
      {"8/8/8/8/3k4/8/8/K7 w - -", 55, 0, 1},
      {"8/8/8/8/3k4/8/8/K7 w - -", 33, 0, 1},
      // Corner a1: knights on b3 and c2 reach it, one on b2 does not.
      {"4k3/8/8/8/8/1N6/8/4K3 w - -", 11, 1, 0},
      {"4k3/8/8/8/8/8/2n5/4K3 w - -", 11, 0, 1},
      {"4k3/8/8/8/8/8/1n6/4K3 w - -", 11, 0, 0},
      // A queen far along a diagonal behind empty squares.
      {"4k3/8/8/8/8/8/8/q3K2Q w - -", 81, 1, 1},
      {"4k3/8/8/3n4/8/8/8/q3K2Q w - -", 81, 0, 1},
      {"7k/8/8/8/8/8/8/q3K3 w - -", 88, 0, 1},
  };
  for (const auto& c : cases) {
    set_fen(c.fen);
    EXPECT_EQ(ODBICIAB(PL, c.square), c.white) << c.fen << " square " << c.square;
    EXPECT_EQ(ODBICIAC(PL, c.square), c.black) << c.fen << " square " << c.square;
  }
}

TEST_F(BraskovelGen, StartPositionListsFollowThePieceLists) {
  set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Lists w = generate(true);
  std::vector<std::string> expected_white = {
      "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
      "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1c3", "b1a3", "g1h3", "g1f3"};
  EXPECT_EQ(w.result, 20);
  EXPECT_EQ(w.quiet, expected_white);
  EXPECT_TRUE(w.captures.empty());
  Lists b = generate(false);
  std::vector<std::string> expected_black = {
      "h7h6", "h7h5", "g7g6", "g7g5", "f7f6", "f7f5", "e7e6", "e7e5", "d7d6", "d7d5",
      "c7c6", "c7c5", "b7b6", "b7b5", "a7a6", "a7a5", "g8f6", "g8h6", "b8a6", "b8c6"};
  EXPECT_EQ(b.result, 20);
  EXPECT_EQ(b.quiet, expected_black);
  EXPECT_TRUE(b.captures.empty());
}

// Castling for White as written, then for Black on the mirrored position.
TEST_F(BraskovelGen, CastlingByAttackTests) {
  struct Case {
    const char* fen;
    bool king_side, queen_side;
    const char* why;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true, "free"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", false, true, "king-side right missing"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", true, false, "queen-side right missing"},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", false, true, "f1 attacked"},
      {"4k3/8/8/8/8/7n/8/R3K2R w KQ -", false, true, "g1 attacked"},
      {"4r1k1/8/8/8/8/8/8/R3K2R w KQ -", false, false, "in check"},
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", true, true, "b1 attacked but empty"},
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", true, false, "c1 attacked"},
      {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", true, false, "d1 attacked"},
      {"4k2r/8/8/8/8/8/8/R3K2R w KQ -", true, true, "h1 rook attacked"},
      {"r3k3/8/8/8/8/8/8/R3K2R w KQ -", true, true, "a1 rook attacked"},
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ -", false, false, "b1 and g1 occupied"},
      {"4k3/8/8/8/8/8/8/R3KB1R w KQ -", false, true, "f1 occupied"},
      {"4k3/8/8/8/8/8/8/R4K1R w KQ -", false, false, "king not on e1"},
      {"4k3/8/8/8/8/8/8/1R2K1R1 w KQ -", false, false, "rooks not at home"},
  };
  for (const auto& c : cases) {
    for (bool white : {true, false}) {
      set_fen(c.fen);
      if (!white) flip_position();
      Lists l = generate(white);
      ASSERT_GE(l.result, 0) << c.why;
      std::string k = white ? "e1g1" : "e8g8", q = white ? "e1c1" : "e8c8";
      EXPECT_EQ(contains(l.quiet, k), c.king_side) << c.why << (white ? " (White)" : " (Black)");
      EXPECT_EQ(contains(l.quiet, q), c.queen_side) << c.why << (white ? " (White)" : " (Black)");
      // A castling entry names its rook and comes before the rook's own moves.
      for (std::size_t i = 0; i < l.quiet_moves.size(); ++i) {
        RUCH m = l.quiet_moves[i];
        if (m.napole != KING_SIDE && m.napole != QUEEN_SIDE) continue;
        const s8(*list)[2] = white ? BP : CP;
        int rook_home = (white ? 10 : 80) + (m.napole == KING_SIDE ? 8 : 1);
        EXPECT_EQ(list[(int)m.nr][1], rook_home) << c.why;
        EXPECT_TRUE(i == 0 || l.quiet_moves[i - 1].nr != m.nr ||
                    l.quiet_moves[i - 1].napole == KING_SIDE)
            << c.why;
      }
    }
  }
}

TEST_F(BraskovelGen, KingInCheckListsAllItsSteps) {
  set_fen("4r1k1/8/8/8/8/8/8/4K3 w - -");
  Lists w = generate(true);
  std::vector<std::string> expected = {"e1e2", "e1f2", "e1f1", "e1d1", "e1d2"};
  EXPECT_EQ(w.quiet, expected);
  set_fen("4r1k1/8/8/8/8/8/8/4K3 w - -");
  flip_position();
  Lists b = generate(false);
  EXPECT_EQ(sorted(b.quiet), sorted_mirror(expected));
}

// Pawn moves of White as written and of Black on the mirrored board.
TEST_F(BraskovelGen, PawnRules) {
  struct Case {
    const char* fen;
    int pawn;  // square of the White pawn looked at
    std::vector<std::string> quiet, captures;
  } cases[] = {
      {"4k3/8/8/8/8/8/P7/4K3 w - -", 21, {"a2a3", "a2a4"}, {}},
      {"4k3/8/8/8/8/n7/P7/4K3 w - -", 21, {}, {}},
      {"4k3/8/8/8/n7/8/P7/4K3 w - -", 21, {"a2a3"}, {}},
      {"4k3/8/8/8/8/1n6/P7/4K3 w - -", 21, {"a2a3", "a2a4"}, {"a2b3"}},
      {"4k3/P7/8/8/8/8/8/4K3 w - -", 71, {}, {"a7a8"}},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - -", 71, {}, {"a7b8", "a7a8"}},
      {"n3k3/P7/8/8/8/8/8/4K3 w - -", 71, {}, {}},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 55, {"e5e6"}, {"e5d6"}},
      {"4k3/8/8/2Pp4/8/8/8/4K3 w - d6", 53, {"c5c6"}, {"c5d6"}},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - -", 55, {"e5e6"}, {}},
      {"4k3/8/2b1n3/3P4/8/8/8/4K3 w - -", 54, {"d5d6"}, {"d5c6", "d5e6"}},
      {"4k3/8/8/8/8/2P5/1P6/4K3 w - -", 22, {"b2b3", "b2b4"}, {}},
      {"4k3/8/8/8/8/8/1P6/4K3 w - -", 22, {"b2b3", "b2b4"}, {}},
  };
  for (const auto& c : cases) {
    for (bool white : {true, false}) {
      set_fen(c.fen);
      int pawn = c.pawn;
      if (!white) {
        flip_position();
        pawn = genb_fixture::mirror(pawn);
      }
      Lists l = generate(white);
      ASSERT_GE(l.result, 0) << c.fen;
      std::string from = square_text(pawn);
      std::vector<std::string> quiet, captures;
      for (auto& t : l.quiet)
        if (t.substr(0, 2) == from) quiet.push_back(t);
      for (auto& t : l.captures)
        if (t.substr(0, 2) == from) captures.push_back(t);
      // Black's two captures come in the other order (a - 9 first).
      if (white) {
        EXPECT_EQ(quiet, c.quiet) << c.fen;
        EXPECT_EQ(captures, c.captures) << c.fen;
      } else {
        std::vector<std::string> mirrored = c.quiet;
        for (auto& t : mirrored) t = flip_move_text(t);
        EXPECT_EQ(quiet, mirrored) << c.fen << " (Black)";
        EXPECT_EQ(sorted(captures), sorted_mirror(c.captures)) << c.fen << " (Black)";
      }
    }
  }
}

TEST_F(BraskovelGen, ReachingTheEnemyKingGivesMinusOne) {
  const char* cases[] = {
      "8/8/8/3k4/4P3/8/8/K7 w - -",      // pawn
      "8/8/8/3k4/8/4N3/8/K7 w - -",      // knight
      "8/8/8/3k4/8/8/6B1/K7 w - -",      // bishop
      "8/8/8/3k4/8/8/8/K2R4 w - -",      // rook
      "8/8/8/3k4/8/8/8/K6Q w - -",       // queen
      "8/8/8/8/8/8/1k6/K7 w - -",        // king
      "8/8/8/3k4/8/8/N7/K2R4 w - -",     // a knight's captures first, then the rook
  };
  for (const char* fen : cases) {
    set_fen(fen);
    EXPECT_EQ(generate(true).result, -1) << fen;
    set_fen(fen);
    flip_position();
    EXPECT_EQ(generate(false).result, -1) << fen << " mirrored";
  }
}

TEST_F(BraskovelGen, CapturedEntriesProduceNothingAndKeepIndexes) {
  set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  PL[12] = EMPTY;  // b1 knight taken inside a search
  BP[9][0] = BP[9][1] = 0;
  Lists w = generate(true);
  std::vector<std::string> tail = {"a1b1", "g1h3", "g1f3"};
  EXPECT_EQ(w.result, 19);
  EXPECT_EQ(std::vector<std::string>(w.quiet.begin() + 16, w.quiet.end()), tail);
  EXPECT_EQ(w.quiet_moves[17].nr, 14);  // the g1 knight keeps its index
}

// Number of quiet moves of the sliders of one side, counted ray by ray.
int count_slider_quiet(bool white) {
  int n = 0;
  for (int q = 11; q <= 88; ++q) {
    s8 v = PL[q];
    if (v == BORDER || v == EMPTY || is_white_piece(v) != white) continue;
    int kind = white ? v : v - 8;
    for (int d : {11, 9, 10, 1, -1, -11, -9, -10}) {
      bool diag = d == 11 || d == 9 || d == -11 || d == -9;
      if ((diag && kind != W_BISHOP && kind != W_QUEEN) || (!diag && kind != W_ROOK && kind != W_QUEEN)) continue;
      for (int s = q + d; PL[s] == EMPTY; s += d) ++n;
    }
  }
  return n;
}

TEST_F(BraskovelGen, ListsAreBoundedAtTheirCapacity) {
  // Fourteen queens and a rook: far more quiet moves than one list holds.
  const char* full = "7k/6pp/K7/8/QQQQQQQ1/8/8/QQQQQQQR w - -";
  constexpr int GUARD = 8;
  for (bool white : {true, false}) {
    set_fen(full);
    if (!white) flip_position();
    ASSERT_GT(count_slider_quiet(white), ROZMIARLISTY);
    RUCH ru[ROZMIARLISTY + GUARD], bi[ROZMIARLISTY + GUARD];
    for (auto& m : ru) m = RUCH{77, 77};
    for (auto& m : bi) m = RUCH{77, 77};
    int ilb = 0;
    int n = white ? SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb) : SUPERRUCHYC(PL, CP, ru, bi, WYJ, &ilb);
    EXPECT_EQ(n, ROZMIARLISTY);
    EXPECT_GT(ilb, 0);
    EXPECT_LT(ilb, ROZMIARLISTY);
    for (int i = ROZMIARLISTY; i < ROZMIARLISTY + GUARD; ++i) EXPECT_TRUE((ru[i] == RUCH{77, 77}));
    for (int i = ilb; i < ROZMIARLISTY + GUARD; ++i) EXPECT_TRUE((bi[i] == RUCH{77, 77}));
  }
  // With the h-file open the last piece, the h1 rook, reaches the king after
  // the quiet list has filled up: the result is still -1.
  const char* reach = "7k/6p1/K7/8/QQQQQQQ1/8/8/QQQQQQQR w - -";
  for (bool white : {true, false}) {
    set_fen(reach);
    if (!white) flip_position();
    ASSERT_GT(count_slider_quiet(white) - 6, ROZMIARLISTY);  // the queens' alone
    RUCH ru[ROZMIARLISTY + GUARD], bi[ROZMIARLISTY + GUARD];
    for (auto& m : ru) m = RUCH{77, 77};
    int ilb = 0;
    int n = white ? SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb) : SUPERRUCHYC(PL, CP, ru, bi, WYJ, &ilb);
    EXPECT_EQ(n, -1);
    for (int i = ROZMIARLISTY; i < ROZMIARLISTY + GUARD; ++i) EXPECT_TRUE((ru[i] == RUCH{77, 77}));
  }
}

// White's moves on a board and Black's on the mirrored board are the same
// moves seen from the other side (the orders differ on purpose).
TEST_F(BraskovelGen, TwinsAgreeOnMirroredRandomBoards) {
  std::mt19937 rng(777);
  for (int round = 0; round < 2000; ++round) {
    genb_fixture::random_position(rng, 4 + round % 24);
    s8 before[100];
    std::copy(PL, PL + 100, before);
    Lists w = generate(true);
    ASSERT_TRUE(std::equal(PL, PL + 100, before));
    flip_position();
    Lists b = generate(false);
    ASSERT_EQ(w.result < 0, b.result < 0) << "round " << round;
    if (w.result < 0) continue;
    ASSERT_EQ(sorted(w.quiet), sorted_mirror(b.quiet)) << "round " << round;
    ASSERT_EQ(sorted(w.captures), sorted_mirror(b.captures)) << "round " << round;
  }
}

}  // namespace
