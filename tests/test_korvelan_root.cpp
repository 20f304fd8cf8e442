// Engine A's root move choice: finding mates and material, the result line
// without a legal move, the only move, the book, the depth by the clock,
// repetitions, and the tree released after every call.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/records.h"
#include "korvelan/gen7.h"
#include "korvelan/inic11.h"
#include "korvelan/korvelan.h"
#include "korvelan/oblicz20.h"
#include "test_korvelan_search_fixture.h"

using namespace korvelan;
using search_test::set_initial;
using search_test::set_position;
using search_test::Snapshot;
using position_fixture::flip_diagram;
using position_fixture::flip_move_text;

namespace {


// Rebuild between moves of the game, as the command loop does.
void between_moves() {
  wstawstan();
  skroctablice();
}

// One move choice of the given colour at depth n (R = 20: no book, no
// depth reset); returns the move text, "" when there was no move, and the
// printed lines in *out.
std::string choose(bool white, int n, std::string* out = nullptr) {
  (white ? KORZENB : KORZENC).n = static_cast<s8>(n);
  char text[4];
  testing::internal::CaptureStdout();
  const bool moved = white ? ruchkomputerbiale(text) : ruchkomputerczarne(text);
  const std::string printed = testing::internal::GetCapturedStdout();
  if (out != nullptr) *out = printed;
  return moved ? std::string(text, 4) : std::string();
}

// The game record written to a temporary file for the duration of a test.
struct RecordCapture {
  RecordCapture() { zapisparti = std::tmpfile(); }
  ~RecordCapture() { close_game_record(); }
  std::string text() {
    std::fflush(zapisparti);
    std::rewind(zapisparti);
    std::string s;
    int c;
    while ((c = std::fgetc(zapisparti)) != EOF) s += static_cast<char>(c);
    return s;
  }
};

// Runs the test body in a fresh working directory (the book is read from
// the working directory), removed afterwards.
struct TempDir {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::path dir;
  TempDir() {
    char name[] = "/tmp/korvelan_root_XXXXXX";
    dir = mkdtemp(name);
    std::filesystem::current_path(dir);
  }
  ~TempDir() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  void write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
};

// White's knight on f3 can take the undefended queen on e5.
const std::string HANGING_QUEEN =
    "......k."
    "ppp..ppp"
    "........"
    "....h..."
    "........"
    ".....S.."
    "PPP..PPP"
    "......K.";

// Leaves the tables as a previous search would: the opponent's last move
// {85, 86} ({15, 16} against a Black engine) found as the second expected
// reply, with the engine's answers to it in order (White's move texts,
// flipped for Black).
void store_expected_answers(bool white, const std::vector<std::string>& answers) {
  stan_korzenia& st = white ? KORZENB : KORZENC;
  std::memset(st.tablica1, 0, sizeof st.tablica1);
  std::memset(st.tablica2, 0, sizeof st.tablica2);
  s8* last = white ? OSTRUCHC : OSTRUCHB;
  last[0] = white ? 85 : 15;
  last[1] = white ? 86 : 16;
  st.tablica1[1][0] = last[0];
  st.tablica1[1][1] = last[1];
  for (std::size_t j = 0; j < answers.size(); ++j) {
    const std::string m = white ? answers[j] : flip_move_text(answers[j]);
    st.tablica2[1][j][0] = square_of_text(m[0], m[1]);
    st.tablica2[1][j][1] = square_of_text(m[2], m[3]);
  }
}

}  // namespace

TEST(Root, FindsMateInOne) {
  const std::vector<std::string> positions = {
      // Back rank: Ra8.
      "......k."
      ".....ppp"
      "........"
      "........"
      "........"
      "........"
      ".....PPP"
      "W.....K.",
      // Queen supported by the king: Qc8 (or another mate).
      "k......."
      "........"
      ".K......"
      "........"
      "........"
      "........"
      "........"
      "..H.....",
      // Smothered: Nf7.
      "......wk"
      "......pp"
      "........"
      "......S."
      "........"
      "........"
      "........"
      "......K.",
  };
  for (const std::string& p : positions) {
    for (bool white : {true, false}) {
      set_position(white ? p : flip_diagram(p));
      ASSERT_NE(choose(white, 4), "");
      between_moves();
      std::string printed;
      EXPECT_EQ(choose(!white, 4, &printed), "") << p;
      EXPECT_EQ(printed, white ? "1-0 {White mates}\n" : "0-1 {Black mates}\n") << p;
    }
  }
}

