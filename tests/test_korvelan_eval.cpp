// Engine A's positional score OCPOZ and otwartalinia: hand-counted small
// positions for the terms that are easy to get wrong, and a colour-flip
// test over many random positions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/board.h"
#include "core/geometry.h"
#include "korvelan/korvelan.h"
#include "korvelan/ocenapoz4.h"
#include "tests/position_fixture.h"

using namespace korvelan;
using position_fixture::START;
using position_fixture::flip_diagram;

namespace {

class Eval : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { build_geometry(); }

  // Puts a diagram (64 letters a8 .. h1, '.' empty) on the board and
  // rebuilds the lists; phases and mobility counts are set by the test.
  static void put(const std::string& diagram, int stanb, int stanc, int mob_b = 0, int mob_c = 0) {
    ASSERT_EQ(diagram.size(), 64u);
    position_fixture::put_diagram(diagram);
    WYJ[0] = WYJ[1] = WYJ[2] = WYJ[3] = 0;
    skroctablice();
    STANB = static_cast<s8>(stanb);
    STANC = static_cast<s8>(stanc);
    ILOSCPOLB = static_cast<s8>(mob_b);
    ILOSCPOLC = static_cast<s8>(mob_c);
  }

  static int score() { return OCPOZ(PL, BP, CP); }
};

}  // namespace

// Every White term of the start position meets its Black mirror, in every
// phase, as long as both mobility counts agree; unequal counts show alone.
TEST_F(Eval, StartPositionScoresZeroInEveryPhase) {
  put(START, 0, 0, 31, 5);  // the opening has no mobility term
  EXPECT_EQ(score(), 0);
  put(START, 1, 1, 20, 20);
  EXPECT_EQ(score(), 0);
  put(START, 2, 2, 20, 20);
  EXPECT_EQ(score(), 0);
  put(START, 1, 1, 7, 4);
  EXPECT_EQ(score(), 3);
  put(START, 2, 2, 7, 4);  // 7 / 2 - 4 / 2
  EXPECT_EQ(score(), 1);
  put(START, 2, 2, 4, 7);
  EXPECT_EQ(score(), -1);
}

TEST_F(Eval, StartPositionPhasesComeFromTheBookkeeping) {
  put(START, 1, 1);
  R = 0;
  wstawstan();
  EXPECT_EQ(STANB, 0);
  EXPECT_EQ(STANC, 0);
  EXPECT_EQ(score(), 0);
}

// King -3, pawn 8 (table) + 5 (own king three squares away) - 20
// (isolated), Black king +3.
TEST_F(Eval, EndgameKingAndPawnScoresMinusSeven) {
  put("....k..."
      "........"
      "........"
      "........"
      "....P..."
      "........"
      "........"
      "....K...",
      2, 2);
  EXPECT_EQ(score(), -7);
}

// White king e1 and a lone pawn a4; Black's king e8 is scored in the
// opening, where it counts 0, so the score is White's part alone.
TEST_F(Eval, IsolatedPawnCostsNothingInTheOpeningFifteenInTheMiddleTwentyInTheEndgame) {
  const std::string lone_a4 =
      "....k..."
      "........"
      "........"
      "........"
      "P......."
      "........"
      "........"
      "....K...";
  put(lone_a4, 0, 0);
  EXPECT_EQ(score(), 0);
  // King -2 (table) -5 (open file); pawn 2 (table) + 8 - 5 (distance to
  // e8) - 15 (isolated) + 10 (passed).
  put(lone_a4, 1, 0);
  EXPECT_EQ(score(), -7);
  // King -3; pawn 6 (table) + 8 - 5 (distance to e1) - 20 (isolated).
  put(lone_a4, 2, 0);
  EXPECT_EQ(score(), -14);
  // A b-pawn beside it removes both isolations (and adds its own terms).
  put("....k..."
      "........"
      "........"
      "........"
      "P......."
      "........"
      ".P......"
      "....K...",
      2, 0);
  // a4 pawn 6 + 3; b2 pawn 1 + 8 - 3 (distance to e1); king -3.
  EXPECT_EQ(score(), 12);
}

