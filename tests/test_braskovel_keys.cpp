// Engine B's position keys, the repetition test on the key window, the
// insufficient-material tests and the window kept by the command loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "braskovel/braskovel.h"
#include "braskovel/oblicz33.h"
#include "core/board.h"
#include "core/geometry.h"
#include "core/random.h"
#include "tests/test_braskovel_make_fixture.h"

namespace {

using namespace makeb;

const char* const kStart =
    "wsghkgsw" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "WSGHKGSW";

// The table is filled square by square, rows in the order pawn, knight,
// bishop, rook, queen, king for White and then for Black, two draws per
// entry; every other row stays zero.
TEST(BraskovelKeys, KeyTableIsFilledInItsOrderFromTwoDraws) {
  rng_seed(77);
  std::vector<unsigned> draws(2400);
  for (unsigned& d : draws) d = static_cast<unsigned>(rng_next());
  rng_seed(77);
  fill_key_table();
  const int rows[12] = {9, 10, 11, 12, 13, 8, 17, 18, 19, 20, 21, 16};
  int k = 0;
  for (int s = 0; s < 100; ++s)
    for (int row : rows) {
      const unsigned r1 = draws[k++], r2 = draws[k++];
      const unsigned expected = (r1 & 0xFFFFFF) | ((r2 % 255) << 24);
      ASSERT_EQ(static_cast<unsigned>(KEY[row][s]), expected) << row << " " << s;
    }
  for (int row = 0; row < 32; ++row) {
    if ((row >= 8 && row <= 13) || (row >= 16 && row <= 21)) continue;
    for (int s = 0; s < 100; ++s) ASSERT_EQ(KEY[row][s], 0);
  }
}

// The key names only which piece stands where: castling rights, en-passant
// squares and captured {0, 0} entries in the lists leave it unchanged.
TEST(BraskovelKeys, KeyIgnoresRightsEnPassantAndCapturedEntries) {
  build_geometry();
  rng_seed(5);
  fill_key_table();
  // 1. e4 d5 2. exd5: White's pawn takes on d5.
  set_position(kStart, 3, 3, 0, 0);
  s8 z[ZAP_SIZE];
  ZROBRUCHB(z, RUCH{index_on(true, 25), 45});
  ZROBRUCHC(z, RUCH{index_on(false, 74), 54});
  const s8 victim = index_on(false, 54);
  ZROBRUCHB(z, RUCH{index_on(true, 45), 54});
  ASSERT_EQ(CP[victim][0], 0);
  const std::int32_t through_moves = KLUCZ();
  EXPECT_EQ(through_moves, board_key(PL));

  // The same board rebuilt (no {0, 0} entry), then with other rights and
  // en-passant bytes.
  s8 board[100];
  std::memcpy(board, PL, sizeof board);
  skroctablice();
  EXPECT_EQ(KLUCZ(), through_moves);
  for (int w : {0, 1, 2, 3}) {
    std::memcpy(PL, board, sizeof board);
    WYJ[0] = static_cast<s8>(w), WYJ[1] = static_cast<s8>(3 - w), WYJ[2] = 35, WYJ[3] = 64;
    skroctablice();
    EXPECT_EQ(KLUCZ(), through_moves);
  }

  // Any other placement gives another key.
  set_position(kStart, 3, 3, 0, 0);
  EXPECT_NE(KLUCZ(), through_moves);
  const std::int32_t start = KLUCZ();
  const RUCH knight_out{index_on(true, 17), 36};
  ZROBRUCHB(z, knight_out);
  EXPECT_NE(KLUCZ(), start);
  SKASUJRUCHB(z, knight_out);
  EXPECT_EQ(KLUCZ(), start);
}

TEST(BraskovelKeys, KeyIsUnchangedByMakeAndUnmakeOfEveryKind) {
  build_geometry();
  rng_seed(11);
  fill_key_table();
  struct Case {
    const char* diagram;
    int wyj[4];
    bool white;
    s8 from, target;
  };
  const char* mixed =
      "w...k..w" ".P.....p" "........" "...pP..." ".g..pP.." "..S....." "...P..p." "W...K..W";
  const Case cases[] = {
      {mixed, {3, 3, 0, 0}, true, 18, KING_SIDE},  {mixed, {3, 3, 0, 0}, true, 11, QUEEN_SIDE},
      {mixed, {3, 3, 0, 0}, false, 88, KING_SIDE}, {mixed, {3, 3, 0, 0}, false, 81, QUEEN_SIDE},
      {mixed, {3, 3, 0, 64}, true, 55, 64},        {mixed, {3, 3, 36, 0}, false, 45, 36},
      {mixed, {3, 3, 0, 0}, true, 72, 81},         {mixed, {3, 3, 0, 0}, false, 27, 17},
      {mixed, {3, 3, 0, 0}, false, 42, 33},
  };
  for (const Case& c : cases) {
    set_position(c.diagram, c.wyj[0], c.wyj[1], c.wyj[2], c.wyj[3]);
    const std::int32_t key = KLUCZ();
    const RUCH r{index_on(c.white, c.from), c.target};
    s8 z[ZAP_SIZE];
    c.white ? ZROBRUCHB(z, r) : ZROBRUCHC(z, r);
    EXPECT_NE(KLUCZ(), key);
    EXPECT_EQ(KLUCZ(), board_key(PL));
    c.white ? SKASUJRUCHB(z, r) : SKASUJRUCHC(z, r);
    EXPECT_EQ(KLUCZ(), key) << int(c.from) << " " << int(c.target);
  }
}

// The repetition test walks back two entries at a time from the current
// one and stops at the first zero.
TEST(BraskovelKeys, RepetitionCases) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> entries;  // from the two zero ends on
    int c;
    bool expected;
  };
  const Case cases[] = {
      {"two plies back", {0, 0, 7, 5, 9, 5}, 1, true},
      {"four plies back", {0, 0, 5, 8, 9, 3, 5}, 1, true},
      {"odd distance only", {0, 0, 2, 5, 8, 6, 5}, 1, false},
      {"beyond a zero entry", {0, 0, 5, 3, 0, 6, 5}, 1, false},
      {"empty history", {0, 0, 0, 0, 0, 0, 5}, 1, false},
      {"nothing before", {0, 0, 5}, 1, false},
      {"twice needed, found once", {0, 0, 4, 1, 5, 2, 5}, 2, false},
      {"twice needed, found twice", {0, 0, 5, 1, 5, 2, 5}, 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(czypotrojne(&c.entries.back(), c.c), c.expected) << c.name;
  }
}

