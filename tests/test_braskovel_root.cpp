// Engine B's move choice: no legal move, a single legal move, book moves,
// mates and a hanging queen found by the iterative deepening, the mate
// stop, repetition through the game's key history, the time budget, and a
// position with more moves than the lists hold.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "braskovel/bib4.h"
#include "core/book.h"
#include "core/clock.h"
#include "core/records.h"
#include "tests/test_braskovel_search_fixture.h"

namespace {

using namespace searchb;

// One thinking line: depth, score, time, nodes, index and the path text.
struct Thought {
  int depth, score;
  unsigned long time, nodes;
  int index;
  std::string text;
};

struct Choice {
  bool moved;
  std::string move, out;
  std::vector<Thought> thoughts;
};

// The clock guard's own clock, and one that stands still: a choice that is
// not about the guard runs on the still one, so that a loaded machine cannot
// cut short the depths a test expects.
long (*const REAL_MONOTONIC)() = monotonic_ms;
long still_clock() { return 0; }

// Runs the move choice of the side to move with clock `clock` for it and
// collects what it printed.
Choice choose(bool white, long clock) {
  TB = TC = clock;
  Choice c;
  char move[4] = {'?', '?', '?', '?'};
  const bool still = monotonic_ms == REAL_MONOTONIC;
  if (still) monotonic_ms = still_clock;
  testing::internal::CaptureStdout();
  c.moved = white ? ruchkomputerbiale(move) : ruchkomputerczarne(move);
  std::fflush(stdout);
  if (still) monotonic_ms = REAL_MONOTONIC;
  c.out = testing::internal::GetCapturedStdout();
  c.move.assign(move, 4);
  std::istringstream lines(c.out);
  std::string line;
  while (std::getline(lines, line)) {
    Thought t{};
    char text[256] = "";
    if (std::sscanf(line.c_str(), "%d %d %lu %lu %d %255[^\n]", &t.depth, &t.score, &t.time, &t.nodes,
                    &t.index, text) >= 5) {
      t.text = text;
      c.thoughts.push_back(t);
    }
  }
  return c;
}

// A budget small enough that only the always-searched depths run.
constexpr long SHORT_CLOCK = 400;

TEST(BraskovelRoot, TimeBudgetAndFullPassLimit) {
  EXPECT_EQ(time_budget(6000, 10), 150);
  EXPECT_EQ(time_budget(6000, 10) / 20, 7);
  EXPECT_EQ(time_budget(6000, 39), 150);
  EXPECT_EQ(time_budget(6000, 40), 171);
  EXPECT_EQ(time_budget(6000, 40) / 20, 8);
  EXPECT_EQ(time_budget(-35, 50), -1);
}

TEST(BraskovelRoot, NoLegalMoveSaysTheResultAndMakesNothing) {
  struct Case {
    const char* diagram;
    bool white;
    const char* result;
  };
  const Case cases[] = {
      {"........"
       "........"
       "........"
       "........"
       "........"
       "......k."
       "......h."
       ".......K",
       true, "0-1 {Black mates}\n"},
      {"....k..."
       "........"
       "........"
       "........"
       "........"
       "........"
       ".....h.."
       ".......K",
       true, "1/2-1/2 {Stalemate}\n"},
      {".......k"
       "......H."
       "......K."
       "........"
       "........"
       "........"
       "........"
       "........",
       false, "1-0 {White mates}\n"},
      {".......k"
       ".....H.."
       "........"
       "........"
       "........"
       "........"
       "........"
       "....K...",
       false, "1/2-1/2 {Stalemate}\n"},
  };
  for (const Case& c : cases) {
    set_position(c.diagram);
    const Snapshot before = Snapshot::take();
    const Choice ch = choose(c.white, 6000);
    EXPECT_FALSE(ch.moved);
    EXPECT_EQ(ch.out, c.result);
    EXPECT_EQ(ch.move, "????");
    EXPECT_TRUE(Snapshot::take() == before);
  }
}

TEST(BraskovelRoot, SingleLegalMoveIsPlayedAtOnce) {
  // King h1 boxed in by the rook on a2 and the knight on f3: only d4d5.
  set_position(
      "k......."
      "........"
      "........"
      "........"
      "...P...."
      ".....s.."
      "w......."
      ".......K");
  const Choice c = choose(true, 600000);
  EXPECT_TRUE(c.moved);
  EXPECT_EQ(c.move, "d4d5");
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(PL[54], W_PAWN);
  EXPECT_EQ(PL[44], EMPTY);
}

TEST(BraskovelRoot, FindsMatesAndTakesAHangingQueen) {
  struct Case {
    const char* what;
    const char* diagram;
    bool white;
    std::vector<std::string> moves;
    bool mate;
  };
  const Case cases[] = {
      {"white mates in one",
       ".......k"
       "......pp"
       "........"
       "........"
       "........"
       "........"
       "......PP"
       "W.....K.",
       true, {"a1a8"}, true},
      {"black mates in one",
       "w.....k."
       "......pp"
       "........"
       "........"
       "........"
       "........"
       "......PP"
       ".......K",
       false, {"a8a1"}, true},
      {"white mates in two",
       "....k..."
       "........"
       "........"
       "........"
       "........"
       "........"
       ".W......"
       "W...K...",
       true, {"b2b7", "a1a7"}, true},
      {"black mates in two",
       "w...k..."
       ".w......"
       "........"
       "........"
       "........"
       "........"
       "........"
       "....K...",
       false, {"b7b2", "a8a2"}, true},
      {"white takes the queen",
       "......k."
       ".....ppp"
       "........"
       "....h..."
       "........"
       ".....S.."
       ".....PPP"
       "......K.",
       true, {"f3e5"}, false},
      {"black takes the queen",
       "......k."
       ".....ppp"
       ".....s.."
       "........"
       "....H..."
       "........"
       ".....PPP"
       "......K.",
       false, {"f6e4"}, false},
  };
  for (const Case& c : cases) {
    set_position(c.diagram);
    const Choice ch = choose(c.white, SHORT_CLOCK);
    ASSERT_TRUE(ch.moved) << c.what;
    EXPECT_NE(std::find(c.moves.begin(), c.moves.end(), ch.move), c.moves.end()) << c.what << ": " << ch.move;
    ASSERT_FALSE(ch.thoughts.empty());
    const Thought& last = ch.thoughts.back();
    EXPECT_GE(last.depth, 5) << c.what;  // depths 2 to 5 always
    // A mate, or a knight up once the queen is taken.
    EXPECT_GE(last.score, c.mate ? 9000 : 200) << c.what;
    // The move played is the first of the last line's path.
    std::string squares;
    for (char ch2 : last.text)
      if ((ch2 >= 'a' && ch2 <= 'h') || (ch2 >= '1' && ch2 <= '8')) squares += ch2;
    EXPECT_EQ(ch.move, squares.substr(0, 4)) << c.what;
  }
}

TEST(BraskovelRoot, MateScoreStopsTheDeepening) {
  set_position(
      ".......k"
      "......pp"
      "........"
      "........"
      "........"
      "........"
      "......PP"
      "W.....K.");
  const Choice c = choose(true, 100000000);
  ASSERT_FALSE(c.thoughts.empty());
  int deepest = 0;
  for (const Thought& t : c.thoughts) deepest = std::max(deepest, t.depth);
  EXPECT_EQ(deepest, 5);
  EXPECT_EQ(PLY, 6);
  // Each iteration's first line comes from the first root move.
  int depth = 0;
  for (const Thought& t : c.thoughts) {
    if (t.depth != depth) {
      EXPECT_EQ(t.index, 0);
    }
    depth = t.depth;
  }
}

TEST(BraskovelRoot, RepetitionOfAGamePositionIsADraw) {
  // A rook down, White repeats: the position after Kh1 stood in the game
  // one ply before the current one.
  set_position(
      "w.....k."
      ".....ppp"
      "........"
      "........"
      "........"
      "........"
      ".....PPP"
      "......K.");
  s8 king = 0;
  while (BP[king][0] != W_KING) ++king;
  s8 zap[ZAP_SIZE];
  ZROBRUCHB(zap, RUCH{king, 18});
  const std::int32_t after = KLUCZ();
  SKASUJRUCHB(zap, RUCH{king, 18});
  TRASA[TRASA_NOW - 1] = after;
  TRASA[TRASA_NOW] = KLUCZ();
  const Choice c = choose(true, SHORT_CLOCK);
  EXPECT_EQ(c.move, "g1h1");
  ASSERT_FALSE(c.thoughts.empty());
  EXPECT_EQ(c.thoughts.back().score, 0);
  EXPECT_NE(c.thoughts.back().text.find("remis"), std::string::npos);
  // Without the history the same move scores as the rook it is down.
  set_position(
      "w.....k."
      ".....ppp"
      "........"
      "........"
      "........"
      "........"
      ".....PPP"
      "......K.");
  const Choice plain = choose(true, SHORT_CLOCK);
  EXPECT_LT(plain.thoughts.back().score, -300);
}

// Runs in a temporary directory holding the book text given.
class BookRoot : public testing::Test {
 protected:
  void with_book(const std::string& text) {
    TearDown();
    char name[] = "/tmp/braskovel_root_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    std::ofstream(dir_ + "/k2.txt") << text;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(BUILD_DIR), 0);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    dir_.clear();
  }
  std::string dir_;
};

TEST_F(BookRoot, BookMoveIsPlayedWithoutSearch) {
  with_book("e2e4e7e5\n");
  set_position(START, 3, 3, 0, 0, 0);
  const Choice c = choose(true, 6000);
  EXPECT_EQ(c.move, "e2e4");
  EXPECT_EQ(c.out, "");
}

TEST_F(BookRoot, BookCastlingIsFoundByItsTarget) {
  with_book("e2e4e7e5g1f3b8c6f1c4f8c5e1g1\n");
  set_position(
      "w.ghk.sw"
      "pppp.ppp"
      "..s....."
      "..g.p..."
      "..G.P..."
      ".....S.."
      "PPPP.PPP"
      "WSGHK..W",
      3, 3, 0, 0, 6);
  const Choice c = choose(true, 6000);
  EXPECT_EQ(c.move, "e1g1");
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(PL[17], W_KING);
  EXPECT_EQ(PL[16], W_ROOK);
}

TEST_F(BookRoot, IllegalOrLateBookMoveIsIgnored) {
  with_book("e2e5\n");
  set_position(START, 3, 3, 0, 0, 0);
  EXPECT_FALSE(choose(true, SHORT_CLOCK).thoughts.empty());
  // From ply 31 on the book is not asked.
  with_book("e2e4e7e5\n");
  set_position(START, 3, 3, 0, 0, 31);
  EXPECT_FALSE(choose(true, SHORT_CLOCK).thoughts.empty());
}

// A monotonic clock for the clock guard that stands still until the root
// iteration of depth jump_depth (never when 0) has begun, then jumps far
// ahead, so that the guard trips at its next reading.  A sum over both hash
// tables and the killer rows are kept at every reading up to the one that
// trips the guard.
long guard_ms = 0;
int jump_depth = 0;
std::uint64_t tables_sum() {
  std::uint64_t sum = 0;
  for (const std::int32_t* t : {HB, HC})
    for (std::size_t i = 0; i < HASH_ENTRIES * HASH_WORDS; ++i)
      sum = sum * 1000003u + static_cast<std::uint32_t>(t[i]);
  return sum;
}
std::uint64_t sum_at_trip;
RUCH killers_at_trip[2][KILLER_ROWS][KILLER_SLOTS];
long jumping_clock() {
  if (guard_ms == 0 && jump_depth > 0 && PLY >= jump_depth) guard_ms = 1000000000;
  if (!guard_tripped()) {
    sum_at_trip = tables_sum();
    std::memcpy(killers_at_trip[0], KILB, sizeof KILB);
    std::memcpy(killers_at_trip[1], KILC, sizeof KILC);
  }
  return guard_ms;
}

// The first move of a thinking line's path text ("xSg1:f3 ..." or "e2e4").
std::string first_move(std::string text) {
  if (!text.empty() && text[0] == 'x') text.erase(0, 1);
  if (text.size() > 1 && text[1] >= 'a' && text[1] <= 'h') text.erase(0, 1);  // a piece letter
  std::string squares = text.substr(0, 2);
  const std::size_t to = text[2] == ':' ? 3 : 2;
  return squares + text.substr(to, 2);
}

// The clock guard cuts the deepening short, with nothing beyond the
// reserve on the clock (the first reading trips it) or in the iteration of
// depth 6: the move of the last finished iteration is played, whatever the
// lines of the unfinished one showed, and it is made on the board; neither
// the hash tables nor the killer rows change after the trip.
TEST(BraskovelRoot, ClockGuardPlaysTheLastFinishedIteration) {
  long (*saved)() = monotonic_ms;
  monotonic_ms = jumping_clock;
  for (bool white : {true, false}) {
    for (const int depth : {0, 6}) {
      const std::string where = std::string(white ? "White" : "Black") + " depth " + std::to_string(depth);
      set_position(START, 3, 3, 0, 0, 35);
      guard_ms = 0;
      jump_depth = depth;
      const Snapshot before = Snapshot::take();
      zapisparti = std::tmpfile();
      const Choice c = choose(white, depth == 0 ? GUARD_RESERVE / 2 : 1000000);
      std::fflush(zapisparti);
      std::rewind(zapisparti);
      char record[64] = "";
      ASSERT_NE(std::fgets(record, sizeof record, zapisparti), nullptr);
      close_game_record();
      ASSERT_TRUE(c.moved) << where;
      EXPECT_EQ(sum_at_trip, tables_sum()) << where;
      EXPECT_EQ(std::memcmp(killers_at_trip[0], KILB, sizeof KILB), 0) << where;
      EXPECT_EQ(std::memcmp(killers_at_trip[1], KILC, sizeof KILC), 0) << where;
      // PLY stays at the depth of the iteration cut short.
      const int cut = PLY;
      EXPECT_GE(cut, depth) << where;
      const Thought* last = nullptr;
      for (const Thought& t : c.thoughts) {
        EXPECT_LE(t.depth, cut) << where;
        if (t.depth == cut - 1) last = &t;
      }
      ASSERT_NE(last, nullptr) << where;
      const std::string expected = first_move(last->text);
      EXPECT_EQ(c.move, expected) << where;
      const std::string entry = "19 " + expected + " " + std::to_string(last->score) + " ";
      EXPECT_EQ(std::string(record).substr(0, entry.size()), entry) << where;
      const s8 from = square_of_text(expected[0], expected[1]), to = square_of_text(expected[2], expected[3]);
      EXPECT_EQ(PL[from], EMPTY) << where;
      EXPECT_EQ(PL[to], before.position.pl[from]) << where;
      EXPECT_TRUE(position_is_ok()) << where;
    }
  }
  monotonic_ms = saved;
  disarm_guard();
}

TEST(BraskovelRoot, MoreRootMovesThanTheListHolds) {
  // 218 legal moves: the first 128 are searched.
  set_position(MANY_MOVES);
  const Choice c = choose(true, 40);
  EXPECT_TRUE(c.moved);
  EXPECT_TRUE(position_is_ok());
}

}  // namespace