// Plays the mate out with the engine on both sides: the defender's best
// reply, then the mate.
TEST(Root, FindsMateInTwo) {
  struct Case {
    std::string diagram;
    int depth;
  };
  const Case cases[] = {
      // Two rooks against the bare king.
      {".......k"
       "........"
       "........"
       "........"
       "........"
       "........"
       ".W......"
       "W.....K.",
       4},
      // Queen sacrifice on h7 is not needed: Qg7 is prevented; Rd8 wins
      // after the rook check forces the king into the corner.
      {"......k."
       ".....ppp"
       "........"
       "........"
       "........"
       "........"
       "...W.PPP"
       "...W..K.",
       5},
      // Philidor's smothered mate pattern: Qg8+ Rxg8 Nf7 mate.
      {"......wk"
       "......pp"
       "........"
       "......S."
       "........"
       "........"
       "...H...."
       "......K.",
       5},
  };
  for (const Case& c : cases) {
    for (bool white : {true, false}) {
      set_position(white ? c.diagram : flip_diagram(c.diagram));
      std::string game = choose(white, c.depth);
      between_moves();
      game += ' ';
      game += choose(!white, c.depth);
      between_moves();
      game += ' ';
      game += choose(white, c.depth);
      between_moves();
      std::string printed;
      EXPECT_EQ(choose(!white, c.depth, &printed), "") << c.diagram << " White " << white << ": " << game;
      EXPECT_EQ(printed, white ? "1-0 {White mates}\n" : "0-1 {Black mates}\n") << game;
    }
  }
}

TEST(Root, TakesAHangingQueen) {
  const std::string& p = HANGING_QUEEN;
  set_position(p);
  EXPECT_EQ(choose(true, 4), "f3e5");
  set_position(flip_diagram(p));
  EXPECT_EQ(choose(false, 4), flip_move_text("f3e5"));
}

TEST(Root, NoLegalMovePrintsTheResultAndMovesNothing) {
  const std::string mate =
      "........"
      "........"
      "........"
      "........"
      "........"
      ".....k.."
      "......h."
      ".......K";
  const std::string stalemate =
      "........"
      "........"
      "........"
      "........"
      "........"
      "......p."
      ".....k.."
      ".......K";
  struct Case {
    const std::string* diagram;
    bool white;
    const char* line;
  };
  const std::string mate_flipped = flip_diagram(mate), stalemate_flipped = flip_diagram(stalemate);
  const Case cases[] = {
      {&mate, true, "0-1 {Black mates}\n"},
      {&stalemate, true, "1/2-1/2 {Stalemate}\n"},
      {&mate_flipped, false, "1-0 {White mates}\n"},
      {&stalemate_flipped, false, "1/2-1/2 {Stalemate}\n"},
  };
  for (const Case& c : cases) {
    set_position(*c.diagram);
    const Snapshot before = Snapshot::take();
    RecordCapture rec;
    std::string printed;
    EXPECT_EQ(choose(c.white, 4, &printed), "");
    EXPECT_EQ(printed, c.line);
    EXPECT_TRUE(Snapshot::take() == before);
    EXPECT_EQ(rec.text(), "");
  }
}

TEST(Root, OnlyMoveIsPlayedWithoutSearchAndKeepsTheState) {
  // White: only a3-a4 (the king on h1 has no free square).
  const std::string p =
      "........"
      "........"
      "........"
      "........"
      "........"
      "P.....p."
      ".....k.."
      ".......K";
  for (bool white : {true, false}) {
    set_position(white ? p : flip_diagram(p));
    stan_korzenia& st = white ? KORZENB : KORZENC;
    st.tablica1[0][0] = 55;
    st.tablica2[0][0][1] = 66;
    RecordCapture rec;
    std::string printed;
    EXPECT_EQ(choose(white, 6, &printed), white ? "a3a4" : "a6a5");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(rec.text(), white ? "20 a3a4 0 0.0" : "20 a6a5 0 0.0\n");
    EXPECT_EQ(st.n, 6);
    EXPECT_EQ(st.tablica1[0][0], 55);
    EXPECT_EQ(st.tablica2[0][0][1], 66);
    EXPECT_EQ(PL[white ? 41 : 51], white ? W_PAWN : B_PAWN);
  }
}