// From the search path back into the game part of the window.
TEST(BraskovelKeys, RepetitionWalksFromTheSearchPathIntoTheGame) {
  std::int32_t trasa[TRASA_SIZE] = {};
  trasa[38] = 42, trasa[39] = 99, trasa[40] = 17;  // game, 40 the current position
  trasa[41] = 99, trasa[42] = 42, trasa[43] = 17;  // search path below it
  EXPECT_TRUE(czypotrojne(&trasa[42], 1));
  EXPECT_TRUE(czypotrojne(&trasa[41], 1));
  EXPECT_FALSE(czypotrojne(&trasa[43], 1));  // 17 stands only at an odd distance
}

TEST(BraskovelKeys, InsufficientMaterialCases) {
  struct Case {
    const char* name;
    const char* diagram;
    bool white, black;
  };
  const Case cases[] = {
      {"lone kings", "....k..." "........" "........" "........" "........" "........"
                     "........" "....K...", true, true},
      {"king and bishop / knight", "....k..." "......s." "........" "........" "........"
                                   "........" "...G...." "....K...", true, true},
      {"two knights", "....k..." "........" "........" "........" "........" "........"
                      ".SS....." "....K...", false, true},
      {"bishop and knight", "....k..." "..gs...." "........" "........" "........"
                            "........" "........" "....K...", true, false},
      {"pawn", "....k..." "........" "........" "........" "........" "........"
               "P......p" "....K...", false, false},
      {"rook / queen", "....k..h" "........" "........" "........" "........" "........"
                       "........" "W...K...", false, false},
  };
  for (const Case& c : cases) {
    set_position(c.diagram, 0, 0, 0, 0);
    EXPECT_EQ(remisb(), c.white) << c.name;
    EXPECT_EQ(remisc(), c.black) << c.name;
  }
  // A captured minor piece's {0, 0} entry no longer counts.
  set_position("....k..." "........" "........" "........" "...s...." "........" ".SS....."
               "....K...", 0, 0, 0, 0);
  EXPECT_FALSE(remisb());
  s8 z[ZAP_SIZE];
  const RUCH take{index_on(false, 44), 23};
  ZROBRUCHC(z, take);
  EXPECT_TRUE(remisb());
  SKASUJRUCHC(z, take);
  EXPECT_FALSE(remisb());
}

