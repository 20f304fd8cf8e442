// Engine B's list rebuild between moves: list order and fillers, king
// indices, piece values scaled by material, castling rights lowered.
#include <gtest/gtest.h>

#include <string>

#include "braskovel/braskovel.h"
#include "core/board.h"

namespace {

using namespace braskovel;

// Writes only the board and WYJ and leaves the lists as an earlier test left them. Each test calls
// skroctablice itself, which lets it damage the state first. TAB turns reading order into board
// squares: letter 0 goes to a8, square 81, and letter 56 to a1, square 11.
void set_board(const std::string& diagram, int w0, int w1) {
  ASSERT_EQ(diagram.size(), 64u);
  clear_board();
  for (int k = 0; k < 64; ++k) PL[TAB[k]] = piece_of_letter(diagram[k]);
  WYJ[0] = w0, WYJ[1] = w1, WYJ[2] = 0, WYJ[3] = 0;
}

const char* const kStart =
    "wsghkgsw" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "WSGHKGSW";

TEST(BraskovelRebuild, StartPositionListsAndValues) {
  set_board(kStart, 3, 3);
  skroctablice();
  ASSERT_EQ(ILB, 16);
  ASSERT_EQ(ILC, 16);
  // White from a2 to h2, then a1 to h1; Black from h7 to a7, then h8 to a8.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(BP[i][0], W_PAWN);
    EXPECT_EQ(BP[i][1], 21 + i);
    EXPECT_EQ(CP[i][0], B_PAWN);
    EXPECT_EQ(CP[i][1], 78 - i);
  }
  EXPECT_EQ(BP[8][1], 11);
  EXPECT_EQ(BP[15][1], 18);
  EXPECT_EQ(CP[8][1], 88);
  EXPECT_EQ(CP[15][1], 81);
  // Eight pawns come first, then the back rank: e1 is fifth from a1, giving 8 + 4 = 12. Black's
  // rank is read from h8, where e8 is fourth, giving 8 + 3 = 11.
  EXPECT_EQ(KROLB, 12);
  EXPECT_EQ(KROLC, 11);
  // Indexed by code - 8, in the order king, pawn, knight, bishop, rook, queen. A black code is the
  // white one plus 8 and has the negated value.
  const int white[6] = {10000, 80, 340, 350, 500, 950};
  for (int code = 8; code <= 13; ++code) {
    EXPECT_EQ(WART[code], white[code - 8]) << code;
    EXPECT_EQ(WART[code + 8], -white[code - 8]) << code + 8;
  }
  EXPECT_EQ(WART[0], 0);
  EXPECT_EQ(WYJ[0], 3);
  EXPECT_EQ(WYJ[1], 3);
}

// Material 43 of 86 gives m = 0.5; a lone rook (6 of 86) shows that the
// values are truncated towards zero on both sides (-98.6 gives -98).
TEST(BraskovelRebuild, ValuesFollowTheMaterial) {
  struct Case {
    const char* name;
    const char* diagram;
    int pawn, knight, bishop;
  };
  // Values run in a straight line between bare kings and full material: pawn 100 to 80, knight 290
  // to 340, bishop 320 to 350. At m = 0.5 that gives 90, 315 and 335; at 6/86 it gives 98.6, 293.5
  // and 322.1, cut to 98, 293 and 322.
  const Case cases[] = {
      {"half the material", "....k..." "....h..." "....w..." "....s..." "........" "..WW...."
                            "....H..." "....K...", 90, 315, 335},
      {"one rook", "....k..." "........" "........" "........" "........" "........"
                   "........" "W...K...", 98, 293, 322},
      {"bare kings", "....k..." "........" "........" "........" "........" "........"
                     "........" "....K...", 100, 290, 320},
  };
  for (const Case& c : cases) {
    set_board(c.diagram, 0, 0);
    skroctablice();
    EXPECT_EQ(WART[W_PAWN], c.pawn) << c.name;
    EXPECT_EQ(WART[W_KNIGHT], c.knight) << c.name;
    EXPECT_EQ(WART[W_BISHOP], c.bishop) << c.name;
    EXPECT_EQ(WART[B_PAWN], -c.pawn) << c.name;
    EXPECT_EQ(WART[B_KNIGHT], -c.knight) << c.name;
    EXPECT_EQ(WART[B_BISHOP], -c.bishop) << c.name;
    // Rook, queen and king do not scale: they have the same values here as in the start position.
    EXPECT_EQ(WART[W_ROOK], 500);
    EXPECT_EQ(WART[B_QUEEN], -950);
    EXPECT_EQ(WART[B_KING], -10000);
  }
}

TEST(BraskovelRebuild, FewerPiecesLeaveFillersAndAStaleBoardIsCompacted) {
  // Captured pieces are gone from the board but their entries were {0, 0}:
  // the rebuild compacts the lists and fills the rest with 253.
  set_board("....k..." "pppp...." "........" "........" "........" "........" "PP......"
            "....K...", 0, 0);
  // Spoils a list entry after the board is set, to show that the rebuild reads only the board and
  // ignores what the lists held.
  BP[5][0] = 0, BP[5][1] = 0;
  skroctablice();
  // Two pawns and a king for White, four pawns and a king for Black. The kings stand on the back
  // ranks, so they come last, at 2 and 4.
  EXPECT_EQ(ILB, 3);
  EXPECT_EQ(ILC, 5);
  EXPECT_EQ(KROLB, 2);
  EXPECT_EQ(KROLC, 4);
  for (int i = ILB; i < 16; ++i) {
    EXPECT_EQ(BP[i][0], LIST_FILLER);
    EXPECT_EQ(BP[i][1], LIST_FILLER);
  }
  for (int i = ILC; i < 16; ++i) EXPECT_EQ(CP[i][1], LIST_FILLER);
  EXPECT_TRUE(position_is_ok());
}

TEST(BraskovelRebuild, BorderIsRepaired) {
  set_board(kStart, 3, 3);
  // These lie outside the playing squares 11 to 88: 0 has rank 0, 19 has file 9 and 95 has rank 9.
  PL[0] = 0, PL[19] = 5, PL[95] = 0;
  skroctablice();
  EXPECT_EQ(PL[0], BORDER);
  EXPECT_EQ(PL[19], BORDER);
  EXPECT_EQ(PL[95], BORDER);
}

TEST(BraskovelRebuild, CastlingRightsAreLowered) {
  struct Case {
    const char* name;
    const char* diagram;
    int w0, w1;            // rights before
    int after0, after1;    // rights after
  };
  // In each rights byte 1 stands for the h-rook's side and 2 for the a-rook's. The rebuild only
  // takes rights away: with everything at home, 1 and 0 stay 1 and 0. In the last row a bishop on
  // a8 costs Black the 2 and a knight on h1 costs White the 1.
  const Case cases[] = {
      {"all at home", "w...k..w" "........" "........" "........" "........" "........"
                      "........" "W...K..W", 3, 3, 3, 3},
      {"h-rooks gone", "w...k..." "........" "........" "........" "........" "........"
                       "........" "W...K...", 3, 3, 2, 2},
      {"a-rooks gone", "....k..w" "........" "........" "........" "........" "........"
                       "........" "....K..W", 3, 3, 1, 1},
      {"kings moved", "w..k...w" "........" "........" "........" "........" "........"
                      "........" "W....K.W", 3, 3, 0, 0},
      {"never granted", "w...k..w" "........" "........" "........" "........" "........"
                        "........" "W...K..W", 1, 0, 1, 0},
      {"other piece on the rook square", "g...k..w" "........" "........" "........"
                                         "........" "........" "........" "W...K..S",
       3, 3, 2, 1},
  };
  for (const Case& c : cases) {
    set_board(c.diagram, c.w0, c.w1);
    skroctablice();
    EXPECT_EQ(WYJ[0], c.after0) << c.name;
    EXPECT_EQ(WYJ[1], c.after1) << c.name;
  }
}

}  // namespace
