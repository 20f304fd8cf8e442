#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/position_file.h"
#include "korvelan/korvelan.h"

using namespace korvelan;

namespace {

// Puts a diagram (64 characters, rank 8 first) and WYJ bytes on the board.
void setup(const std::string& diagram, const char* numbers = " 3 3 0 0") {
  clear_board();
  std::memset(WART, 0, sizeof WART);
  const std::string text = diagram + numbers;
  ASSERT_TRUE(load_from_buffer(text.data(), text.size(), nullptr)) << diagram;
}

const std::string kInitial =
    "wsghkgsw" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "WSGHKGSW";

std::vector<std::pair<int, int>> list_of(const s8 list[16][2], int count) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < count; ++i) out.emplace_back(list[i][0], list[i][1]);
  return out;
}

TEST(Rebuild, InitialPositionListsInSquareOrder) {
  setup(kInitial);
  skroctablice();
  ASSERT_EQ(ILB, 16);
  ASSERT_EQ(ILC, 16);
  EXPECT_EQ(list_of(BP, 16), (std::vector<std::pair<int, int>>{
                                 {9, 21}, {9, 22}, {9, 23}, {9, 24}, {9, 25}, {9, 26}, {9, 27}, {9, 28},
                                 {12, 11}, {10, 12}, {11, 13}, {13, 14}, {8, 15}, {11, 16}, {10, 17}, {12, 18}}));
  EXPECT_EQ(list_of(CP, 16), (std::vector<std::pair<int, int>>{
                                 {17, 78}, {17, 77}, {17, 76}, {17, 75}, {17, 74}, {17, 73}, {17, 72}, {17, 71},
                                 {20, 88}, {18, 87}, {19, 86}, {16, 85}, {21, 84}, {19, 83}, {18, 82}, {20, 81}}));
  EXPECT_EQ(KROLB, 12);
  EXPECT_EQ(KROLC, 11);
  EXPECT_EQ(WART[W_PAWN], 100);
  EXPECT_EQ(WART[B_QUEEN], -900);
  EXPECT_EQ(WYJ[0], 3);
  EXPECT_EQ(WYJ[1], 3);
  EXPECT_TRUE(position_is_ok());
}

// A capture inside a search leaves {0, 0} in the list; the rebuild makes it
// compact again, fills the rest with 253 and repairs the border.
TEST(Rebuild, CompactsAfterACaptureAndResetsTheBorder) {
  setup("....k..." "........" "........" "...p...." "....P..." "........" "........" "....K...");
  skroctablice();
  PL[45] = EMPTY;  // the pawn on e4 takes d5
  PL[54] = W_PAWN;
  PL[0] = 0;
  PL[99] = W_QUEEN;
  skroctablice();
  EXPECT_EQ(ILB, 2);
  EXPECT_EQ(ILC, 1);
  EXPECT_EQ(list_of(BP, 2), (std::vector<std::pair<int, int>>{{9, 54}, {8, 15}}));
  EXPECT_EQ(KROLB, 1);
  EXPECT_EQ(KROLC, 0);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(BP[i][0], LIST_FILLER);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(CP[i][1], LIST_FILLER);
  EXPECT_EQ(PL[0], BORDER);
  EXPECT_EQ(PL[99], BORDER);
  EXPECT_TRUE(position_is_ok());
}

TEST(Rebuild, PieceValuesFollowTheMaterialBalance) {
  struct Case {
    std::string diagram;
    int pawn, knight, bishop, rook, queen;  // White values; Black = -(v + 2 m) shape
    int b_pawn, b_knight, b_bishop, b_rook, b_queen;
  } cases[] = {
      // White a rook up: m = 5.
      {std::string("....k...") + std::string(48, '.') + "....K..W", 95, 290, 300, 485, 875, -105, -310, -320, -515, -925},
      // White a queen up: m = 9.
      {std::string("....k...") + std::string(48, '.') + "...HK...", 91, 282, 292, 473, 855, -109, -318, -328, -527, -945},
      // Black a knight and a pawn up: -400 / 100 = -4.
      {std::string("...sk...p") + std::string(47, '.') + "....K...", 104, 308, 318, 512, 920, -96, -292, -302, -488, -880},
      // Black a knight up against a pawn: m = -2.
      {std::string("...sk...") + std::string(47, '.') + "P" + "....K...", 102, 304, 314, 506, 910, -98, -296, -306, -494, -890},
      // Black 90 up: -90 / 100 truncates towards zero, m = 0.
      {std::string("...sk...p") + std::string(46, '.') + "G" + "....K...", 100, 300, 310, 500, 900, -100, -300, -310, -500, -900},
  };
  for (const Case& c : cases) {
    setup(c.diagram, " 0 0 0 0");
    skroctablice();
    EXPECT_EQ(WART[W_KING], 10000);
    EXPECT_EQ(WART[B_KING], -10000);
    EXPECT_EQ((std::vector<int>{WART[9], WART[10], WART[11], WART[12], WART[13]}),
              (std::vector<int>{c.pawn, c.knight, c.bishop, c.rook, c.queen}))
        << c.diagram;
    EXPECT_EQ((std::vector<int>{WART[17], WART[18], WART[19], WART[20], WART[21]}),
              (std::vector<int>{c.b_pawn, c.b_knight, c.b_bishop, c.b_rook, c.b_queen}))
        << c.diagram;
    for (int code : {0, 1, 7, 14, 15}) EXPECT_EQ(WART[code], 0);
  }
}

