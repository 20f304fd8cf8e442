// Engine B's perft: published counts, the Black twins on mirrored
// positions, and move-by-move agreement with engine A.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/test_perft_braskovel_run.h"

namespace {

using perft_b::perft;

// Depths up to this many leaves run in the normal suite.
constexpr unsigned long long FAST = 1000000;

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(PerftBraskovel, PublishedCounts) {
  auto epd = perft_b::read_epd();
  ASSERT_GE(epd.size(), 6u);
  for (const auto& e : epd)
    for (auto [depth, leaves] : e.counts) {
      if (leaves > FAST) continue;
      auto r = perft("braskovel", e.fen, depth);
      EXPECT_EQ(r.status, 0) << e.fen;
      EXPECT_EQ(r.total, leaves) << e.fen << " depth " << depth;
    }
}

// Black to move on the mirrored board runs every Black twin.
TEST(PerftBraskovel, MirroredPositionsGiveTheSameCounts) {
  for (const auto& e : perft_b::read_epd())
    for (auto [depth, leaves] : e.counts) {
      if (leaves > FAST) continue;
      std::string m = perft_b::mirror_fen(e.fen);
      auto r = perft("braskovel", m, depth);
      EXPECT_EQ(r.status, 0) << m;
      EXPECT_EQ(r.total, leaves) << m << " depth " << depth;
    }
}

// Every root move has the same count under both engines (engine A's king
// steps are filtered by its attack map, engine B's by the own-king test).
TEST(PerftBraskovel, EnginesAgreeMoveByMove) {
  for (const auto& e : perft_b::read_epd()) {
    int depth = 0;
    for (auto [d, leaves] : e.counts)
      if (leaves <= FAST) depth = std::max(depth, d);
    for (const std::string& fen : {e.fen, perft_b::mirror_fen(e.fen)}) {
      auto a = perft("korvelan", fen, depth);
      auto b = perft("braskovel", fen, depth);
      ASSERT_EQ(a.status, 0) << fen;
      ASSERT_EQ(b.status, 0) << fen;
      EXPECT_GT(b.lines.size(), 1u);
      EXPECT_EQ(sorted(b.lines), sorted(a.lines)) << fen << " depth " << depth;
    }
  }
}

TEST(PerftBraskovel, RootMovesComeCapturesFirstWithCastlingAsTheKingsMove) {
  auto r = perft("braskovel", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1);
  ASSERT_EQ(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.front(), "a1a8 1");  // the first of the two captures
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "e1g1 1"), r.lines.end());
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "e1c1 1"), r.lines.end());
  EXPECT_EQ(r.lines.back(), "total 26");
}

TEST(PerftBraskovel, PositionWhereTheKingCanBeTakenIsRefused) {
  auto r = perft("braskovel", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", 2);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace
