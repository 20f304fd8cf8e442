// The perft tool on engine A: published counts (every promotion to a
// queen) from White's side and, with the board flipped, from Black's; the
// attack-map legality test agreeing move by move; the per-move output and
// the speed line; refused arguments and files.
#include <gtest/gtest.h>

#include <regex>

#include "tests/test_perft_korvelan_run.h"

namespace {

struct Published {
  const char* name;
  const char* fen;
  long long counts[5];  // depth 1 .. 5, 0 where not used
};

// Published counts with queen-only promotion.  The engine's castling
// rights fall only between moves of the game, so a king or rook that
// leaves and comes back inside the count could castle again; that needs at
// least five plies, beyond every depth used here for positions with rights.
const Published POSITIONS[] = {
    {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 0}},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 0, 0}},
    {"rook_endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 228, 8087, 0, 0}},
    {"discovered_check", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {41, 1373, 54007, 0, 0}},
    {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 0, 0}},
};

TEST(PerftKorvelan, PublishedCountsWhiteToMove) {
  for (const Published& p : POSITIONS)
    for (int d = 1; d <= 5 && p.counts[d - 1]; ++d)
      EXPECT_EQ(perftrun::perft_total(p.fen, d), p.counts[d - 1]) << p.name << " depth " << d;
}

// The Black routines get the same positions mirrored, with Black to move.
TEST(PerftKorvelan, PublishedCountsFlippedBlackToMove) {
  for (const Published& p : POSITIONS) {
    const std::string flipped = testpos::flip_fen(p.fen);
    for (int d = 1; d <= 5 && p.counts[d - 1]; ++d)
      EXPECT_EQ(perftrun::perft_total(flipped, d), p.counts[d - 1]) << p.name << " flipped, depth " << d;
  }
}

// En passant that would expose the king along the rank, and en passant
// that takes the checking pawn.
TEST(PerftKorvelan, EnPassantPinsAndChecks) {
  struct Case {
    const char* fen;
    int depth;
    long long total;
  };
  const Case cases[] = {
      // bxc6 would take both pawns off the fifth rank and expose the king
      // on a5 to the rook: only Ka6, Kb6, Ka4 (b4 is covered) and b5b6.
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 1, 4},
      // The pawn on d5 that just moved gives check; exd6 takes the checker
      // (seven king moves, e5e6 does not help).
      {"k7/8/8/3pP3/4K3/8/8/8 w - d6 0 1", 1, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(perftrun::perft_total(c.fen, c.depth), c.total) << c.fen;
}

TEST(PerftKorvelan, RootLinesInGenerationOrder) {
  perftrun::Result r;
  ASSERT_EQ(perftrun::perft_total(POSITIONS[0].fen, 2, &r), 400);
  // The eight pawns from a2 to h2 (single step, then double step), then
  // the b1 and g1 knights in table order.
  const char* expected =
      "a2a3 20\na2a4 20\nb2b3 20\nb2b4 20\nc2c3 20\nc2c4 20\nd2d3 20\nd2d4 20\n"
      "e2e3 20\ne2e4 20\nf2f3 20\nf2f4 20\ng2g3 20\ng2g4 20\nh2h3 20\nh2h4 20\n"
      "b1c3 20\nb1a3 20\ng1h3 20\ng1f3 20\ntotal 400\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_TRUE(std::regex_match(r.err, std::regex("perft: 400 leaves in [0-9]+\\.[0-9]{3} s, [0-9]+ leaves/s\n"))) << r.err;
}

// With --map every node tests legality by the opponent's attack map: the
// same lines, for both colours, on the positions rich in checks, pins,
// castling, en passant and promotions.
TEST(PerftKorvelan, MapLegalityAgreesMoveByMove) {
  for (const Published& p : POSITIONS)
    for (const std::string& fen : {std::string(p.fen), testpos::flip_fen(p.fen)}) {
      const std::string file = perftrun::write_position(fen);
      const std::string args = file + " 3" + (testpos::parse_fen(fen).black ? " b" : " w");
      const perftrun::Result by_test = perftrun::run("korvelan " + args);
      const perftrun::Result by_map = perftrun::run("--map korvelan " + args);
      ASSERT_EQ(by_test.status, 0) << p.name;
      ASSERT_EQ(by_map.status, 0) << p.name;
      EXPECT_EQ(by_map.out, by_test.out) << p.name;
      EXPECT_NE(by_test.out.find("total " + std::to_string(p.counts[2]) + "\n"), std::string::npos) << p.name;
    }
}

TEST(PerftKorvelan, CapturesFirstAndCastlingAsKingMoves) {
  perftrun::Result r;
  ASSERT_EQ(perftrun::perft_total(POSITIONS[1].fen, 1, &r), 48);
  // Captures lead; the first one is the d5 pawn taking e6.
  EXPECT_EQ(r.out.rfind("d5e6 1\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\ne1g1 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("\ne1c1 1\n"), std::string::npos);

  ASSERT_EQ(perftrun::perft_total(testpos::flip_fen(POSITIONS[1].fen), 1, &r), 48);
  EXPECT_NE(r.out.find("\ne8g8 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("\ne8c8 1\n"), std::string::npos);
}

TEST(PerftKorvelan, RefusesBadArgumentsAndFiles) {
  const std::string good = perftrun::write_position(POSITIONS[0].fen);
  const std::string dir = good.substr(0, good.rfind('/'));
  const std::string short_file = dir + "/short.txt";
  std::ofstream(short_file) << "wsghkgsw\npppppppp\n";
  // Black to move while White's king stands in check: Black could take it.
  const std::string illegal = perftrun::write_position("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  const std::string cases[] = {
      "",
      "korvelan " + good,
      "korvelan " + good + " 2 w extra",
      "stockfish " + good + " 2",
      "korvelan " + good + " 0",
      "korvelan " + good + " 20",
      "korvelan " + good + " 2x",
      "korvelan " + good + " 2 x",
      "korvelan " + dir + "/missing.txt 2",
      "korvelan " + dir + " 2",
      "korvelan " + short_file + " 2",
      "korvelan " + illegal + " 1 b",
      "--map braskovel " + good + " 2",
      "korvelan --map " + good + " 2",
  };
  for (const std::string& args : cases) {
    const perftrun::Result r = perftrun::run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err, "") << args;
  }
}

}  // namespace
