// Strength levels: the options each protocol declares, a level's moves
// through real pipes (where the lowest level replaces the engine's move by
// its own seeded choice, a session must play exactly what the model
// computes), the table's monotone parameters, and the one-ply look on
// positions where its answer is plain.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "adapter/level.h"
#include "adapter/levels_table.h"
#include "adapter/rules.h"
#include "tests/adapter_session.h"

namespace {

using adapter::Kind;
using adapter::Move;
using adapter::Position;
using adapter::Strength;
using adapter_session::Session;

Position fen(const std::string& text) {
  Position p;
  std::string why;
  EXPECT_TRUE(adapter::parse_fen(text, p, &why)) << why;
  return p;
}

class Levels : public ::testing::TestWithParam<std::string> {
 protected:
  Kind kind() const { return GetParam() == "korvelan" ? Kind::korvelan : Kind::braskovel; }
};
INSTANTIATE_TEST_SUITE_P(Adapter, Levels, ::testing::Values("korvelan", "braskovel"));

TEST_P(Levels, OptionsDeclaredInBothProtocols) {
  const Strength s(kind());
  const std::string lo = std::to_string(s.min_elo()), hi = std::to_string(s.max_elo());
  EXPECT_LT(s.min_elo(), 1100);  // a casual player's level is on offer
  Session uci(GetParam() + "-uci");
  uci.send("uci");
  ASSERT_NE(uci.expect("uciok"), "");
  std::vector<std::string> options;
  for (const std::string& l : uci.skipped())
    if (l.rfind("option ", 0) == 0) options.push_back(l);
  EXPECT_EQ(options, (std::vector<std::string>{
                         "option name UCI_LimitStrength type check default false",
                         "option name UCI_Elo type spin default " + hi + " min " + lo + " max " + hi,
                         "option name Seed type spin default 1 min 0 max 2147483647"}));

  Session xb(GetParam() + "-xb");
  xb.send("xboard");
  xb.send("protover 2");
  ASSERT_NE(xb.expect("feature ping=1"), "");
  std::vector<std::string> features;
  for (const std::string& l : xb.skipped())
    if (l.rfind("feature option=", 0) == 0) features.push_back(l);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0].rfind("feature option=\"Strength -combo *Full strength /// Level 7 (", 0), 0u) << features[0];
  EXPECT_NE(features[0].find(" /// Level 1 (" + lo + ")\""), std::string::npos) << features[0];
  EXPECT_EQ(features[1], "feature option=\"Seed -spin 1 0 2147483647\"");
}

// Plays `plies` moves from a middlegame position at the lowest level with
// the given seed, the adapter answering its own moves; returns them.
std::vector<std::string> lowest_level_game(const std::string& engine, bool uci, int seed, int plies) {
  Session s(engine + (uci ? "-uci" : "-xb"));
  std::vector<std::string> moves;
  const std::string start = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  if (uci) {
    s.send("uci");
    s.send("setoption name UCI_LimitStrength value true");
    s.send("setoption name UCI_Elo value 0");  // held to the range: the lowest level
    s.send("setoption name Seed value " + std::to_string(seed));
    for (int i = 0; i < plies; ++i) {
      std::string line = "position fen " + start + (moves.empty() ? "" : " moves");
      for (const std::string& m : moves) line += " " + m;
      s.send(line);
      s.send("go wtime 2000 btime 2000");
      const std::string best = s.expect("bestmove ", 15);
      if (best.empty()) break;
      moves.push_back(best.substr(9));
    }
  } else {
    const Strength probe(engine == "korvelan" ? Kind::korvelan : Kind::braskovel);
    s.send("xboard");
    s.send("protover 2");
    s.send("option Strength=" + probe.level_name(1));
    s.send("option Seed=" + std::to_string(seed));
    s.send("setboard " + start);
    s.send("time 200");
    s.send("go");
    for (int i = 0; i < plies; ++i) {
      const std::string move = s.expect("move ", 15);
      if (move.empty()) break;
      moves.push_back(move.substr(5));
      s.send("force");
      s.send("time 200");
      s.send("go");
    }
  }
  return moves;
}