TEST(Root, ThinkingLinesAndRecordOfASearchedMove) {
  set_position(HANGING_QUEEN);
  RecordCapture rec;
  search_test::use_stepping_clock(250);
  TB = 100000;
  std::string printed;
  EXPECT_EQ(choose(true, 4, &printed), "f3e5");
  // First line: depth, the first window's lower bound, progress.
  EXPECT_EQ(printed.substr(0, printed.find('\n')), "4 -12000 1 1 (1/18) KORVELAN");
  EXPECT_NE(printed.find("(18/18) KORVELAN\n"), std::string::npos);
  const std::string record = rec.text();
  EXPECT_EQ(record.substr(0, 7), "4 f3e5 ");
  EXPECT_EQ(record.substr(record.size() - 4), " 2.5");

  set_position(flip_diagram(HANGING_QUEEN));
  TC = 100000;
  RecordCapture rec_black;
  EXPECT_EQ(choose(false, 4, &printed), "f6e4");
  EXPECT_EQ(printed.substr(0, printed.find('\n')), "4 -12000 1 1(1/18) KORVELAN");
  const std::string black_record = rec_black.text();
  EXPECT_EQ(black_record.substr(0, 7), "4 f6e4 ");
  EXPECT_EQ(black_record.substr(black_record.size() - 5), " 2.5\n");
}

// White has three legal moves and Black only a king: even 9 plies are
// quick, and the depth at the first move of a game follows the clock.
TEST(Root, FirstMoveDepthFollowsTheClock) {
  const std::string p =
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "..k....P"
      "K.......";
  struct Case {
    long clock;
    long took;  // hundredths, between the target and seven targets
    int depth;
  };
  const Case cases[] = {{0, 0, 7}, {12000, 500, 7}, {12001, 500, 8}, {30000, 1000, 8},
                        {60000, 2000, 8}, {60001, 2000, 9}, {500000, 10000, 9}};
  for (const Case& c : cases) {
    for (bool white : {true, false}) {
      set_position(white ? p : flip_diagram(p), 0, 0, 0, 0, 0);
      (white ? TB : TC) = c.clock;
      search_test::use_stepping_clock(c.took);
      stan_korzenia& st = white ? KORZENB : KORZENC;
      st.n = 4;
      char text[4];
      testing::internal::CaptureStdout();
      ASSERT_TRUE(white ? ruchkomputerbiale(text) : ruchkomputerczarne(text));
      const std::string printed = testing::internal::GetCapturedStdout();
      EXPECT_EQ(st.n, c.took == 0 ? c.depth + 1 : c.depth) << c.clock;
      EXPECT_EQ(printed.substr(0, 2), std::to_string(c.depth) + " ") << c.clock;
    }
  }
}

TEST(Root, DepthAdjustsByTheTimeTaken) {
  const std::string p =
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "..k....P"
      "K.......";
  struct Case {
    int r;
    int before;
    long took;
    int after;
  };
  const Case cases[] = {
      {1, 5, 200, 5},    // target 99, limit 693
      {1, 5, 50, 6},     // target 100
      {1, 5, 800, 4},    // target 93, limit 651
      {1, 4, 800, 4},    // never below 4
      {20, 5, 110, 5},   // target 99
      {31, 5, 110, 6},   // after move 30: target 124
      {31, 5, 900, 4},   // target 112, limit 784
  };
  for (const Case& c : cases) {
    for (bool white : {true, false}) {
      set_position(white ? p : flip_diagram(p), 0, 0, 0, 0, c.r);
      (white ? TB : TC) = 10000;
      search_test::use_stepping_clock(c.took);
      stan_korzenia& st = white ? KORZENB : KORZENC;
      choose(white, c.before);
      EXPECT_EQ(st.n, c.after) << c.r << " " << c.took;
    }
  }
}

