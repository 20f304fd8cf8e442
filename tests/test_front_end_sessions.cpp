// Both engines as real front ends and odd input drive them, through pipes:
// log files when the engine is killed, the promotion text of the engine's
// moves, clock values, impossible start files, a crowded board, moves out
// of turn, promotion letters and the clock under xboard's command order.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/engine_session.h"

namespace {

const std::string kFeatures = "feature usermove=1\nfeature reuse=0\n";
const std::string kStart =
    "wsghkgsw\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nWSGHKGSW\n3 3 0 0\n";
// One book move in every position it reaches, played without a search.
const std::string kBlackBook = "e2e4h7h6d2d4h6h5\n";

// White mates at once by c7c8 (queen) as the engine playing White; the same
// upside down, for the engine playing Black, after the user's h2h3.
const std::string kMateByPromotionWhite = "k.......\nppP.....\n" + std::string(40, '.') + "\n.......K\n0 0 0 0\n";
const std::string kMateByPromotionBlack =
    ".......k\n" + std::string(40, '.') + "\nPPp....P\nK.......\n0 0 0 0\n";

engine_session::Result session(const std::string& engine, const std::string& input, const std::string& position,
                               const std::string& book = "", engine_session::Options options = {}) {
  options.files["plansza1.txt"] = position;
  if (!book.empty()) options.files["k2.txt"] = book;
  if (options.timeout_seconds == 60) options.timeout_seconds = 30;
  return engine_session::run(BUILD_DIR "/" + engine, input, options);
}

// The lines of text that start with prefix.
std::string lines_starting(const std::string& text, const std::string& prefix) {
  std::string kept;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, prefix.size(), prefix) == 0) kept += text.substr(at, end - at);
    at = end;
  }
  return kept;
}

// The depth (first number) of every thinking line, in order; result lines
// ("1-0 {White mates}") are none.
std::vector<int> thinking_depths(const std::string& out) {
  std::vector<int> depths;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    if (!line.empty() && line[0] >= '0' && line[0] <= '9' && line.find('{') == std::string::npos)
      depths.push_back(std::stoi(line));
    at = end + 1;
  }
  return depths;
}

class FrontEnd : public ::testing::TestWithParam<const char*> {
 protected:
  const std::string engine = GetParam();
};

// xboard sends "quit" and at once SIGTERM; an engine may also be killed
// while it waits or searches.  The files then hold every line and entry
// written before the signal, as after a clean "quit".
TEST_P(FrontEnd, FilesSurviveAKill) {
  const std::string played = "new\nusermove e2e4\nusermove d2d4\n";
  const auto clean = session(engine, played + "quit\n", kStart, kBlackBook);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.files.at("zapiswinbord.txt"), played + "quit\n");
  const std::string record = clean.files.at("zapisparti.txt");
  ASSERT_NE(record.find("h6h5"), std::string::npos) << record;

  const std::string thinking = engine == "korvelan" ? "KORVELAN" : "\n2 ";
  struct Case {
    const char* name;
    std::string input, book, signal_after, then_input;
    std::string record;
  } cases[] = {
      {"quit, then SIGTERM at once", played, kBlackBook, "move h6h5\n", "quit\n", record},
      {"SIGTERM while waiting for a line", played, kBlackBook, "move h6h5\n", "", record},
      {"SIGTERM while searching", "new\ntime 100000\nusermove e2e4\n", "", thinking, "", "e2e4 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine + ": " + c.name);
    engine_session::Options options;
    options.signal_after = c.signal_after;
    options.then_input = c.then_input;
    const auto r = session(engine, c.input, kStart, c.book, options);
    EXPECT_FALSE(r.timed_out);
    if (c.then_input.empty()) {
      EXPECT_EQ(r.status, -SIGTERM);  // killed, not ended by itself
    }
    const std::string log = r.files.at("zapiswinbord.txt");
    EXPECT_TRUE(log == c.input || log == c.input + c.then_input) << log;
    EXPECT_EQ(r.files.at("zapisparti.txt"), c.record);
  }
}

