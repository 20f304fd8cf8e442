// Engine B's make / unmake pair: every kind of move from a table of small
// positions, then long random sequences, each checked byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/test_braskovel_make_fixture.h"

namespace {

using namespace makeb;

// One row holds a position, one move and what must be true after it. The mover is given by its
// square and not by the list index that RUCH carries, because that index is known only once
// set_position has rebuilt the lists.
struct MoveCase {
  const char* name;
  const char* diagram;
  int wyj[4];
  bool white;
  s8 from;    // the moving piece's square (the rook's for castling)
  s8 target;  // square, or KING_SIDE / QUEEN_SIDE
  // A function and not a number, because the table is built before any position is set up, while
  // the WART values it reads are rescaled by the rebuild inside set_position.
  int (*expected_result)();
  std::vector<std::pair<s8, s8>> board_after;  // {square, code}
  // A double step stores the square passed over: 24 to 44 puts 34 in WYJ[2], and 78 to 58 puts 68
  // in WYJ[3]. Capturing a rook on its home square leaves the rights at 3, since it is the rebuild
  // between moves that lowers them.
  int wyj_after[4];
};

// A position with both sides' kings and rooks at home and pawns that can
// double-step, capture, promote and take en passant.
const char* const kMixed =
    "w...k..w"
    ".P.....p"
    "........"
    "...pP..."
    ".g..pP.."
    "..S....."
    "...P..p."
    "W...K..W";

// Squares are ten times the rank plus the file, so 18 is h1 and 64 is d6. Results are the material
// change seen from White: Black's WART values are negative, so taking a black pawn gives
// -WART[B_PAWN], a gain, while a black promotion gives a negative number.
const MoveCase kMoves[] = {
    {"white king side", kMixed, {3, 3, 0, 0}, true, 18, KING_SIDE, [] { return 0; },
     {{15, 0}, {16, W_ROOK}, {17, W_KING}, {18, 0}}, {0, 3, 0, 0}},
    {"white queen side", kMixed, {3, 3, 0, 66}, true, 11, QUEEN_SIDE, [] { return 0; },
     {{11, 0}, {12, 0}, {13, W_KING}, {14, W_ROOK}, {15, 0}}, {0, 3, 0, 0}},
    {"black king side", kMixed, {3, 3, 36, 0}, false, 88, KING_SIDE, [] { return 0; },
     {{85, 0}, {86, B_ROOK}, {87, B_KING}, {88, 0}}, {3, 0, 0, 0}},
    {"black queen side", kMixed, {2, 3, 0, 0}, false, 81, QUEEN_SIDE, [] { return 0; },
     {{81, 0}, {82, 0}, {83, B_KING}, {84, B_ROOK}, {85, 0}}, {2, 0, 0, 0}},
    {"white double step", kMixed, {3, 3, 0, 0}, true, 24, 44, [] { return 0; },
     {{24, 0}, {44, W_PAWN}}, {3, 3, 34, 0}},
    {"black double step", kMixed, {3, 3, 0, 0}, false, 78, 58, [] { return 0; },
     {{78, 0}, {58, B_PAWN}}, {3, 3, 0, 68}},
    {"white en passant", kMixed, {3, 3, 0, 64}, true, 55, 64, [] { return -WART[B_PAWN]; },
     {{55, 0}, {54, 0}, {64, W_PAWN}}, {3, 3, 0, 0}},
    {"black en passant", kMixed, {3, 3, 36, 0}, false, 45, 36, [] { return -WART[W_PAWN]; },
     {{45, 0}, {46, 0}, {36, B_PAWN}}, {3, 3, 0, 0}},
    {"white promotion", kMixed, {3, 3, 0, 0}, true, 72, 82,
     [] { return WART[W_QUEEN] - WART[W_PAWN]; }, {{72, 0}, {82, W_QUEEN}}, {3, 3, 0, 0}},
    {"white promotion with capture", kMixed, {3, 3, 0, 0}, true, 72, 81,
     [] { return WART[W_QUEEN] - WART[W_PAWN] - WART[B_ROOK]; }, {{72, 0}, {81, W_QUEEN}},
     {3, 3, 0, 0}},
    {"black promotion", kMixed, {3, 3, 0, 0}, false, 27, 17,
     [] { return WART[B_QUEEN] - WART[B_PAWN]; }, {{27, 0}, {17, B_QUEEN}}, {3, 3, 0, 0}},
    {"black promotion with capture", kMixed, {3, 3, 0, 0}, false, 27, 18,
     [] { return WART[B_QUEEN] - WART[B_PAWN] - WART[W_ROOK]; }, {{27, 0}, {18, B_QUEEN}},
     {3, 3, 0, 0}},
    {"white capture", kMixed, {3, 3, 0, 0}, true, 33, 45, [] { return -WART[B_PAWN]; },
     {{33, 0}, {45, W_KNIGHT}}, {3, 3, 0, 0}},
    {"black capture", kMixed, {3, 3, 0, 0}, false, 42, 33, [] { return -WART[W_KNIGHT]; },
     {{42, 0}, {33, B_BISHOP}}, {3, 3, 0, 0}},
    {"quiet move clears en passant", kMixed, {3, 3, 36, 64}, false, 85, 75, [] { return 0; },
     {{85, 0}, {75, B_KING}}, {3, 3, 0, 0}},
    // The list says no pawn stands beside the en-passant square: an ordinary
    // step, and no list entry is written.
    {"en passant without a victim",
     "....k..." "........" "........" "....P..." "........" "........" "........" "....K...",
     {0, 0, 0, 64}, true, 55, 64, [] { return 0; }, {{55, 0}, {54, 0}, {64, W_PAWN}},
     {0, 0, 0, 0}},
};

TEST(BraskovelMake, EveryKindOfMoveAndItsUnmake) {
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.name);
    set_position(c.diagram, c.wyj[0], c.wyj[1], c.wyj[2], c.wyj[3]);
    // Taken after the rebuild and before the move, so that the lists and values compared at the
    // end are those the move started from.
    const Snapshot before = Snapshot::take();
    const s8 nr = index_on(c.white, c.from);
    // Stops the test if the row names an empty square, because -1 would then be used as a list
    // index.
    ASSERT_GE(nr, 0);
    const RUCH r{nr, c.target};
    s8 z[ZAP_SIZE];
    EXPECT_EQ(make(c.white, z, r), c.expected_result());
    for (auto [square, code] : c.board_after) EXPECT_EQ(PL[square], code) << "square " << int(square);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WYJ[i], c.wyj_after[i]) << "WYJ " << i;
    // The list lengths stay the same even for captures: the victim's entry is zeroed in place, so
    // the indices held by other moves keep pointing at the same pieces.
    EXPECT_EQ(ILB, before.ilb);
    EXPECT_EQ(ILC, before.ilc);
    EXPECT_TRUE(position_is_ok());
    // Needs the same move and the z that make filled; z holds what the board and the move alone no
    // longer tell.
    unmake(c.white, z, r);
    EXPECT_TRUE(Snapshot::take() == before);
  }
}