TEST(Root, ThirdRepetitionScoresTwentyAgainstTheEngine) {
  // White is a rook down; Kh1-g1 would repeat a position that occurred
  // twice before, which at -20 beats every other move.
  const std::string p =
      "w.....k."
      "........"
      "........"
      "........"
      "........"
      "........"
      "......PP"
      ".......K";
  for (bool white : {true, false}) {
    set_position(white ? p : flip_diagram(p), 0, 0, 0, 0, 3);
    // The board after the king's step, stored twice in the history.
    const int from = white ? 18 : 88, to = white ? 17 : 87;
    s8 after[100];
    std::memcpy(after, PL, sizeof after);
    after[to] = after[from];
    after[from] = 0;
    std::memset(PLZAP, 0, sizeof PLZAP);
    std::memcpy(PLZAP[0][1], after, 100);
    std::memcpy(PLZAP[2][0], after, 100);
    RecordCapture rec;
    EXPECT_EQ(choose(white, 4), white ? "h1g1" : "h8g8");
    EXPECT_EQ(rec.text().substr(0, 10), white ? "4 h1g1 -20" : "4 h8g8 20 ");
    std::memset(PLZAP, 0, sizeof PLZAP);
  }
}

TEST(Root, BookMoveIsPlayedWhenLegalAndOnlyEarlyInTheGame) {
  TempDir dir;
  RecordCapture rec;
  std::string printed;

  // White at ply 0, Black at ply 2R + 1 = 1.
  dir.write("k2.txt", "e2e4c7c5\n");
  set_initial(0);
  EXPECT_EQ(choose(true, 4, &printed), "e2e4");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(rec.text(), "20 e2e4 0 0.0");
  between_moves();
  EXPECT_EQ(choose(false, 4, &printed), "c7c5");
  EXPECT_EQ(printed, "");

  // Castling from the book: White's fourth move, ply 6 at R = 3.
  dir.write("k2.txt", "g1f3g8f6g2g3g7g6f1g2f8g7e1g1\n");
  set_initial(3);
  for (const char* m : {"g1f3", "g8f6", "g2g3", "g7g6", "f1g2", "f8g7"}) {
    PL[square_of_text(m[2], m[3])] = PL[square_of_text(m[0], m[1])];
    PL[square_of_text(m[0], m[1])] = 0;
  }
  between_moves();
  EXPECT_EQ(choose(true, 4, &printed), "e1g1");
  EXPECT_EQ(PL[17], W_KING);
  EXPECT_EQ(PL[16], W_ROOK);

  // A book move that is not legal (the king cannot go to e3): searched.
  dir.write("k2.txt", "d2d4d7d5e1e3\n");
  set_initial(1);
  PL[44] = PL[24];
  PL[24] = 0;
  PL[54] = PL[74];
  PL[74] = 0;
  between_moves();
  EXPECT_NE(choose(true, 4, &printed), "e1e3");
  EXPECT_NE(printed.find("KORVELAN"), std::string::npos);

  // From R = 20 on the book is not asked, even where a line matches:
  // knights out and back ten times bring the start position back at ply 40.
  std::string shuffle;
  for (int i = 0; i < 10; ++i) shuffle += "g1f3g8f6f3g1f6g8";
  dir.write("k2.txt", shuffle + "a2a3\n");
  set_initial(20);
  choose(true, 4, &printed);
  EXPECT_NE(printed.find("KORVELAN"), std::string::npos);
  // The same line at R = 19 is not reached (ply 38 is another board), but
  // at R = 0 its first move is a candidate.
  set_initial(0);
  EXPECT_EQ(choose(true, 4, &printed), "g1f3");
  EXPECT_EQ(printed, "");
}

// The tree is taken from the heap and all of it is freed before each move
// choice returns; the sanitizer build checks the same for leaks.
TEST(Root, TreeIsReleasedAfterEveryMoveChoice) {
  set_initial(0);
  TB = TC = 1000000;
  const long live = wezel::zywe;
  bool white = true;
  for (int ply = 0; ply < 8; ++ply) {
    // R > 0 after the first move uses the stored tables of the last search.
    R = 1 + ply / 2;
    ASSERT_NE(choose(white, 4), "");
    EXPECT_EQ(wezel::zywe, live) << ply;
    for (int i = 0; i < WEZEL_CAPACITY; ++i) {
      ASSERT_EQ((white ? KORZENB : KORZENC).korzen.nast[i], nullptr);
    }
    between_moves();
    white = !white;
  }
}

