// Deeper perft counts of engine A: the initial position to depth 5, from
// White's side and flipped from Black's.
#include <gtest/gtest.h>

#include "tests/test_perft_korvelan_run.h"

namespace {

const char* const INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(SlowPerftKorvelan, InitialPositionDepthFive) {
  EXPECT_EQ(perftrun::perft_total(INITIAL, 5), 4865609);
  EXPECT_EQ(perftrun::perft_total(testpos::flip_fen(INITIAL), 5), 4865609);
}

}  // namespace