// The lowest level's own choices along a game's moves: at each position the
// model's seeded move where the level replaces the engine's, else "".
std::vector<std::string> model_choices(Kind kind, int seed, const std::vector<std::string>& moves) {
  Strength s(kind);
  s.limit(true);
  s.set_level(1);
  s.set_seed(static_cast<std::uint64_t>(seed));
  Position p = fen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  std::vector<std::string> choices;
  for (const std::string& text : moves) {
    const Move own = s.choose(p, Move{});
    choices.push_back(own == Move{} ? "" : adapter::move_text(own));
    Move played;
    EXPECT_TRUE(adapter::parse_move(p, text, &played)) << text;
    p = adapter::after(p, played);
  }
  return choices;
}

// Where the model replaces the engine's move, the session plays exactly
// the model's; a short game has such moves, and another seed other ones.
TEST_P(Levels, LowestLevelPlaysTheSeededChoiceInBothProtocols) {
  for (const bool uci : {true, false}) {
    const std::vector<std::string> moves = lowest_level_game(GetParam(), uci, 7, 10);
    ASSERT_EQ(moves.size(), 10u) << (uci ? "uci" : "xboard");
    const std::vector<std::string> own = model_choices(kind(), 7, moves);
    int replaced = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (own[i].empty()) continue;
      ++replaced;
      EXPECT_EQ(moves[i], own[i]) << (uci ? "uci" : "xboard") << " ply " << i;
    }
    EXPECT_GT(replaced, 0) << (uci ? "uci" : "xboard");
    EXPECT_NE(model_choices(kind(), 8, moves), own);  // another seed, other choices
  }
}

// Each parameter of data/levels.json moves one way with the level, so that
// a level is never weaker than the one below it.
TEST(LevelTable, ParametersMonotoneInTheLevel) {
  const adapter::LevelRow* rows = adapter::LEVEL_ROWS;
  for (std::size_t i = 1; i < std::size(adapter::LEVEL_ROWS); ++i) {
    const int level = rows[i].level;
    EXPECT_EQ(level, rows[i - 1].level + 1);
    EXPECT_LE(rows[i].replace, rows[i - 1].replace) << "level " << level;
    EXPECT_LE(rows[i].noise, rows[i - 1].noise) << "level " << level;
    EXPECT_GE(rows[i].time, rows[i - 1].time) << "level " << level;
    EXPECT_GE(rows[i].guard, rows[i - 1].guard) << "level " << level;
    for (int e = 0; e < 2; ++e) EXPECT_GT(rows[i].rating[e], rows[i - 1].rating[e]) << "level " << level;
  }
}

TEST(LevelLook, PlainAnswers) {
  struct Case {
    const char* fen;
    bool guard;
    const char* move;
    bool avoided;  // the move must not be chosen, rather than must
    const char* why;
  } cases[] = {
      {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", false, "d2d5", false, "takes a queen left en prise"},
      {"4k3/8/2p5/3q4/8/8/3R4/4K3 w - - 0 1", false, "d2d5", false, "a defended queen is still worth the rook"},
      {"4k3/8/2p5/3p4/8/8/3R4/4K3 w - - 0 1", false, "d2d5", true, "a defended pawn is not worth the rook"},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", true, "a1a8", false, "mates at once"},
  };
  for (const Case& c : cases) {
    const std::string m = adapter::move_text(adapter::shallow_choice(fen(c.fen), 0, c.guard, 0));
    EXPECT_EQ(m == c.move, !c.avoided) << c.fen << ": " << c.why << " (chose " << m << ")";
  }
}

// With the guard, no choice lets the opponent mate at once, whatever the
// noise; the rook's moves off the back rank would.
TEST(LevelLook, GuardLeavesNoMateInOne) {
  const Position p = fen("r5k1/8/8/8/8/8/5PPP/4R1K1 w - - 0 1");
  for (std::uint64_t random = 0; random < 40; ++random) {
    const Position q = adapter::after(p, adapter::shallow_choice(p, 400, true, random));
    for (const Move r : adapter::legal_moves(q)) {
      const Position answered = adapter::after(q, r);
      EXPECT_FALSE(adapter::in_check(answered) && adapter::legal_moves(answered).empty())
          << "seed " << random << ": " << adapter::move_text(r) << " mates";
    }
  }
}

}  // namespace