// A game played through the command loop's bookkeeping: the window moves
// by one entry per ply, and after a take-back it is rebuilt from the
// stored boards exactly as it stood at that ply.
TEST(BraskovelKeys, WindowAfterMovesAndRebuildAfterTakeBack) {
  build_geometry();
  rng_seed(3);
  fill_key_table();
  set_position(kStart, 3, 3, 0, 0);
  std::memset(TRASA, 0, sizeof TRASA);
  R = 0;
  std::memcpy(PLZAP[0], PL, sizeof PL);
  std::memcpy(WYJZAP[0], WYJ, sizeof WYJ);
  // Knights out and back, over and over: 50 plies.
  const s8 dance[4][2] = {{17, 36}, {87, 66}, {36, 17}, {66, 87}};
  std::vector<std::vector<std::int32_t>> windows{std::vector<std::int32_t>(TRASA, TRASA + 41)};
  for (int ply = 0; ply < 50; ++ply) {
    skroctablice();
    const bool white = ply % 2 == 0;
    const RUCH r{index_on(white, dance[ply % 4][0]), dance[ply % 4][1]};
    s8 z[ZAP_SIZE];
    white ? ZROBRUCHB(z, r) : ZROBRUCHC(z, r);
    after_move();
    ASSERT_EQ(R, ply + 1);
    ASSERT_EQ(TRASA[TRASA_NOW], KLUCZ());
    ASSERT_EQ(std::memcmp(PLZAP[R], PL, sizeof PL), 0);
    windows.emplace_back(TRASA, TRASA + 41);
  }
  EXPECT_EQ(TRASA[0], 0);
  EXPECT_EQ(TRASA[1], 0);
  // The start position is never keyed, so its first recurrence (ply 4) has
  // nothing to match; at ply 8 it matches ply 4.
  EXPECT_FALSE(czypotrojne(&windows[4][TRASA_NOW], 1));
  EXPECT_TRUE(czypotrojne(&windows[8][TRASA_NOW], 1));
  // At ply 50 the window covers plies 12 to 50, and the same position
  // stood at plies 14, 18, ..., 46.
  EXPECT_TRUE(czypotrojne(&windows[50][TRASA_NOW], 9));
  EXPECT_FALSE(czypotrojne(&windows[50][TRASA_NOW], 10));

  for (int back : {50, 48, 40, 9, 3, 1}) {
    R = back;
    rebuild_key_window();
    EXPECT_EQ(std::vector<std::int32_t>(TRASA, TRASA + 41), windows[back]) << "ply " << back;
  }
  R = 0;
  rebuild_key_window();
  for (int k = 0; k <= TRASA_NOW; ++k) EXPECT_EQ(TRASA[k], 0);
}

}  // namespace
