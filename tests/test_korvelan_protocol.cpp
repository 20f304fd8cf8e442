// End-to-end sessions of build/korvelan through real pipes, each in a fresh
// working directory, with the exact output, command log and game record.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine_session.h"

namespace {

const std::string kBinary = BUILD_DIR "/korvelan";
const std::string kFeatures = "feature usermove=1\nfeature reuse=0\n";

std::string initial_file() { return engine_session::read_file(SOURCE_DIR "/data/plansza1.txt"); }

// Opening books that fix the engine's replies from the initial position:
// each position they reach has exactly one book move, so the engine plays
// it without searching and records it as "20 <move> 0 0.0".
const std::string kBlackBook = "e2e4h7h6d2d4h6h5\nd2d4h7h6\n";
const std::string kWhiteBook = "a2a3e7e5a3a4d7d5a4a5\n";

// Runs the engine on input with the given start position file (and book).
engine_session::Result session(const std::string& input, const std::string& position = initial_file(),
                               const std::string& book = "") {
  engine_session::Options options;
  options.files["plansza1.txt"] = position;
  if (!book.empty()) options.files["k2.txt"] = book;
  options.timeout_seconds = 30;
  return engine_session::run(kBinary, input, options);
}

// The output without the thinking lines of the searches.
std::string without_thinking(const std::string& out) {
  std::string kept, line;
  for (char c : out) {
    line += c;
    if (c != '\n') continue;
    if (line.find("KORVELAN") == std::string::npos) kept += line;
    line.clear();
  }
  return kept + line;
}

// The same with the engine's searched moves reduced to "move": positions
// after the first move of a game are searched to a depth that depends on
// the time the previous search took.
std::string masked_moves(const std::string& out) {
  std::string kept, line;
  for (char c : without_thinking(out)) {
    line += c;
    if (c != '\n') continue;
    kept += line.rfind("move ", 0) == 0 ? "move\n" : line;
    line.clear();
  }
  return kept + line;
}

// Clean end: exit status 0, nothing on stderr.
void expect_clean(const engine_session::Result& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(KorvelanProtocol, PlaysBlackAndKeepsLogAndRecord) {
  auto r = session("xboard\nprotover 2\nnew\nusermove e2e4\ntime 30000\nusermove d2d4\nquit\n", initial_file(),
                   kBlackBook);
  expect_clean(r);
  EXPECT_EQ(r.out, kFeatures + "move h7h6\nmove h6h5\n");
  EXPECT_EQ(r.files["zapiswinbord.txt"], "protover 2\nnew\nusermove e2e4\ntime 30000\nusermove d2d4\nquit\n");
  EXPECT_EQ(r.files["zapisparti.txt"], "e2e4 20 h7h6 0 0.0\nd2d4 20 h6h5 0 0.0\n");
}

TEST(KorvelanProtocol, WhitePlaysAtOnceAndRecordsRepliesBetweenBlanks) {
  auto r = session("new\nwhite\nusermove e7e5\nusermove d7d5\nquit\n", initial_file(), kWhiteBook);
  expect_clean(r);
  EXPECT_EQ(r.out, kFeatures + "move a2a3\nmove a3a4\nmove a4a5\n");
  EXPECT_EQ(r.files["zapisparti.txt"], "20 a2a3 0 0.0 e7e5 \n20 a3a4 0 0.0 d7d5 \n20 a4a5 0 0.0");
}

// "black" alone does not move; moves before any side is assigned are
// ignored; the record starts at "new", and a second "new" starts it afresh
// from the file's position.
TEST(KorvelanProtocol, SidesAndRecordLifetime) {
  struct Case {
    const char* input;
    std::string out, record;
    bool has_record;
  } cases[] = {
      {"usermove e2e4\nblack\nquit\n", "", "", false},
      {"black\nusermove e2e4\nquit\n", "move h7h6\n", "", false},
      {"black\nusermove e2e4\nnew\nusermove d2d4\nquit\n", "move h7h6\nmove h7h6\n", "d2d4 20 h7h6 0 0.0\n", true},
      {"new\nusermove e2e4\nnew\nblack\nusermove d2d4\n", "move h7h6\nmove h7h6\n", "d2d4 20 h7h6 0 0.0\n", true},
      {"new\nblack\n", "", "", true},
  };
  for (const Case& c : cases) {
    auto r = session(c.input, initial_file(), kBlackBook);
    expect_clean(r);
    EXPECT_EQ(r.out, kFeatures + c.out) << c.input;
    EXPECT_EQ(r.files.count("zapisparti.txt"), c.has_record ? 1u : 0u) << c.input;
    if (c.has_record) {
      EXPECT_EQ(r.files["zapisparti.txt"], c.record) << c.input;
    }
  }
}

// Empty lines and "xboard" leave no trace; a line over 20 characters is
// logged cut and without its newline; the tail of a line over 255
// characters is dropped and never read as a command.
TEST(KorvelanProtocol, CommandLogLayout) {
  const std::string long_line = std::string(255, 'x') + "white\n";
  auto r = session("xboard\n\n   \nprotover 2\nlevel 40 5 0 and some more\n" + long_line +
                   "new\nxboard\nusermove e2e4\nquit\n",
                   initial_file(), kBlackBook);
  expect_clean(r);
  EXPECT_EQ(r.out, kFeatures + "move h7h6\n");
  EXPECT_EQ(r.files["zapiswinbord.txt"],
            "   \nprotover 2\nlevel 40 5 0 and somxxxxxxxxxxxxxxxxxxxxnew\nusermove e2e4\nquit\n");
}

// The feature lines are out before the engine waits for its first line:
// with nothing on its input they arrive, and it is then ended.
TEST(KorvelanProtocol, FeaturesAreFlushedBeforeTheFirstRead) {
  engine_session::Options options;
  options.files["plansza1.txt"] = initial_file();
  options.signal_after = kFeatures;
  options.timeout_seconds = 30;
  auto r = engine_session::run(kBinary, "", options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kFeatures);
}

// "quit" ends the engine while its input is still open; the end of input
// ends it the same way.  Both leave complete files, and nothing after
// "quit" is read.
TEST(KorvelanProtocol, QuitAndEndOfInput) {
  engine_session::Options options;
  options.files["plansza1.txt"] = initial_file();
  options.files["k2.txt"] = kBlackBook;
  options.hold_stdin_open = true;
  options.timeout_seconds = 20;
  auto quit = engine_session::run(kBinary, "new\nusermove e2e4\nquit\nusermove d2d4\nnew\n", options);
  expect_clean(quit);
  EXPECT_EQ(quit.out, kFeatures + "move h7h6\n");
  EXPECT_EQ(quit.files["zapisparti.txt"], "e2e4 20 h7h6 0 0.0\n");
  EXPECT_EQ(quit.files["zapiswinbord.txt"], "new\nusermove e2e4\nquit\n");

  auto eof = session("new\nwhite\nusermove e7e5", initial_file(), kWhiteBook);  // last line without newline
  expect_clean(eof);
  EXPECT_EQ(eof.out, kFeatures + "move a2a3\nmove a3a4\n");
  EXPECT_EQ(eof.files["zapisparti.txt"], "20 a2a3 0 0.0 e7e5 \n20 a3a4 0 0.0");
  EXPECT_EQ(eof.files["zapiswinbord.txt"], "new\nwhite\nusermove e7e5");
}

// Text that is no move, or a move the opponent cannot have made (no piece
// of its own on the from-square, its own piece on the target), is answered
// "Illegal move" and changes nothing: the game goes on as before.
TEST(KorvelanProtocol, IllegalMoveReplies) {
  const char* bad[] = {"usermove\n",      "usermove e2\n",    "usermove e2e9\n", "usermove i2i4\n",
                       "usermove E2E4\n",  "usermove e2 e4\n", "usermove e3e4\n", "usermove e7e5\n",
                       "usermove d1e1\n",  "usermove  e2e4\n"};
  std::string input = "new\n", replies;
  for (const char* line : bad) {
    input += line;
    std::string text = std::string(line).substr(std::string(line).size() > 9 ? 9 : 8);
    text.pop_back();
    replies += "Illegal move: " + text + "\n";
  }
  auto r = session(input + "usermove e2e4\nquit\n", initial_file(), kBlackBook);
  expect_clean(r);
  EXPECT_EQ(r.out, kFeatures + replies + "move h7h6\n");
  EXPECT_EQ(r.files["zapisparti.txt"], "e2e4 20 h7h6 0 0.0\n");
}

// Taking the enemy king is never a move: refused like the others (the
// loop does not follow the rook's path, which a2 blocks).
TEST(KorvelanProtocol, CapturingTheKingIsRefused) {
  const std::string position = "k.......\n" + std::string(40, '.') + "\nPp......\nW......K\n0 0 0 0\n";
  auto r = session("new\nusermove a1a8\nusermove h1h2\nquit\n", position);
  expect_clean(r);
  EXPECT_EQ(without_thinking(r.out), kFeatures + "Illegal move: a1a8\nmove b2a1q\n");
}

// Castling texts become castling only while the rights allow it, and
// without the right they are refused; the rook's square afterwards shows
// which move was made (a move from an empty square is refused).
TEST(KorvelanProtocol, CastlingTexts) {
  const std::string white_rooks = "k.......\npp......\n" + std::string(40, '.') + "\nW...K..W\n";
  const std::string black_rooks = "w...k..w\n" + std::string(40, '.') + "\nPP......\nK.......\n";
  struct Case {
    std::string position;
    const char* input;
    const char* out;
  } cases[] = {
      {white_rooks + "3 0 0 0", "new\nusermove e1g1\nusermove f1f5\n", "move\nmove\n"},
      {white_rooks + "1 0 0 0", "new\nusermove e1g1\nusermove h1h5\n", "move\nIllegal move: h1h5\n"},
      {white_rooks + "0 0 0 0", "new\nusermove e1g1\nusermove f1f5\nusermove h1h5\n",
       "Illegal move: e1g1\nIllegal move: f1f5\nmove\n"},
      {white_rooks + "3 0 0 0", "new\nusermove e1c1\nusermove d1d5\n", "move\nmove\n"},
      {white_rooks + "1 0 0 0", "new\nusermove e1c1\nusermove d1d5\nusermove a1a4\n",
       "Illegal move: e1c1\nIllegal move: d1d5\nmove\n"},
      {black_rooks + "0 3 0 0", "new\nwhite\nusermove e8g8\nusermove f8f5\n", "move\nmove\nmove\n"},
      {black_rooks + "0 3 0 0", "new\nwhite\nusermove e8c8\nusermove d8d5\n", "move\nmove\nmove\n"},
      {black_rooks + "0 0 0 0", "new\nwhite\nusermove e8g8\nusermove f8f5\n",
       "move\nIllegal move: e8g8\nIllegal move: f8f5\n"},
  };
  for (const Case& c : cases) {
    auto r = session(std::string(c.input) + "quit\n", c.position);
    expect_clean(r);
    EXPECT_EQ(masked_moves(r.out), kFeatures + c.out) << c.position << c.input;
  }
}

// The fifth letter of a promotion is accepted (the piece it makes is
// checked on the board by the loop-state tests); every promotion text gets
// the engine's reply.
TEST(KorvelanProtocol, PromotionLetters) {
  const std::string diagonal = "........\n....P...\n........\n.......k\np.......\n" + std::string(16, '.') +
                               "\nK.......\n0 0 0 0\n";
  const std::string rank = ".......k\n....P...\n" + std::string(16, '.') + "\np.......\n" + std::string(16, '.') +
                           "\nK.......\n0 0 0 0\n";
  for (const char* move : {"e7e8", "e7e8q", "e7e8r", "e7e8b", "e7e8n"}) {
    const std::string input = std::string("new\nusermove ") + move + "\nquit\n";
    for (const std::string& position : {diagonal, rank}) {
      auto r = session(input, position);
      expect_clean(r);
      EXPECT_EQ(masked_moves(r.out), kFeatures + "move\n") << move;
    }
  }
  const std::string black_pawn = ".......k\n" + std::string(16, '.') + "\nP.......\n.......K\n........\n....p...\n" +
                                 std::string(8, '.') + "\n0 0 0 0\n";
  for (const char* move : {"e2e1", "e2e1n"}) {
    auto r = session(std::string("new\nwhite\nusermove ") + move + "\nquit\n", black_pawn);
    expect_clean(r);
    EXPECT_EQ(masked_moves(r.out), kFeatures + "move\nmove\n") << move;
  }
}

// No legal move at the engine's turn: a result line, no move and no record
// entry of the engine.
TEST(KorvelanProtocol, MateAndStalemateGiveAResultLine) {
  const std::string empty4(32, '.');
  struct Case {
    std::string position;
    const char* input;
    const char* out;
    const char* record;
  } cases[] = {
      {"......k.\n.....ppp\n" + std::string(40, '.') + "\nW.....K.\n0 0 0 0\n", "new\nusermove a1a8\n",
       "1-0 {White mates}\n", "a1a8 "},
      {".......k\n.....K..\n........\n......H.\n" + empty4 + "\n0 0 0 0\n", "new\nusermove g5g6\n",
       "1/2-1/2 {Stalemate}\n", "g5g6 "},
      {"k.......\n" + empty4 + "\n.h......\n........\nK.......\n0 0 0 0\n", "new\nwhite\n",
       "1/2-1/2 {Stalemate}\n", ""},
      {"........\n" + empty4 + "\n..k.....\n.h......\nK.......\n0 0 0 0\n", "new\nwhite\n",
       "0-1 {Black mates}\n", ""},
  };
  for (const Case& c : cases) {
    auto r = session(std::string(c.input) + "quit\n", c.position);
    expect_clean(r);
    EXPECT_EQ(r.out, kFeatures + c.out) << c.position;
    EXPECT_EQ(r.files["zapisparti.txt"], c.record) << c.position;
  }
}

// The text with every newline as a carriage return and a newline, as a
// Windows editor saves it.
std::string windows_line_ends(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? "\r\n" : std::string(1, c);
  return out;
}

// A position file saved with Windows line ends is read as it stands.
TEST(KorvelanProtocol, PositionFileWithWindowsLineEnds) {
  const std::string mate = "......k.\n.....ppp\n" + std::string(40, '.') + "\nW.....K.\n0 0 0 0\n";
  auto r = session("new\nusermove a1a8\nquit\n", windows_line_ends(mate));
  expect_clean(r);
  EXPECT_EQ(r.out, kFeatures + "1-0 {White mates}\n");
}

TEST(KorvelanProtocol, PositionFileFallback) {
  struct Case {
    const char* name;
    std::string position;
    const char* reason;
  } cases[] = {
      {"missing", "", "cannot be opened"},
      {"short", "wsghkgsw\npppppppp\n", "line 3: fewer than 64 squares"},
      {"a letter for a number", windows_line_ends(initial_file().substr(0, 72) + "3 3 O 0\n"),
       "line 9: fewer than four numbers after the squares"},
      {"17 pieces", "wsghkgsw\npppppppp\np.......\n" + std::string(24, '.') + "\nPPPPPPPP\nWSGHKGSW\n3 3 0 0\n",
       "more than 16 Black pieces"},
      {"two kings", "wsghkgsw\npppppppp\n" + std::string(32, '.') + "\nPPPPPPPP\nWSGKKGSW\n3 3 0 0\n",
       "White does not have exactly one king"},
  };
  for (const Case& c : cases) {
    engine_session::Options options;
    if (!c.position.empty()) options.files["plansza1.txt"] = c.position;
    options.files["k2.txt"] = kBlackBook;
    auto r = engine_session::run(kBinary, "new\nusermove e2e4\nquit\n", options);
    EXPECT_EQ(r.status, 0) << c.name;
    const std::string line = std::string("plansza1.txt: ") + c.reason + "; using the standard initial position\n";
    EXPECT_EQ(r.err, line + line) << c.name;  // at start-up and at "new"
    EXPECT_EQ(r.out, kFeatures + "move h7h6\n") << c.name;
  }
}

}  // namespace