// A promotion is sent with the letter of the queen made; the record keeps
// its four move characters.
TEST_P(FrontEnd, PromotionIsSentWithItsLetter) {
  struct Case {
    const std::string position;
    const char* input;
    const char* move;
  } cases[] = {
      {kMateByPromotionWhite, "new\nwhite\ngo\n", "move c7c8q\n"},
      {kMateByPromotionBlack, "new\nusermove h2h3\n", "move c2c1q\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine + ": " + c.input);
    const auto r = session(engine, std::string(c.input) + "quit\n", c.position);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines_starting(r.out, "move"), c.move);
    const std::string text = std::string(c.move).substr(5, 4);
    const std::string rec = r.files.at("zapisparti.txt");
    EXPECT_NE(rec.find(" " + text + " "), std::string::npos) << rec;
    EXPECT_EQ(rec.find(text + "q"), std::string::npos) << rec;
  }
}

// Every "time" value, however absurd, is clamped to 0 .. 100000000 (text
// that is no number changes nothing), so that no clock arithmetic can
// overflow: this test matters most in the sanitizer build.  Engine A's
// first depth shows the value it kept: 7 up to 12000, 8 up to 60000, 9
// above.
TEST_P(FrontEnd, ClockValuesAreClamped) {
  struct Case {
    const char* lines;
    int korvelan_depth;
  } cases[] = {
      {"time -99999999999999999999\n", 7},  {"time 99999999999999999999\n", 9},
      {"time -9223372036854775808\n", 7},   {"time 9223372036854775807\n", 9},
      {"time -1\n", 7},                     {"time +61000\n", 9},
      {"time 30000\ntime abc\n", 8},        {"time 30000\ntime\n", 8},
      {"time 30000abc\n", 8},               {"time   12001 \n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine + ": " + c.lines);
    const auto r = session(engine, std::string("new\n") + c.lines + "white\ngo\nquit\n", kMateByPromotionWhite);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");  // a sanitizer report would land here
    EXPECT_EQ(lines_starting(r.out, "move"), "move c7c8q\n");
    if (engine == "korvelan") {
      const auto depths = thinking_depths(r.out);
      ASSERT_FALSE(depths.empty());
      EXPECT_EQ(depths[0], c.korvelan_depth);
    }
  }
}

// A file with the kings side by side, or with Black in check although
// White is to move, is refused like any broken file: one line on stderr at
// start-up and at "new", then the game from the standard position (where
// the book answers e2e4), never a false result line.
TEST_P(FrontEnd, ImpossibleStartFilesAreRefused) {
  struct Case {
    std::string position;
    const char* reason;
  } cases[] = {
      {"kK......\n" + std::string(48, '.') + "\n........\n0 0 0 0\n", "the kings stand side by side"},
      {"k.......\n" + std::string(48, '.') + "\nW......K\n0 0 0 0\n", "Black is in check with White to move"},
      {"k.......\n.P......\n" + std::string(40, '.') + "\n.......K\n0 0 0 0\n",
       "Black is in check with White to move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine + ": " + c.reason);
    const auto r = session(engine, "new\nusermove e2e4\nquit\n", c.position, kBlackBook);
    EXPECT_EQ(r.status, 0);
    const std::string line = std::string("plansza1.txt: ") + c.reason + "; using the standard initial position\n";
    EXPECT_EQ(r.err, line + line);
    EXPECT_EQ(r.out, kFeatures + "move h7h6\n");
  }
}

// Fifteen queens leave the side to move more moves than a search node's
// lists hold; its king in check, the one legal move (a king step, found
// last) must still be found and played, and no false "mates" said.
TEST_P(FrontEnd, CrowdedBoardGetsALegalMove) {
  const std::string white_to_move =
      "H...HHsk\n.H....pp\n....H...\nH......H\nHH......\n......s.\n...H.w..\nHHHH.H.K\n0 0 0 0\n";
  // The same upside down; the user's knight then checks from g6.
  const std::string black_to_move =
      "hhhh.h.k\n...h.W..\n........\nhh..S...\nh......h\n....h...\n.h....PP\nh...hhSK\n0 0 0 0\n";
  struct Case {
    std::string position;
    const char* input;
    const char* out;
  } cases[] = {
      {white_to_move, "new\nwhite\ngo\n", "move h1g1\n"},
      {black_to_move, "new\nusermove e5g6\n", "move h8g8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine + ": " + c.input);
    const auto r = session(engine, std::string(c.input) + "quit\n", c.position);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kFeatures + c.out);
  }
}

// A fifth letter q, r, b or n in either case makes that piece, anything
// after the move text is ignored.  Each position gives Black a reply that
// is legal only with the piece named: on f8 a queen mates, a rook leaves
// h8g7 alone, a bishop h8g8; a knight checks from f8 and leaves only h7g8,
// which neither a queen nor a rook would allow.
TEST_P(FrontEnd, PromotionLettersMakeTheNamedPiece) {
  const std::string by_rook = ".......k\n.....P.p\n.......W\n" + std::string(32, '.') + "\nK.......\n0 0 0 0\n";
  const std::string knight_check = "........\n.....P.k\n......pp\n" + std::string(32, '.') + "\nG......K\n0 0 0 0\n";
  struct Case {
    const std::string* position;
    const char* move;
    const char* reply;
  } cases[] = {
      {&by_rook, "f7f8", "1-0 {White mates}\n"},      {&by_rook, "f7f8q", "1-0 {White mates}\n"},
      {&by_rook, "f7f8Q", "1-0 {White mates}\n"},     {&by_rook, "f7f8 extra", "1-0 {White mates}\n"},
      {&by_rook, "f7f8r", "move h8g7\n"},             {&by_rook, "f7f8R", "move h8g7\n"},
      {&by_rook, "f7f8Rook", "move h8g7\n"},          {&by_rook, "f7f8b", "move h8g8\n"},
      {&by_rook, "f7f8B", "move h8g8\n"},             {&knight_check, "f7f8n", "move h7g8\n"},
      {&knight_check, "f7f8N", "move h7g8\n"},        {&knight_check, "f7f8N+", "move h7g8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine + ": " + c.move);
    const auto r = session(engine, std::string("new\nusermove ") + c.move + "\nquit\n", *c.position);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kFeatures + c.reply);
  }
  // Text that cannot be a move is still refused.
  const auto r = session(engine, "new\nusermove F7F8q\nusermove f7\nquit\n", by_rook);
  EXPECT_EQ(r.out, kFeatures + "Illegal move: F7F8q\nIllegal move: f7\n");
}

// xboard tells the engine that opens "black", "time", "otim", "white",
// "go": the clock sent while it was still Black is its own, so its first
// move as White searches by it.  Engine A picks depth 9 for a clock above
// 60000 (7 for none); engine B goes past depth 5, which it leaves at once
// with no clock (it is ended once it shows depth 6).
TEST_P(FrontEnd, FirstMoveAsWhiteUsesTheClockSentBeforeWhite) {
  if (engine == "korvelan") {
    const auto r = session(engine, "new\nblack\ntime 100000\notim 100000\nwhite\ngo\nquit\n", kMateByPromotionWhite);
    const auto depths = thinking_depths(r.out);
    ASSERT_FALSE(depths.empty()) << r.out;
    EXPECT_EQ(depths[0], 9);
  } else {
    engine_session::Options options;
    options.signal_after = "\n6 ";
    const auto r = session(engine, "new\nblack\ntime 8000\notim 8000\nwhite\ngo\nquit\n", kStart, "", options);
    const auto depths = thinking_depths(r.out);
    ASSERT_FALSE(depths.empty()) << r.out;
    EXPECT_GE(depths.back(), 6) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FrontEnd, ::testing::Values("korvelan", "braskovel"));

// Engine B waits for "go" when it is on move; a user move then is out of
// turn, refused, and changes nothing.  The book fixes the engine's moves.
TEST(BraskovelTurn, MoveOutOfTurnIsRefused) {
  const std::string book = "e2e4e7e5g1f3\n";
  struct Case {
    const char* input;
    const char* out;
    const char* record;
  } cases[] = {
      {"new\nwhite\nusermove e7e5\ngo\n", "Illegal move: e7e5\nmove e2e4\n", "e2e4"},
      {"new\nwhite\ngo\nblack\nusermove d2d4\n", "move e2e4\nIllegal move: d2d4\n", "e2e4"},
      {"new\nwhite\ngo\nusermove e7e5\n", "move e2e4\nmove g1f3\n", "e2e4e7e5g1f3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto r = session("braskovel", std::string(c.input) + "quit\n", kStart, book);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kFeatures + c.out);
    // The moves of the record in order, without the numbers between them.
    std::string moves;
    const std::string rec = r.files.at("zapisparti.txt");
    for (std::size_t i = 0; i + 4 <= rec.size(); ++i)
      if (rec[i] >= 'a' && rec[i] <= 'h' && rec[i + 1] >= '1' && rec[i + 1] <= '8' && rec[i + 2] >= 'a' &&
          rec[i + 2] <= 'h' && rec[i + 3] >= '1' && rec[i + 3] <= '8')
        moves += rec.substr(i, 4), i += 3;
    EXPECT_EQ(moves, c.record) << rec;
  }
}

}  // namespace
