// The adapter's model of the game: legal moves by published perft counts
// (with either side to move, and mirrored), FEN refusals, and the move
// notations front ends send and read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "adapter/rules.h"
#include "adapter/thinking.h"

namespace {

using namespace adapter;

std::uint64_t perft(const Position& p, int depth) {
  if (depth == 0) return 1;
  std::uint64_t n = 0;
  for (Move m : legal_moves(p)) n += perft(after(p, m), depth - 1);
  return n;
}

Position fen(const std::string& text) {
  Position p;
  std::string why;
  EXPECT_TRUE(parse_fen(text, p, &why)) << text << ": " << why;
  return p;
}

TEST(AdapterRules, PerftCountsWithEitherSideToMoveAndMirrored) {
  struct Case {
    const char* fen;
    int depth;
    std::uint64_t nodes;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
  };
  for (const Case& c : cases) {
    const Position p = fen(c.fen);
    EXPECT_EQ(perft(p, c.depth), c.nodes) << c.fen;
    EXPECT_EQ(perft(mirrored(p), c.depth), c.nodes) << "mirrored " << c.fen;
  }
}

TEST(AdapterRules, FenRefusals) {
  const char* const refused[][2] = {
      {"PPPPPPPP/PPPPPPPP/8/8/8/8/8/K6k w - - 0 1", "more than 16 White pieces"},
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", "exactly one king"},
      {"4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "Black is in check with White to move"},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", ""},  // legal: White to move in check
      {"4k2R/8/8/8/8/8/8/4K3 b - - 0 1", ""},  // legal: Black to move in check
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "side to move"},
      {"4k3/8/8/8/8/8/8/4K3 w", "needs"},
      {"4k3/8/8/9/8/8/8/4K3 w - - 0 1", "unknown piece letter"},
      {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", "en-passant"},
  };
  for (const auto& c : refused) {
    Position p;
    std::string why;
    const bool taken = parse_fen(c[0], p, &why);
    if (c[1][0] == '\0') {
      EXPECT_TRUE(taken) << c[0] << ": " << why;
    } else {
      EXPECT_FALSE(taken) << c[0];
      EXPECT_NE(why.find(c[1]), std::string::npos) << c[0] << " gave " << why;
    }
  }
}

TEST(AdapterRules, MoveSpellingsAndSan) {
  struct Case {
    const char* fen;
    const char* text;  // as a front end sends it
    const char* uci;   // the move taken, "" when refused
    const char* san;
  };
  const Case cases[] = {
      {"8/4P3/8/8/8/8/k7/7K w - - 0 1", "e7e8q", "e7e8q", "e8=Q"},
      {"8/4P3/8/8/8/8/k7/7K w - - 0 1", "e7e8Q", "e7e8q", "e8=Q"},
      {"8/4P3/8/8/8/8/k7/7K w - - 0 1", "e7e8=N", "e7e8n", "e8=N"},
      {"8/4P3/8/8/8/8/k7/7K w - - 0 1", "e7e8", "e7e8q", "e8=Q"},
      {"8/4P3/8/8/8/8/k7/7K w - - 0 1", "e8=R", "e7e8r", "e8=R"},
      {"8/4P3/8/8/8/8/k7/7K w - - 0 1", "e8b", "e7e8b", "e8=B"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a1=Q+", "a2a1q", "a1=Q+"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "exf6", "e5f6", "exf6"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5d6", "", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0", "e1c1", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "e8g8", "O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1", "", ""},
      {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", "Rh8+", "h1h8", "Rh8+"},
      {"7k/8/8/8/8/8/8/RR2K3 w - - 0 1", "Ra8#", "a1a8", "Ra8+"},  // a wrong mark is no other move
      {"7k/6pp/8/8/8/8/8/R3K3 w - - 0 1", "Ra8#", "a1a8", "Ra8#"},
      {"4k3/8/8/8/8/5N2/8/1N2K1N1 w - - 0 1", "Nd2", "", ""},
      {"4k3/8/8/8/8/5N2/8/1N2K1N1 w - - 0 1", "Nbd2", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/5N2/8/1N2K1N1 w - - 0 1", "Ng1h3", "g1h3", "Nh3"},
      {"4k3/8/8/8/8/5N2/8/1N2K1N1 w - - 0 1", "Nge2", "g1e2", "Ne2"},
      {"4k3/8/8/8/8/5N2/8/1N2K1N1 w - - 0 1", "N1e2", "g1e2", "Ne2"},
      {"4k3/8/8/3N4/8/3N4/8/4K3 w - - 0 1", "N3f4", "d3f4", "N3f4"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "hello", "", ""},
  };
  for (const Case& c : cases) {
    const Position p = fen(c.fen);
    Move m;
    const bool taken = parse_move(p, c.text, &m);
    if (c.uci[0] == '\0') {
      EXPECT_FALSE(taken) << c.fen << " " << c.text << " taken as " << move_text(m);
      continue;
    }
    ASSERT_TRUE(taken) << c.fen << " " << c.text;
    EXPECT_EQ(move_text(m), c.uci) << c.text;
    EXPECT_EQ(san(p, m), c.san) << c.text;
  }
}

TEST(AdapterRules, MirroredPositionFileHasWhiteToMove) {
  // Black to move with en passant open on e3 and only Black's king-side
  // right: mirrored, White moves, on e6, with White's king-side right.
  const Position p = fen("4k2r/8/8/8/3pP3/8/8/4K3 b k e3 0 1");
  const Position q = mirrored(p);
  EXPECT_TRUE(q.white);
  EXPECT_EQ(position_file_text(q), "....k...\n........\n........\n...Pp...\n........\n........\n........\n....K..W\n1 0 0 65\n");
  EXPECT_EQ(move_text(mirrored_move({44, 35, 0})), "d5e6");
}

TEST(AdapterThinking, EnginePathsBecomeLegalMovesAndMates) {
  const Position start = fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Thought t;
  ASSERT_TRUE(parse_thinking(Kind::braskovel, "5 12 30 4000 0 xSb1c3 sg8f6 e2e4 sf6:e4 Sc3:e4 ", start, false, &t));
  EXPECT_EQ(t.depth, 5);
  EXPECT_EQ(t.score, 12);
  EXPECT_EQ(t.time_cs, 30);
  EXPECT_EQ(t.nodes, 4000);
  std::string pv;
  for (Move m : t.pv) pv += move_text(m) + " ";
  EXPECT_EQ(pv, "b1c3 g8f6 e2e4 f6e4 c3e4 ");
  // The path stops at its first move that is not legal.
  ASSERT_TRUE(parse_thinking(Kind::braskovel, "3 0 0 10 1 e2e4 e2e4 ", start, false, &t));
  EXPECT_EQ(t.pv.size(), 1u);
  // Mirrored: the engine plays White on the mirrored board of a Black move.
  const Position black = fen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
  ASSERT_TRUE(parse_thinking(Kind::braskovel, "4 -520 0 90 0 Ke1d2 wa8a2 ", black, true, &t));
  ASSERT_EQ(t.pv.size(), 2u);
  EXPECT_EQ(move_text(t.pv[0]), "e8d7");
  EXPECT_EQ(move_text(t.pv[1]), "a1a7");
  // A mate the path shows: mate in 1 for the engine, mated in 1 against it.
  const Position mate = fen("7k/6pp/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_TRUE(parse_thinking(Kind::braskovel, "6 10004 0 9 0 Wa1a8+#", mate, false, &t));
  EXPECT_EQ(mate_moves(t), 1);
  // korvelan: depth, score, root move k of a; no score before the first.
  ASSERT_TRUE(parse_thinking(Kind::korvelan, "7 -12000 1 1 (1/20) KORVELAN", start, false, &t));
  EXPECT_FALSE(t.has_score);
  ASSERT_TRUE(parse_thinking(Kind::korvelan, "8 -35 1 1(4/31) !KORVELAN", start, false, &t));
  EXPECT_TRUE(t.has_score && t.fail_high);
  EXPECT_EQ(t.score, -35);
  EXPECT_EQ(t.move_number, 4);
  EXPECT_EQ(t.move_count, 31);
  EXPECT_FALSE(parse_thinking(Kind::korvelan, "feature usermove=1", start, false, &t));
}

}  // namespace
