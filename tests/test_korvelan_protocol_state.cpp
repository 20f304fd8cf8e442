// The command loop run in this process on a scripted input, to check the
// state it leaves behind: clocks, the opponent's last move, the history.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/board.h"
#include "korvelan/korvelan.h"
#include "tests/engine_session.h"

using namespace korvelan;

namespace {

// Runs korvelan::run() in a fresh directory with input on stdin; returns
// what it printed.
// A book ("k2.txt") is written when given.
std::string run_loop(const std::string& input, const std::string& position, const std::string& book = "") {
  char name[] = "/tmp/test_korvelan_state.XXXXXX";
  if (mkdtemp(name) == nullptr) return "";
  const std::string dir = name;
  engine_session::write_file(dir + "/plansza1.txt", position);
  if (!book.empty()) engine_session::write_file(dir + "/k2.txt", book);
  engine_session::write_file(dir + "/input", input);
  if (chdir(dir.c_str()) != 0) return "";
  std::freopen("input", "r", stdin);
  std::fflush(stdout);
  const int saved = dup(1);
  const int out = open("output", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  close(out);
  EXPECT_EQ(run(), 0);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  const std::string printed = engine_session::read_file("output");
  for (const char* f : {"plansza1.txt", "k2.txt", "input", "output", "zapiswinbord.txt", "zapisparti.txt"})
    std::remove(f);
  EXPECT_EQ(chdir(BUILD_DIR), 0);
  rmdir(dir.c_str());
  return printed;
}

const std::string kInitial = engine_session::read_file(SOURCE_DIR "/data/plansza1.txt");
// Books that fix the engine's replies from the initial position (one book
// move in every position they reach, played without a search).
const std::string kBlackBook = "e2e4h7h6d2d4h6h5\n";
const std::string kWhiteBook = "a2a3e7e5\n";

// "time" goes to TB while the engine plays White, to TC otherwise (also
// before any side is assigned).
TEST(KorvelanLoopState, TimeGoesToTheEngineClock) {
  TB = TC = -1;
  run_loop("time 700\n", kInitial);
  EXPECT_EQ(TC, 700);
  EXPECT_EQ(TB, -1);
  run_loop("new\ntime 30000\nwhite\ntime 1234\n", kInitial);
  EXPECT_EQ(TC, 30000);
  EXPECT_EQ(TB, 1234);
  run_loop("new\nwhite\nblack\ntime 55\ntime\ntime x\n", kInitial);
  EXPECT_EQ(TC, 55);  // a "time" without a number changes nothing
}

// A negative clock counts as none left, down to the smallest number: that
// one made the depth adjustment after a search overflow.
TEST(KorvelanLoopState, NegativeClockCountsAsNone) {
  const std::string kings_and_pawns = "........\n.....k..\n..p.....\n.p..p...\n.P..P...\n..P.....\n.....K..\n........\n0 0 0 0\n";
  for (const char* clock : {"-1", "-9223372036854775808"}) {
    const std::string out = run_loop(std::string("new\ntime ") + clock + "\nusermove f2g2\n", kings_and_pawns);
    EXPECT_NE(out.find("\nmove "), std::string::npos) << clock;
    EXPECT_EQ(TC, 0) << clock;
  }
}

// The opponent's last move is kept as {from, target}, castling as
// {rook square, 255 / 254}.
TEST(KorvelanLoopState, OpponentsLastMove) {
  const std::string rooks = "w...k..w\npppppppp\n" + std::string(32, '.') + "\nPPPPPPPP\nW...K..W\n3 3 0 0\n";
  struct Case {
    const char* input;
    int from, to;
    bool white;
  } cases[] = {
      {"new\nusermove e2e4\n", 25, 45, true},
      {"new\nusermove e1g1\n", 18, KING_SIDE, true},
      {"new\nusermove e1c1\n", 11, QUEEN_SIDE, true},
      {"new\nwhite\nusermove e8g8\n", 88, KING_SIDE, false},
      {"new\nwhite\nusermove e8c8\n", 81, QUEEN_SIDE, false},
      {"new\nwhite\nusermove a7a5\n", 71, 51, false},
  };
  for (const Case& c : cases) {
    OSTRUCHB[0] = OSTRUCHB[1] = OSTRUCHC[0] = OSTRUCHC[1] = 0;
    run_loop(c.input, rooks);
    const s8* last = c.white ? OSTRUCHB : OSTRUCHC;
    EXPECT_EQ(last[0], c.from) << c.input;
    EXPECT_EQ(last[1], c.to) << c.input;
  }
}

// PLZAP[r][0] holds the board before White's move r + 1 and PLZAP[r][1]
// the board after it, whichever side the engine plays.
TEST(KorvelanLoopState, HistoryOfFullMoves) {
  s8 start[100];
  clear_board();
  set_initial_position();
  std::memcpy(start, PL, sizeof start);
  std::memset(PLZAP, 0, sizeof PLZAP);
  EXPECT_EQ(run_loop("new\nusermove e2e4\nusermove d2d4\n", kInitial, kBlackBook),
            "feature usermove=1\nfeature reuse=0\nmove h7h6\nmove h6h5\n");
  EXPECT_EQ(R, 2);
  EXPECT_EQ(std::memcmp(PLZAP[0][0], start, 100), 0);
  EXPECT_EQ(PLZAP[0][1][45], W_PAWN);  // after e2e4
  EXPECT_EQ(PLZAP[0][1][78], B_PAWN);  // before h7h6
  EXPECT_EQ(PLZAP[1][0][68], B_PAWN);  // after h7h6
  EXPECT_EQ(PLZAP[1][1][44], W_PAWN);  // after d2d4
  EXPECT_EQ(std::memcmp(PLZAP[2][0], PL, 100), 0);

  std::memset(PLZAP, 0, sizeof PLZAP);
  run_loop("new\nwhite\nusermove e7e5\n", kInitial, kWhiteBook);
  EXPECT_EQ(R, 1);
  EXPECT_EQ(std::memcmp(PLZAP[0][0], start, 100), 0);
  EXPECT_EQ(PLZAP[0][1][31], W_PAWN);  // after a2a3
  EXPECT_EQ(PLZAP[1][0][55], B_PAWN);  // after e7e5
  EXPECT_EQ(std::memcmp(PLZAP[1][1], PL, 100), 0);  // after the engine's second move
}

// A game of more than 150 full moves plays on; the history keeps its first
// 150 and nothing is written beyond it.
TEST(KorvelanLoopState, LongGameStopsStoring) {
  // The Black king has exactly one legal move each time (rook d7 and
  // knight e7 cover the rest) and shuffles a8-b8 while White's king
  // shuffles h1-h2.
  const std::string kings = "k.......\n...WS...\n" + std::string(40, '.') + "\n.......K\n0 0 0 0\n";
  std::string input = "new\n";
  for (int i = 0; i < 90; ++i) input += "usermove h1h2\nusermove h2h1\n";
  const std::string out = run_loop(input, kings);
  EXPECT_EQ(R, 180);
  EXPECT_EQ(out.find("Illegal"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 20), "move a8b8\nmove b8a8\n");
  // The board recurs before every second White move: 75 of the 150 stored
  // full moves, not 90 of the 180 played.
  EXPECT_EQ(czypotrojne(), 75);
}

// The fifth letter of a promotion names the new piece; no letter makes a
// queen.  The engine's reply cannot reach the promotion square.
TEST(KorvelanLoopState, PromotionLettersMakeTheNamedPiece) {
  const std::string white_pawn = "........\n....P...\n........\n.......k\np.......\n" + std::string(16, '.') +
                                 "\nK.......\n0 0 0 0\n";
  struct Case {
    const char* move;
    s8 piece;
  } cases[] = {{"e7e8", W_QUEEN}, {"e7e8q", W_QUEEN}, {"e7e8r", W_ROOK}, {"e7e8b", W_BISHOP}, {"e7e8n", W_KNIGHT}};
  for (const Case& c : cases) {
    run_loop(std::string("new\nusermove ") + c.move + "\n", white_pawn);
    EXPECT_EQ(PL[85], c.piece) << c.move;
  }
  const std::string black_pawn = ".......k\n" + std::string(16, '.') + "\nP.......\n.......K\n........\n....p...\n" +
                                 std::string(8, '.') + "\n0 0 0 0\n";
  run_loop("new\nwhite\nusermove e2e1\n", black_pawn);
  EXPECT_EQ(PL[15], B_QUEEN);
  run_loop("new\nwhite\nusermove e2e1n\n", black_pawn);
  EXPECT_EQ(PL[15], B_KNIGHT);
}

}  // namespace