// After a search the tables hold, as squares of the position after the
// engine's move, the opponent's replies the search expected (each a legal
// move there) and for the first of them the engine's answers.
TEST(Root, KeepsTheExpectedRepliesAsSquares) {
  for (bool white : {true, false}) {
    set_initial(5);
    if (!white) {
      PL[45] = PL[25];
      PL[25] = 0;
      between_moves();
    }
    stan_korzenia& st = white ? KORZENB : KORZENC;
    ASSERT_NE(choose(white, 4), "");
    between_moves();
    // Legal replies of the opponent now, as {from-square, target}.
    RUCH quiet[100], captures[120];
    s8 nbic = 0;
    s8 opp_map[100];  // the engine's map, against which the opponent moves
    if (white)
      SIATKAB(PL, opp_map, BP);
    else
      SIATKAC(PL, opp_map, CP);
    const int nq = white ? RUCHYC(PL, CP, quiet, captures, WYJ, &nbic, opp_map)
                         : RUCHYB(PL, BP, quiet, captures, WYJ, &nbic, opp_map);
    auto is_reply = [&](const s8* m) {
      for (int i = 0; i < nbic + nq; ++i) {
        const RUCH r = i < nbic ? captures[i] : quiet[i - nbic];
        const s8 from = (white ? CP : BP)[r.nr][1];
        if (from == m[0] && r.napole == m[1]) return true;
      }
      return false;
    };
    int replies = 0;
    while (replies < 120 && st.tablica1[replies][0] != 0) {
      EXPECT_TRUE(is_reply(st.tablica1[replies])) << white << " " << replies;
      ++replies;
    }
    EXPECT_GT(replies, 0);
    EXPECT_NE(st.tablica2[0][0][0], 0);  // an answer to the expected reply
  }
}

// The answers that the previous search expected to the opponent's last
// move are searched first, in the stored order; the rest follow in the
// shallow search's order.  Here two pawn moves are forced in front of the
// knight's capture of the queen, so the capture, searched third in a null
// window, fails high: the "!" line repeats its thinking line and the move
// is searched again, and the next line shows its score as the new bound.
TEST(Root, ExpectedAnswersComeFirstAndABetterLaterMoveIsSearchedAgain) {
  const std::string& p = HANGING_QUEEN;
  for (bool white : {true, false}) {
    TempDir dir;  // no book
    set_position(white ? p : flip_diagram(p), 0, 0, 0, 0, 5);
    store_expected_answers(white, {"a2a3", "b2b3"});
    RecordCapture rec;
    std::string printed;
    EXPECT_EQ(choose(white, 4, &printed), white ? "f3e5" : "f6e4");
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(printed.substr(at, end - at));
    const std::string open = white ? " (" : "(";
    auto progress = [&](int k) { return open + std::to_string(k) + "/18) "; };
    // The capture's lines: (3/18), then the same with "!".
    std::size_t third = 0;
    while (third < lines.size() && lines[third].find(progress(3)) == std::string::npos) ++third;
    ASSERT_LT(third + 2, lines.size()) << printed;
    std::string again = lines[third];
    again.replace(again.find("KORVELAN"), 8, "!KORVELAN");
    EXPECT_EQ(lines[third + 1], again);
    // The next move's line shows the capture's score, from the engine's
    // side, which is also the recorded score.
    const std::string& fourth = lines[third + 2];
    ASSERT_NE(fourth.find(progress(4) + "KORVELAN"), std::string::npos) << fourth;
    const int shown = std::stoi(fourth.substr(2));
    const std::string record = rec.text();
    const int recorded = std::stoi(record.substr(7));
    EXPECT_EQ(shown, white ? recorded : -recorded) << record;
    EXPECT_GT(shown, 0);  // the queen is won: a knight against nothing
    // With the stored answers the first two searched moves are the pawn
    // moves: neither wins the queen, so both lines before the capture show
    // a bound below it.
    for (std::size_t i = 0; i < third; ++i) EXPECT_LT(std::stoi(lines[i].substr(2)), 0) << lines[i];
  }
}