// Pawns a2, a3, a4: the rearmost pays nothing for doubling, the middle one
// -25 and the front one -50.
TEST_F(Eval, TripledPawnsInTheEndgame) {
  put("....k..."
      "........"
      "........"
      "........"
      "P......."
      "P......."
      "P......."
      "....K...",
      2, 2);
  // King -3; a2: 1 + 4 - 20; a3: 3 + 4 - 25 - 20; a4: 6 + 3 - 50 - 20;
  // Black king +3.
  EXPECT_EQ(score(), -114);
}

// In the middle game a pawn on its king's file or next to it scores its
// closeness to that king and no table value; two files away it reads
// PBSROD and its distance to the enemy king.  Black stays in the opening:
// its mobility count is not read.
TEST_F(Eval, PawnNearOwnKingIgnoresTheTableInMixedPhases) {
  // King g1: 1 (table) - 5 (open file). Pawn f5: 10 - 4 (distance to g1)
  // - 15 (isolated) + 10 (passed); PBSROD f5 = 8 is not read.
  put("....k..."
      "........"
      "........"
      ".....P.."
      "........"
      "........"
      "........"
      "......K.",
      1, 0, 7, 9);
  EXPECT_EQ(score(), 7 - 4 + 1);
  // Pawn e5: PBSROD 12 + 8 - 3 (distance to e8) - 15 + 10.
  put("....k..."
      "........"
      "........"
      "....P..."
      "........"
      "........"
      "........"
      "......K.",
      1, 0, 7, 9);
  EXPECT_EQ(score(), 7 - 4 + 12);
}

