#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/board.h"
#include "core/book.h"
#include "core/position_file.h"

namespace {

long fixed_seed = 0;
long fixed_clock() { return fixed_seed; }

// Runs each test in a fresh directory holding the book under test.
class Book : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char name[] = "/tmp/test_core_book.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    book_clock = fixed_clock;
    clear_board();
    set_initial_position();
  }
  void TearDown() override {
    std::remove((dir + "/k2.txt").c_str());
    ASSERT_EQ(chdir(BUILD_DIR), 0);
    rmdir(dir.c_str());
  }
  static void write_book(const std::string& text) {
    std::FILE* f = std::fopen("k2.txt", "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // Plays plain moves (no castling) on PL from the initial position.
  static void play(const std::string& moves) {
    set_initial_position();
    for (std::size_t i = 0; i + 4 <= moves.size(); i += 4) {
      const s8 from = square_of_text(moves[i], moves[i + 1]);
      const s8 to = square_of_text(moves[i + 2], moves[i + 3]);
      PL[to] = PL[from];
      PL[from] = EMPTY;
    }
  }
  // The book's answer, or "" when it has none.
  static std::string ask(int depth, int capacity = 14000) {
    char ruch[4];
    if (!ksiazka2(ruch, depth, capacity)) return "";
    return std::string(ruch, 4);
  }
  // How often each move is chosen over `calls` different seeds.
  static std::map<std::string, int> choices(int depth, int calls, int capacity = 14000) {
    std::map<std::string, int> counts;
    for (int s = 0; s < calls; ++s) {
      fixed_seed = 1700000000L + s;
      ++counts[ask(depth, capacity)];
    }
    return counts;
  }
};

TEST_F(Book, MissingFileGivesNoMove) { EXPECT_EQ(ask(0), ""); }

// The choice is uniform over the candidates, so a move's share follows the
// number of matching lines that continue with it.
TEST_F(Book, ChoiceFollowsTheNumberOfMatchingLines) {
  play("e2e4");
  write_book("e2e4e7e5\ne2e4c7c5\n");
  auto two = choices(1, 3000);
  EXPECT_EQ(two.size(), 2u);
  EXPECT_NEAR(two["e7e5"] / 3000.0, 0.5, 0.04);
  EXPECT_NEAR(two["c7c5"] / 3000.0, 0.5, 0.04);

  write_book("e2e4e7e5\ne2e4c7c5\ne2e4e7e5g1f3\n");
  auto three = choices(1, 3000);
  EXPECT_EQ(three.size(), 2u);
  EXPECT_NEAR(three["e7e5"] / 3000.0, 2.0 / 3, 0.04);

  fixed_seed = 42;  // the same second gives the same move
  EXPECT_EQ(ask(1), ask(1));
}

TEST_F(Book, OnlyLinesThatReachTheBoardCount) {
  struct Case {
    const char* book;
    const char* played;
    int depth;
    const char* expected;
  } cases[] = {
      {"e2e4e7e5\n", "e2e4e7e5", 2, ""},                     // the line ends there
      {"e2e4e7e5", "e2e4e7e5", 2, ""},                       // ... also at the end of the file
      {"e2e4e7e5g1f", "e2e4e7e5", 2, ""},                    // cut inside the next move
      {"e2e4\ne2e4e7e5g1f3\n", "e2e4e7e5", 2, "g1f3"},       // a short line is skipped
      {"e2e\ne2e4e7e5g1f3\n", "e2e4e7e5", 2, "g1f3"},        // ... also inside a move
      {"d2d4g8f6\ne2e4e7e5g1f3\n", "e2e4e7e5", 2, "g1f3"},   // another opening
      {"g1f3e7e5e2e4b8c6\n", "e2e4e7e5g1f3", 3, "b8c6"},    // transposition, same ply count
      {"g1f3g8f6f3g1f6g8e2e4e7e5\n", "e2e4", 1, ""},         // reached only at ply 5
      {"e2e4e7e5g1f3\n", "", 0, "e2e4"},                     // depth 0: first moves
      {"e2e4e7e5g1f3\n", "e2e4", 0, ""},                     // ... only from the initial board
      {"e2e4e7e5\r\ne2e4c7c5\r\n", "e2e4e7e5", 2, ""},       // CRLF line ends
      {"e2e4e7e5\r\ne2e4c7c5\r\n", "e2e4", 1, "c7c5"},       // ... both lines still count
  };
  fixed_seed = 7;
  for (const Case& c : cases) {
    write_book(c.book);
    play(c.played);
    auto got = choices(c.depth, 40);
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(got.size(), 1u) << c.book;
      EXPECT_EQ(got.begin()->first, "") << c.book;
    } else {
      EXPECT_EQ(got.count(c.expected), 1u) << c.book;
      EXPECT_EQ(got.count(""), 0u) << c.book;
    }
  }
}

// Castling texts move the rook too, so a line through castling matches the
// castled board.
TEST_F(Book, CastlingIsReplayedWithTheRook) {
  const std::string castled =
      "w.ghkg.w" "pppp.ppp" "..s..s.." "....p..." "..G.P..." ".....S.." "PPPP.PPP" "WSGH.WK.";
  const std::string text = castled + " 0 3 0 0";
  ASSERT_TRUE(load_from_buffer(text.data(), text.size(), nullptr));
  write_book("e2e4e7e5g1f3b8c6f1c4g8f6e1g1f8c5\n");
  EXPECT_EQ(ask(7), "f8c5");
  write_book("e2e4e7e5g1f3b8c6f1c4g8f6e1f1f8c5\n");  // a king's step is no castling
  EXPECT_EQ(ask(7), "");
}

// A move whose square falls outside the board array ends the scan; the
// candidates found before it still count.
TEST_F(Book, MalformedMoveEndsTheScan) {
  play("e2e4");
  write_book("e2e4e7e5\nz9z9\ne2e4c7c5\n");
  EXPECT_EQ(choices(1, 200), (std::map<std::string, int>{{"e7e5", 200}}));
  write_book("z9z9e2e4\ne2e4c7c5\n");
  EXPECT_EQ(ask(1), "");
}

// Candidates beyond the table's capacity are ignored.
TEST_F(Book, CapacityBoundsTheCandidates) {
  play("e2e4");
  std::string book;
  for (const char* reply : {"e7e5", "c7c5", "e7e6", "c7c6", "d7d5"}) book += std::string("e2e4") + reply + "\n";
  write_book(book);
  auto got = choices(1, 300, 3);
  EXPECT_EQ(got.size(), 3u);
  for (const char* kept : {"e7e5", "c7c5", "e7e6"}) EXPECT_GT(got[kept], 50) << kept;
  // More matches than the largest table: still bounded.
  std::string many;
  for (int i = 0; i < 120000; ++i) many += "e2e4e7e5\n";
  write_book(many);
  EXPECT_EQ(ask(1, 100000), "e7e5");
  EXPECT_EQ(ask(1, 1000000), "e7e5");
}

// A line far longer than any buffer is read through; the lines after it
// still count.
TEST_F(Book, VeryLongLineIsHarmless) {
  play("e2e4");
  std::string book = "d2d4";
  for (int i = 0; i < 200000; ++i) book += "g1f3f3g1";
  book += "\nd2d4d7d5\ne2e4c7c5\n";
  write_book(book);
  EXPECT_EQ(choices(1, 50), (std::map<std::string, int>{{"c7c5", 50}}));
  std::string long_line(1000000, 'x');  // no newline at all
  write_book("e2e4e7e5\n" + long_line);
  EXPECT_EQ(ask(1), "e7e5");
}

}  // namespace
