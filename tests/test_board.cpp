/*
 * Checks the ten-wide board numbering, where a square is ten times its rank plus its file counted
 * from 1: e2 is 25, and 64 turns back into d and 6.
 */
#include <gtest/gtest.h>

#include "core/board.h"

TEST(Board, InitialPositionFillsTheDiagram) {
  clear_board();
  set_initial_position();
  EXPECT_EQ(PL[15], W_KING);
  EXPECT_EQ(PL[85], B_KING);
  EXPECT_EQ(PL[11], W_ROOK);
  EXPECT_EQ(PL[88], B_ROOK);
  EXPECT_EQ(PL[0], BORDER);
  EXPECT_EQ(PL[99], BORDER);
  EXPECT_EQ(WYJ[0], 3);
  EXPECT_EQ(WYJ[1], 3);
}

TEST(Board, SquareTextUsesEightBitArithmetic) {
  EXPECT_EQ(square_of_text('e', '2'), 25);
  EXPECT_EQ(square_of_text('a', '1'), 11);
  EXPECT_EQ(square_of_text('h', '8'), 88);
  char text[2];
  square_to_text(64, text);
  EXPECT_EQ(text[0], 'd');
  EXPECT_EQ(text[1], '6');
}