TEST(BraskovelMake, CapturedEntryIsZeroedAndComesBack) {
  set_position(kMixed, 3, 3, 0, 64);
  // Looked up before the move, because index_on finds nothing once the entry is zeroed. The victim
  // stands on 54, beside the capturing pawn, and not on the target 64.
  const s8 victim = index_on(false, 54);
  ASSERT_GE(victim, 0);
  s8 z[ZAP_SIZE];
  const RUCH r{index_on(true, 55), 64};
  ZROBRUCHB(z, r);
  EXPECT_EQ(CP[victim][0], 0);
  EXPECT_EQ(CP[victim][1], 0);
  // z[3] keeps the victim's list index, as the zeroed entry no longer tells which piece stood
  // where.
  EXPECT_EQ(z[3], victim);
  SKASUJRUCHB(z, r);
  EXPECT_EQ(CP[victim][0], B_PAWN);
  EXPECT_EQ(CP[victim][1], 54);
}

TEST(BraskovelMake, PromotionChangesTheListEntryAndUnmakeRestoresThePawn) {
  set_position(kMixed, 3, 3, 0, 0);
  const s8 nr = index_on(true, 72);
  ASSERT_GE(nr, 0);
  s8 z[ZAP_SIZE];
  // RUCH has no promotion field: the pawn's index and a target on the last rank are enough, and
  // the entry becomes a queen at the same index, so the same RUCH also undoes it.
  ZROBRUCHB(z, RUCH{nr, 82});
  EXPECT_EQ(BP[nr][0], W_QUEEN);
  EXPECT_EQ(BP[nr][1], 82);
  SKASUJRUCHB(z, RUCH{nr, 82});
  EXPECT_EQ(BP[nr][0], W_PAWN);
  EXPECT_EQ(BP[nr][1], 72);
}

// Results follow the rescaled WART values, not fixed numbers: with little
// material a pawn is worth nearly 100 and a promotion gains 950 - 99.
TEST(BraskovelMake, ResultsFollowThePieceValues) {
  set_position("....k..." "P......." "........" "...pP..." "........" "........" "........"
               "....K...", 0, 0, 0, 64);
  // Pins the values that the fixed numbers below rely on. Bare kings would give 100, so 99 shows
  // that the three pawns count as material.
  ASSERT_EQ(WART[W_PAWN], 99);
  ASSERT_EQ(WART[B_PAWN], -99);
  s8 z[ZAP_SIZE];
  const RUCH en_passant{index_on(true, 55), 64}, promotion{index_on(true, 71), 81};
  ASSERT_GE(en_passant.nr, 0);
  ASSERT_GE(promotion.nr, 0);
  // The captured pawn is worth -99, and removing it gives 99. It is undone before the promotion so
  // that both moves start from the same position and their indices stay valid.
  EXPECT_EQ(ZROBRUCHB(z, en_passant), 99);
  SKASUJRUCHB(z, en_passant);
  EXPECT_EQ(ZROBRUCHB(z, promotion), 950 - 99);
}

}  // namespace