TEST(Rebuild, CastlingRightsAreOnlyLowered) {
  struct Case {
    std::string diagram;
    const char* numbers;
    int white, black;
  } cases[] = {
      {std::string("w...k..w") + std::string(48, '.') + "W...K..W", " 3 3 0 0", 3, 3},
      {std::string("w...k...") + std::string(48, '.') + "....K..W", " 3 3 0 0", 1, 2},   // no a1, no h8 rook
      {std::string("w....k.w") + std::string(48, '.') + "W..K...W", " 3 3 0 0", 0, 0},   // kings moved
      {std::string("w...k..w") + std::string(48, '.') + "W...K..W", " 0 1 0 0", 0, 1},   // never raised
      {std::string("s...k..w") + std::string(48, '.') + "W...K..G", " 2 3 0 0", 2, 1},   // wrong piece on the corner
  };
  for (const Case& c : cases) {
    setup(c.diagram, c.numbers);
    skroctablice();
    EXPECT_EQ(WYJ[0], c.white) << c.diagram;
    EXPECT_EQ(WYJ[1], c.black) << c.diagram;
  }
}

TEST(Phase, FollowsMoveNumberDevelopmentAndMaterial) {
  const std::string developed_black =  // all Black minor pieces off rank 8, White knight on g1
      "w..hk..w" "pppppppp" "..sg.gs." "........" "........" ".....S.." "PPPPPPPP" "W.GHKGSW";
  const std::string light = std::string("....k..w" "pp......") + std::string(32, '.') + "PP......" "W...K..W";
  const std::string heavy = std::string("w..hk..w" "pp......") + std::string(32, '.') + "PP......" "W..HK..W";
  struct Case {
    std::string diagram;
    int r, stanb, stanc;
  } cases[] = {
      {kInitial, 0, 0, 0},          {kInitial, 5, 0, 0},          {kInitial, 6, 0, 0},
      {developed_black, 3, 0, 0},   {developed_black, 8, 0, 1},   {developed_black, 11, 0, 1},
      {developed_black, 12, 1, 1},  {light, 2, 2, 2},             {light, 20, 2, 2},
      {heavy, 20, 1, 1},             {heavy, 4, 0, 0},
  };
  for (const Case& c : cases) {
    setup(c.diagram);
    skroctablice();
    R = c.r;
    wstawstan();
    EXPECT_EQ(STANB, c.stanb) << c.diagram << " R=" << c.r;
    EXPECT_EQ(STANC, c.stanc) << c.diagram << " R=" << c.r;
  }
  R = 0;
}

// The phase reads the values of the previous rebuild, not the board's.
TEST(Phase, UsesThePieceValuesAsLastRebuilt) {
  const std::string light = std::string("....k..w" "pp......") + std::string(32, '.') + "PP......" "W...K..W";
  setup(light);
  std::memset(WART, 0, sizeof WART);
  R = 20;
  wstawstan();  // all values 0: x = 0
  EXPECT_EQ(STANB, 2);
  WART[W_ROOK] = 1100;
  wstawstan();  // x = 2 x 1100: not below the bound
  EXPECT_EQ(STANB, 1);
  WART[W_ROOK] = 1099;
  WART[B_ROOK] = -1;
  wstawstan();  // x = 2198 + 1
  EXPECT_EQ(STANB, 2);
  R = 0;
}

TEST(Repetition, CountsStoredBoardsBelowR) {
  setup(kInitial);
  skroctablice();
  R = 0;
  store_history(0, 0);
  EXPECT_EQ(czypotrojne(), 0);  // index R itself is not compared
  R = 1;
  EXPECT_EQ(czypotrojne(), 1);
  PL[25] = EMPTY;
  PL[45] = W_PAWN;
  store_history(0, 1);
  EXPECT_EQ(czypotrojne(), 1);
  store_history(1, 0);
  R = 3;
  std::memcpy(PLZAP[2][1], PLZAP[0][0], 100);
  std::memcpy(PLZAP[1][1], PLZAP[0][0], 100);
  std::memcpy(PLZAP[2][0], PLZAP[0][0], 100);
  EXPECT_EQ(czypotrojne(), 2);  // 0/1 and 1/0 hold e4
  PL[25] = W_PAWN;
  PL[45] = EMPTY;
  EXPECT_EQ(czypotrojne(), 4);
  R = 0;
}

// Past the end of the history nothing is stored, and the count reads only
// the stored full moves.
TEST(Repetition, LongGamesStopStoring) {
  setup(kInitial);
  for (int r = 0; r < HISTORY_MOVES; ++r) store_history(r, 0), store_history(r, 1);
  R = 500;
  EXPECT_EQ(czypotrojne(), 127);  // 300 matches, clamped to fit the char
  store_history(HISTORY_MOVES, 0);  // silently dropped
  store_history(-1, 1);
  PL[25] = EMPTY;
  EXPECT_EQ(czypotrojne(), 0);
  R = 0;
}

}  // namespace
