// The command loop run in this process on a scripted input, so that the
// position, the clocks, the history and the key window it leaves behind
// can be inspected directly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "braskovel/braskovel.h"
#include "braskovel/oblicz33.h"
#include "core/board.h"

namespace {

namespace fs = std::filesystem;
using namespace braskovel;

// Runs braskovel::run() in a fresh temporary directory holding the given
// position file, with stdin read from input and stdout caught; returns
// what it printed.  The globals keep the state the run left.
std::string run_loop(const std::string& input, const std::string& position) {
  char tmpl[] = "/tmp/braskovel_state_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const fs::path home = fs::current_path();
  std::ofstream(dir / "plansza1.txt") << position;
  std::ofstream(dir / "input.txt") << input;
  fs::current_path(dir);

  std::fflush(stdout);
  const int saved_in = dup(0), saved_out = dup(1);
  const int in = open("input.txt", O_RDONLY);
  const int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  close(in);
  close(out);
  clearerr(stdin);
  const int status = run();
  std::fflush(stdout);
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  clearerr(stdin);
  EXPECT_EQ(status, 0);

  std::ifstream printed("output.txt");
  std::ostringstream text;
  text << printed.rdbuf();
  fs::current_path(home);
  fs::remove_all(dir);
  return text.str();
}

std::string repeat(const std::string& s, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += s;
  return all;
}

const std::string kStartPosition =
    "wsghkgsw\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nWSGHKGSW\n3 3 0 0\n";
// Black has only its king, which can only shuttle a8 <-> a7; White may
// castle both ways and promote on g8.
const std::string kBlackShuttles =
    "k.G.....\n......P.\n........\n........\n........\n........\nPW......\nW...K..W\n3 0 0 0\n";
// Colours and ranks swapped: White's king shuttles a1 <-> a2.
const std::string kWhiteShuttles =
    "w...k..w\npw......\n........\n........\n........\n........\n......p.\nK.g.....\n0 3 0 0\n";
const std::string kNoRights =
    "k.G.....\n......P.\n........\n........\n........\n........\nPW......\nW...K..W\n0 0 0 0\n";

TEST(BraskovelLoopState, TimeGoesToTheEngineClock) {
  struct Case {
    const char* input;
    long tb, tc;
  };
  const Case cases[] = {
      {"new\ntime 6000\nquit\n", 0, 6000},
      {"white\ntime 6000\nquit\n", 6000, 0},
      {"time 77\n", 0, 77},
      {"white\ntime -5\n", 0, 0},  // a clock is never below 0
      {"white\ntime 6000\nblack\ntime 3000\nnew\ntime 12\n", 6000, 12},
      {"white\ntime\ntime x\n", 0, 0},
  };
  for (const Case& c : cases) {
    run_loop(c.input, kStartPosition);
    EXPECT_EQ(TB, c.tb) << c.input;
    EXPECT_EQ(TC, c.tc) << c.input;
  }
}

// The user's castling, promotion letters and the engine's reply as they
// stand on the board afterwards.
TEST(BraskovelLoopState, UserMovesOnTheBoard) {
  struct Case {
    const char* name;
    const std::string* position;
    const char* input;
    std::vector<std::pair<int, int>> squares;  // {square, code}
  };
  const Case cases[] = {
      {"king side", &kBlackShuttles, "new\nusermove e1g1\n",
       {{15, 0}, {16, W_ROOK}, {17, W_KING}, {18, 0}, {71, B_KING}}},
      {"queen side", &kBlackShuttles, "new\nusermove e1c1\n",
       {{11, 0}, {13, W_KING}, {14, W_ROOK}, {15, 0}}},
      {"no castling without the right", &kNoRights, "new\nusermove e1g1\n",
       {{15, W_KING}, {16, 0}, {17, 0}, {18, W_ROOK}}},
      {"knight", &kBlackShuttles, "new\nusermove g7g8n\n", {{77, 0}, {87, W_KNIGHT}}},
      {"bishop", &kBlackShuttles, "new\nusermove g7g8b\n", {{87, W_BISHOP}}},
      {"rook", &kBlackShuttles, "new\nusermove g7g8r\n", {{87, W_ROOK}}},
      {"queen", &kBlackShuttles, "new\nusermove g7g8q\n", {{87, W_QUEEN}}},
      {"no letter", &kBlackShuttles, "new\nusermove g7g8\n", {{87, W_QUEEN}}},
      {"a rook is no pawn", &kBlackShuttles, "new\nusermove h1h8n\n", {{88, W_ROOK}}},
      {"black king side", &kWhiteShuttles, "new\nwhite\ngo\nusermove e8g8\n",
       {{85, 0}, {86, B_ROOK}, {87, B_KING}, {88, 0}, {11, W_KING}}},
      {"black queen side", &kWhiteShuttles, "new\nwhite\ngo\nusermove e8c8\n",
       {{81, 0}, {83, B_KING}, {84, B_ROOK}, {85, 0}}},
      {"black knight", &kWhiteShuttles, "new\nwhite\ngo\nusermove g2g1n\n", {{17, B_KNIGHT}}},
      {"black rook", &kWhiteShuttles, "new\nwhite\ngo\nusermove g2g1r\n", {{17, B_ROOK}}},
      {"black queen", &kWhiteShuttles, "new\nwhite\ngo\nusermove g2g1\n", {{17, B_QUEEN}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_loop(c.input, *c.position);
    for (auto [square, code] : c.squares) EXPECT_EQ(PL[square], code) << "square " << square;
    EXPECT_TRUE(position_is_ok());
  }
}

// Refused moves and moves before the sides are known leave the position,
// the ply count and the record as they were.
TEST(BraskovelLoopState, RefusedMovesChangeNothing) {
  run_loop("new\n", kBlackShuttles);
  s8 board[100];
  std::memcpy(board, PL, sizeof board);
  const char* inputs[] = {
      "new\nusermove e2e4\n",  "new\nusermove a1a2\n", "new\nusermove a8a7\n",
      "new\nusermove i1e2\n",  "new\nusermove e1\n",   "usermove e1e2\ngo\n",
  };
  for (const char* input : inputs) {
    run_loop(input, kBlackShuttles);
    EXPECT_EQ(R, 0) << input;
    EXPECT_EQ(std::memcmp(PL, board, sizeof board), 0) << input;
  }
}

// Window entry 40 - k holds the key of the board after ply R - k, for the
// plies from 1 on; the rest of the game part is zero.
void expect_window_matches_history() {
  EXPECT_EQ(TRASA[0], 0);
  EXPECT_EQ(TRASA[1], 0);
  for (int k = 0; k <= 38; ++k) {
    const int ply = R - k;
    const std::int32_t expected = ply >= 1 ? board_key(PLZAP[ply]) : 0;
    EXPECT_EQ(TRASA[TRASA_NOW - k], expected) << "ply " << ply;
  }
}

TEST(BraskovelLoopState, KeyWindowFollowsMovesTakeBacksAndNew) {
  const std::string shuttle = "usermove h1h2\nusermove h2h1\n";
  run_loop("new\n" + repeat(shuttle, 30), kBlackShuttles);
  EXPECT_EQ(R, 120);
  expect_window_matches_history();
  EXPECT_TRUE(czypotrojne(&TRASA[TRASA_NOW], 2));

  for (const char* tail : {"remove\n", "remove\nremove\nremove\n"}) {
    run_loop("new\n" + repeat(shuttle, 30) + tail, kBlackShuttles);
    expect_window_matches_history();
    EXPECT_EQ(TRASA[TRASA_NOW], KLUCZ());
  }
  EXPECT_EQ(R, 114);

  // Take-backs early in the game: the window empties towards ply 0.
  run_loop("new\nusermove h1h2\nusermove h2h1\nremove\n", kBlackShuttles);
  EXPECT_EQ(R, 2);
  expect_window_matches_history();
  run_loop("new\nusermove h1h2\nremove\nremove\n", kBlackShuttles);
  EXPECT_EQ(R, 0);
  for (int k = 0; k <= TRASA_NOW; ++k) EXPECT_EQ(TRASA[k], 0);

  // "new" forgets the previous game's positions.
  run_loop("new\n" + repeat(shuttle, 5) + "new\n", kBlackShuttles);
  EXPECT_EQ(R, 0);
  for (int k = 0; k <= TRASA_NOW; ++k) EXPECT_EQ(TRASA[k], 0);
}

// The history holds plies 0 to 511: later plies are played but not
// stored, and a take-back that would need an unstored board is ignored.
TEST(BraskovelLoopState, HistoryStopsAtItsCapacity) {
  const std::string shuttle = "usermove h1h2\nusermove h2h1\n";
  struct Case {
    int user_moves;
    int r_after;  // after one "remove"
  };
  const Case cases[] = {{255, 508}, {256, 510}, {257, 514}, {300, 600}};
  for (const Case& c : cases) {
    const std::string moves = "new\n" + repeat(shuttle, c.user_moves / 2) +
                              (c.user_moves % 2 ? "usermove h1h2\n" : "");
    run_loop(moves, kBlackShuttles);
    ASSERT_EQ(R, 2 * c.user_moves);
    s8 board[100];
    std::memcpy(board, PL, sizeof board);
    run_loop(moves + "remove\n", kBlackShuttles);
    EXPECT_EQ(R, c.r_after) << c.user_moves;
    if (c.r_after == 2 * c.user_moves)
      EXPECT_EQ(std::memcmp(PL, board, sizeof board), 0);
    else
      EXPECT_EQ(std::memcmp(PL, PLZAP[R], sizeof PL), 0);
    EXPECT_TRUE(position_is_ok());
  }
}

}  // namespace