namespace {

// A monotonic clock for the clock guard that stands still until the root
// has begun its root move jump_at (never when -1), then jumps far ahead,
// so that the guard trips at its next reading.  The killers are kept at
// every reading up to the one that trips the guard.
long guard_ms = 0;
int jump_at = -1;
const stan_korzenia* guarded = nullptr;
RUCH killers_at_trip[2][KILLER_ROWS][KILLER_SLOTS];
void keep_killers() {
  std::memcpy(killers_at_trip[0], KILB, sizeof KILB);
  std::memcpy(killers_at_trip[1], KILC, sizeof KILC);
}
long jumping_clock() {
  if (guard_ms == 0 && jump_at >= 0 && guarded->korzen.nast[jump_at] != nullptr) guard_ms = 1000000000;
  if (!guard_tripped()) keep_killers();
  return guard_ms;
}

}  // namespace

// The clock guard cuts the search short.  The stored answers put a2a3 and
// b2b3 in front of the knight's capture of the queen, so the best finished
// root move differs from the first of the list: with nothing beyond the
// reserve (the guard trips within one poll period) or a trip inside the
// first root move a2a3 is played, after four root moves the capture.  The
// board is restored, the tree freed, no killer changes after the trip, the
// record shows the depth searched and the stored answers are cleared.
TEST(Root, ClockGuardPlaysTheBestFinishedRootMove) {
  const std::string& p = HANGING_QUEEN;
  struct Case {
    long clock;
    int jump_at;
    const char* move;
    bool trips;
    bool none_finished;  // the record then shows score 0
  };
  const Case cases[] = {
      {50, -1, "a2a3", true, false},  // within the reserve: the first reading trips
      {10000, 0, "a2a3", true, true},
      {10000, 3, "f3e5", true, false},
      {10000, -1, "f3e5", false, false},
  };
  long (*saved)() = monotonic_ms;
  monotonic_ms = jumping_clock;
  for (const Case& c : cases) {
    for (bool white : {true, false}) {
      const std::string where = std::to_string(c.clock) + " " + std::to_string(c.jump_at) + (white ? " White" : " Black");
      const std::string diagram = white ? p : flip_diagram(p);
      const std::string move = white ? c.move : flip_move_text(c.move);
      // The position the move should leave.
      set_position(diagram);
      s8 z[FULL_RECORD];
      const s8 from = square_of_text(move[0], move[1]), to = square_of_text(move[2], move[3]);
      for (s8 i = 0; i < 16; ++i) {
        if ((white ? BP : CP)[i][1] != from) continue;
        if (white) ZROBRUCHB(z, i, to);
        else ZROBRUCHC(z, i, to);
      }
      const Snapshot after = Snapshot::take();

      set_position(diagram);
      stan_korzenia& st = white ? KORZENB : KORZENC;
      store_expected_answers(white, {"a2a3", "b2b3"});
      (white ? TB : TC) = c.clock;
      guard_ms = 0;
      jump_at = c.jump_at;
      guarded = &st;
      keep_killers();
      search_test::use_stepping_clock(800);
      RecordCapture rec;
      const long live = wezel::zywe;
      std::string printed;
      EXPECT_EQ(choose(white, 7, &printed), move) << where;
      EXPECT_TRUE(Snapshot::take() == after) << where;
      EXPECT_EQ(wezel::zywe, live) << where;
      for (int i = 0; i < WEZEL_CAPACITY; ++i) ASSERT_EQ(st.korzen.nast[i], nullptr) << where;
      const std::string record = "7 " + move + (c.none_finished ? " 0 " : " ");
      EXPECT_EQ(rec.text().substr(0, record.size()), record) << where;
      // The time rule lowers the next depth: 8 seconds against a target of 0.93.
      EXPECT_EQ(st.n, 6) << where;
      const bool all_lines = printed.find("(18/18) KORVELAN") != std::string::npos;
      EXPECT_EQ(all_lines, !c.trips) << where << "\n" << printed;
      if (!c.trips) continue;
      EXPECT_EQ(std::memcmp(killers_at_trip[0], KILB, sizeof KILB), 0) << where;
      EXPECT_EQ(std::memcmp(killers_at_trip[1], KILC, sizeof KILC), 0) << where;
      static const stan_korzenia cleared{};
      EXPECT_EQ(std::memcmp(st.tablica1, cleared.tablica1, sizeof st.tablica1), 0) << where;
      EXPECT_EQ(std::memcmp(st.tablica2, cleared.tablica2, sizeof st.tablica2), 0) << where;
    }
  }
  monotonic_ms = saved;
  disarm_guard();
}