// The border beside the a-file counts as occupied, so one piece on b4
// blocks a bishop on a3.  Black's knight on b4 scores 0 in the opening.
TEST_F(Eval, BishopOnTheAFileIsBlockedByOnePiece) {
  const struct {
    const char* diagram;
    int stanb;
    int expected;
  } cases[] = {
      // bishop -2 (table) -3 (blocked); king 0
      {"....k..."
       "........"
       "........"
       "........"
       ".s......"
       "G......."
       "........"
       "....K...",
       0, -5},
      {"....k..."
       "........"
       "........"
       "........"
       "........"
       "G......."
       "........"
       "....K...",
       0, -2},
      // bishop -3 (table) -2 (blocked) + 8 - 6 (distance to e8); king -7
      {"....k..."
       "........"
       "........"
       "........"
       ".s......"
       "G......."
       "........"
       "....K...",
       1, -10},
      {"....k..."
       "........"
       "........"
       "........"
       "........"
       "G......."
       "........"
       "....K...",
       1, -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    put(c.diagram, c.stanb, 0);
    EXPECT_EQ(score(), c.expected);
  }
}

// Opening: the h1 rook has the queen on g1 and the border beside it (-3),
// passes the queen leftwards (+3) and stops at the f1 rook (+5); the f1
// rook is blocked by king and queen (-3) and its scan stops at the king.
TEST_F(Eval, OpeningRookScansLeftPastTheQueenToTheRook) {
  put("....k..."
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "....KWHW",
      0, 0);
  // h1: -3 - 3 + 3 + 5; g1 queen -3; f1: 0 - 3; king 0.
  EXPECT_EQ(score(), 2 - 3 - 3);
  // Middle game: both rooks blocked at the sides (-4 each) and on open
  // files (+6 +7); f1 sees the h1 rook past the queen (+4).  f1: -4 + 13 +
  // 1 + 4; g1 queen 11 + 2 - 5; h1: -4 + 13 - 2; king -7; Black king +7.
  put("....k..."
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "....KWHW",
      1, 1);
  EXPECT_EQ(score(), 14 + 8 + 7 - 7 + 7);
  // Mirrored for Black the scan runs leftwards as well.
  put("....kwhw"
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "....K...",
      0, 0);
  EXPECT_EQ(score(), -(2 - 3 - 3));
}

// Passed pawns compare square numbers: on one rank an enemy pawn on the
// file to the left of a White pawn (to the right of a Black one) does not
// stop it, one on the other side does.
TEST_F(Eval, PassedPawnTestComparesSquareNumbers) {
  // White e5 and Black d5 both count as passed.  White: king a1 -5; pawn
  // 12 + 8 - 5 (distance to a8) - 15 + 10.  Black: king -5; pawn 4 + 8 - 5
  // (distance to a1) - 15 + 10.
  put("k......."
      "........"
      "........"
      "...pP..."
      "........"
      "........"
      "........"
      "K.......",
      1, 1);
  EXPECT_EQ(score(), 8);
  // Black pawn on f5 instead: neither is passed.  Black pawn 2 + 8 - 6
  // - 15.
  put("k......."
      "........"
      "........"
      "....Pp.."
      "........"
      "........"
      "........"
      "K.......",
      1, 1);
  EXPECT_EQ(score(), 11);
}

// The rook's file scan runs upwards for both colours: a Black rook below
// its own queen earns +8, a White rook above its queen earns nothing.
TEST_F(Eval, RookFileScanRunsUpwardsForBothColours) {
  // White king -8; Black king -8, rook a5 -2 + 5 (open file) + 8, queen
  // a7 +2 (open file) - 4.
  put(".......k"
      "h......."
      "........"
      "w......."
      "........"
      "........"
      "........"
      ".......K",
      2, 2);
  EXPECT_EQ(score(), -9);
  // The colour-flipped position: the White rook a4 looks away from its
  // queen on a2.
  put(".......k"
      "........"
      "........"
      "........"
      "W......."
      "........"
      "H......."
      ".......K",
      2, 2);
  EXPECT_EQ(score(), 1);
}

// Two positions counted term by term in each phase (both sides in the same
// phase, White's mobility 10 and Black's 3): kings with pawn shelter,
// knights and bishops with pawn contacts, rooks with open files and pairs,
// queens, backward, defended, doubled, isolated and passed pawns.
TEST_F(Eval, HandCountedPositionsInEachPhase) {
  const std::string quiet =
      "....k..."
      "........"
      "........"
      "...p..p."
      "...P.G.."
      "..S....."
      ".P...PPP"
      "...HW.K.";
  const std::string contacts =
      ".......k"
      "........"
      "....p..."
      "...pS..."
      "...pP..."
      "...Gp.H."
      "..P.P..."
      ".K...W.W";
  const struct {
    const std::string& diagram;
    int phase;
    int expected;
  } cases[] = {
      // White 15 (king 10 with three shelter pawns, knight 5, bishop 4,
      // rook 6 passing its queen, backward d4 -12, others -4 + 2 + 2 + 2);
      // Black -12 (backward d5).
      {quiet, 0, 27},
      // White 55 + 10 (rook e1 on the open file 15, f2 g2 h2 shelter 9
      // each), Black -24 + 3.
      {quiet, 1, 86},
      // White -9 + 5 (10 / 2), Black -34 + 1 (3 / 2).
      {quiet, 2, 29},
      // White -42 (backward c2 and e2, doubled e2), Black -16.
      {contacts, 0, -26},
      // White 18 + 10 (rook f1 +4 for the h1 rook, queen g3 on the open
      // file, doubled e2 -20), Black 13 + 3 (pawns defended in Black's
      // direction).
      {contacts, 1, 12},
      // White -62 + 5 (e4 doubled over e2 -25, backward c2 and e2), Black
      // 10 + 1 (d4 and e3 doubled -25 each).
      {contacts, 2, -68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diagram + " phase " + std::to_string(c.phase));
    put(c.diagram, c.phase, c.phase, 10, 3);
    EXPECT_EQ(score(), c.expected);
  }
}

// A captured piece keeps a {0, 0} entry inside a search: it is skipped,
// and the score equals that of the rebuilt lists without the piece.
TEST_F(Eval, CapturedEntriesAreSkipped) {
  for (int phase = 0; phase <= 2; ++phase) {
    SCOPED_TRACE(phase);
    put(START, phase, phase, 10, 10);
    PL[17] = EMPTY;  // g1 knight gone, its entry zeroed
    for (int i = 0; i < ILB; ++i)
      if (BP[i][1] == 17) BP[i][0] = BP[i][1] = 0;
    PL[74] = EMPTY;  // d7 pawn gone
    for (int i = 0; i < ILC; ++i)
      if (CP[i][1] == 74) CP[i][0] = CP[i][1] = 0;
    const int in_search = score();
    skroctablice();
    STANB = STANC = static_cast<s8>(phase);
    EXPECT_EQ(score(), in_search);
  }
}

TEST_F(Eval, OpenFileMeansNoPawnOnRanksOneToSeven) {
  put(START, 0, 0);
  for (int f = 1; f <= 8; ++f) EXPECT_FALSE(otwartalinia(PL, f));
  put("r...k..."
      "...p...."
      "........"
      "........"
      "........"
      "......P."
      "........"
      "W...K..W",
      0, 0);
  const bool expected[9] = {false, true, true, true, false, true, true, false, true};
  for (int f = 1; f <= 8; ++f) EXPECT_EQ(otwartalinia(PL, f), expected[f]) << "file " << f;
}

namespace {

char at(const std::string& d, int file, int rank) { return d[8 * (8 - rank) + file - 1]; }

// Positions where the score is knowingly not colour-symmetric: a queen on
// g1 or g8 (the shared endgame queen table), a rook and an own queen on one
// file (the upward file scan), or pawns of both colours side by side on a
// rank (the square-number passed test).
bool has_known_asymmetry(const std::string& d) {
  if (at(d, 7, 1) == 'H' || at(d, 7, 1) == 'h' || at(d, 7, 8) == 'H' || at(d, 7, 8) == 'h') return true;
  for (int f = 1; f <= 8; ++f) {
    bool wr = false, wq = false, br = false, bq = false;
    for (int r = 1; r <= 8; ++r) {
      const char c = at(d, f, r);
      wr |= c == 'W', wq |= c == 'H', br |= c == 'w', bq |= c == 'h';
    }
    if ((wr && wq) || (br && bq)) return true;
  }
  for (int r = 2; r <= 7; ++r)
    for (int f = 1; f < 8; ++f) {
      const char a = at(d, f, r), b = at(d, f + 1, r);
      if ((a == 'P' && b == 'p') || (a == 'p' && b == 'P')) return true;
    }
  return false;
}

// A random position: both kings and up to 15 other pieces a side, pawns on
// ranks 2 to 7 only.
std::string random_position(std::mt19937& rng) {
  std::string d(64, '.');
  auto empty_square = [&](bool pawn) {
    for (;;) {
      const int k = static_cast<int>(rng() % 64);
      if (pawn && (k < 8 || k >= 56)) continue;
      if (d[k] == '.') return k;
    }
  };
  d[empty_square(false)] = 'K';
  d[empty_square(false)] = 'k';
  const char* pieces = "PPPPPPPPSSGGWWH";
  for (const char* side : {"W", "B"}) {
    const int n = static_cast<int>(rng() % 16);
    for (int i = 0; i < n; ++i) {
      char c = pieces[rng() % 15];
      const int k = empty_square(c == 'P');
      if (*side == 'B') c = static_cast<char>(c - 'A' + 'a');
      d[k] = c;
    }
  }
  return d;
}

}  // namespace

// Mirroring the board and swapping colours, phases and mobility counts
// negates the score: this checks every Black term against its White twin.
TEST_F(Eval, ColourFlipNegatesTheScore) {
  std::mt19937 rng(20240611);
  int checked = 0;
  while (checked < 3000) {
    const std::string d = random_position(rng);
    if (has_known_asymmetry(d)) continue;
    const int stanb = static_cast<int>(rng() % 3), stanc = static_cast<int>(rng() % 3);
    const int mob_b = static_cast<int>(rng() % 60), mob_c = static_cast<int>(rng() % 60);
    put(d, stanb, stanc, mob_b, mob_c);
    const int original = score();
    put(flip_diagram(d), stanc, stanb, mob_c, mob_b);
    ASSERT_EQ(score(), -original) << d << " phases " << stanb << stanc;
    ++checked;
  }
}

// The excluded features do break the symmetry, each by its own amount.
TEST_F(Eval, ColourFlipDiffersOnlyWhereTheTermsAreKnowinglyOneSided) {
  const struct {
    const char* diagram;
    int phase;
    int sum;  // score(position) + score(flipped position)
  } cases[] = {
      // Queen on g1 in the endgame: -2 for White, -4 for the Black twin.
      {"k......."
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "K.....H.",
       2, -2 + 4},
      // Rook a2 under its queen a4: +8 for White only.
      {"k......."
       "........"
       "........"
       "........"
       "H......."
       "........"
       "W......."
       "......K.",
       1, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.diagram);
    put(c.diagram, c.phase, c.phase);
    const int original = score();
    put(flip_diagram(c.diagram), c.phase, c.phase);
    EXPECT_EQ(original + score(), c.sum);
  }
}
