// Engine B's perft to depth 5 from the initial position, and the same
// counts move by move as engine A.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/test_perft_braskovel_run.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(SlowPerftBraskovel, StartPositionDepthFive) {
  auto b = perft_b::perft("braskovel", START, 5);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.total, 4865609u);
  auto a = perft_b::perft("korvelan", START, 5);
  ASSERT_EQ(a.status, 0);
  std::sort(a.lines.begin(), a.lines.end());
  std::sort(b.lines.begin(), b.lines.end());
  EXPECT_EQ(b.lines, a.lines);
}

TEST(SlowPerftBraskovel, MirroredStartPositionDepthFive) {
  auto b = perft_b::perft("braskovel", perft_b::mirror_fen(START), 5);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.total, 4865609u);
}

}  // namespace
