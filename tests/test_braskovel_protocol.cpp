// build/braskovel driven through real pipes in a fresh working directory:
// exact protocol output, command log, game record and exit status.  The
// positions used give the engine exactly one legal move at every turn, so
// its replies do not depend on how it chooses among several.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/engine_session.h"

namespace {

struct Session {
  std::string out, err;
  int status = -1;
  std::string log, record;
  bool record_exists = false;
};

// Runs the program (build/braskovel unless given) in a fresh directory
// holding plansza1.txt with the given contents (none when empty), with
// input on its stdin, and collects its output, status and files.
Session run_engine(const std::string& input, const std::string& position,
                   const std::string& program = std::string(BUILD_DIR) + "/braskovel") {
  engine_session::Options options;
  if (!position.empty()) options.files["plansza1.txt"] = position;
  const engine_session::Result r = engine_session::run(program, input, options);
  EXPECT_FALSE(r.timed_out);
  Session s;
  s.out = r.out;
  s.err = r.err;
  s.status = r.status;
  if (r.files.count("zapiswinbord.txt")) s.log = r.files.at("zapiswinbord.txt");
  s.record_exists = r.files.count("zapisparti.txt") > 0;
  if (s.record_exists) s.record = r.files.at("zapisparti.txt");
  return s;
}

const std::string kFeatures = "feature usermove=1\nfeature reuse=0\n";

const std::string kStartPosition =
    "wsghkgsw\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nWSGHKGSW\n3 3 0 0\n";

// Black has only its king on a8: the rook on b2 and the bishop on c8 leave
// it a8 -> a7 and back, one move each time.  White may castle both ways
// and promote on g8.
const std::string kBlackShuttles =
    "k.G.....\n......P.\n........\n........\n........\n........\nPW......\nW...K..W\n3 0 0 0\n";
// The same with colours and ranks swapped: White's king shuttles a1 <-> a2,
// Black may castle both ways and promote on g1.
const std::string kWhiteShuttles =
    "w...k..w\npw......\n........\n........\n........\n........\n......p.\nK.g.....\n0 3 0 0\n";

// True when text from t on follows pattern from p on, where each '#' of
// the pattern stands for a decimal number with an optional minus sign and
// every other character for itself.  A White entry is followed by the next
// item without a separator, so a number may end before the next digit.
bool matches_from(const std::string& text, std::size_t t, const std::string& pattern,
                  std::size_t p) {
  if (p == pattern.size()) return t == text.size();
  if (pattern[p] != '#') return t < text.size() && text[t] == pattern[p] &&
                                matches_from(text, t + 1, pattern, p + 1);
  if (t < text.size() && text[t] == '-') ++t;
  for (std::size_t end = t; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end)
    if (matches_from(text, end + 1, pattern, p + 1)) return true;
  return false;
}
bool matches(const std::string& text, const std::string& pattern) {
  return matches_from(text, 0, pattern, 0);
}

// A White engine entry of the record: first field, move, score, seconds
// and tenths, node count, with nothing after it.
std::string white_entry(const std::string& move) { return "# " + move + " # #.# #"; }
// A Black engine entry, ended by a newline.
std::string black_entry(const std::string& move) { return "# " + move + " # #.#\n"; }

TEST(BraskovelProtocol, RecordPatternsMatchOnlyTheirLayout) {
  EXPECT_TRUE(matches("19 a8a7 -12 3.4\n", black_entry("a8a7")));
  EXPECT_FALSE(matches("19 a8a7 -12 3.4", black_entry("a8a7")));
  EXPECT_FALSE(matches("19 a8a7 -12 3.4\n", white_entry("a8a7")));
  EXPECT_TRUE(matches("19 a1a2 0 0.0 0", white_entry("a1a2")));
  EXPECT_FALSE(matches("19 a1a2 0 0. 0", white_entry("a1a2")));
}

TEST(BraskovelProtocol, FeaturesSidesAndLogging) {
  const Session s = run_engine(
      "xboard\n\nprotover 2\nnew\ngo\nwhite\nthis line is much longer than twenty\ntime 500\n"
      "quit\n",
      kStartPosition);
  EXPECT_EQ(s.out, kFeatures);  // "go" as Black and "white" print nothing
  EXPECT_EQ(s.log, "protover 2\nnew\ngo\nwhite\nthis line is much lotime 500\nquit\n");
  EXPECT_TRUE(s.record_exists);
  EXPECT_EQ(s.record, "");
  EXPECT_EQ(s.err, "");
  EXPECT_EQ(s.status, 0);
}

TEST(BraskovelProtocol, ZeroBytesAreLeftOutOfTheLog) {
  const std::string input = std::string("new\nti\0me 1\n", 12) + "quit\n";
  const Session s = run_engine(input, kStartPosition);
  EXPECT_EQ(s.log, "new\ntime 1\nquit\n");
  EXPECT_EQ(s.status, 0);
}

// A line longer than 255 characters is dropped up to its newline: its
// tail ("new" here) is not read as a command of its own.
TEST(BraskovelProtocol, OverlongLineIsDroppedWhole) {
  const Session s = run_engine(std::string(254, 'a') + " new\nquit\n", kStartPosition);
  EXPECT_EQ(s.out, kFeatures);
  EXPECT_FALSE(s.record_exists);
  EXPECT_EQ(s.log, std::string(20, 'a') + "quit\n");
  EXPECT_EQ(s.status, 0);
}

TEST(BraskovelProtocol, EndOfInputEndsLikeQuit) {
  const Session s = run_engine("new\nusermove e2e4\n", kBlackShuttles);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.log, "new\nusermove e2e4\n");
  // e2 is empty here: refused, nothing recorded.
  EXPECT_EQ(s.out, kFeatures + "Illegal move: e2e4\n");
  EXPECT_EQ(s.record, "");
}

TEST(BraskovelProtocol, MovesBeforeTheSidesAreKnownAreIgnored) {
  const Session s = run_engine("usermove e1g1\ngo\nquit\n", kBlackShuttles);
  EXPECT_EQ(s.out, kFeatures);
  EXPECT_FALSE(s.record_exists);
  EXPECT_EQ(s.status, 0);
}

// The user's castling is taken as castling only with the right: the rook
// then stands on f1 (d1) and can move from there; "remove" at ply 4 goes
// back to ply 2, where the rook is on f1 again and Black's king on a7.
TEST(BraskovelProtocol, UserCastlesPromotesAndTakesBack) {
  const Session s = run_engine(
      "new\nusermove e1g1\nusermove f1f5\nremove\nusermove f1f6\nusermove g7g8n\nquit\n",
      kBlackShuttles);
  EXPECT_EQ(s.out, kFeatures + "move a8a7\nmove a7a8\nmove a7a8\nmove a8a7\n");
  EXPECT_TRUE(matches(s.record, "e1g1 " + black_entry("a8a7") + "f1f5 " + black_entry("a7a8") +
                                    "f1f6 " + black_entry("a7a8") + "g7g8 " + black_entry("a8a7")))
      << s.record;
  EXPECT_EQ(s.status, 0);

  const Session q = run_engine("new\nusermove e1c1\nusermove d1d5\nusermove e1e2\nquit\n",
                               kBlackShuttles);
  EXPECT_EQ(q.out, kFeatures + "move a8a7\nmove a7a8\nIllegal move: e1e2\n");

  // Without the right e1g1 is no move of the king's: refused, and the rook
  // stays on h1.
  std::string no_rights = kBlackShuttles;
  no_rights.replace(no_rights.size() - 8, 8, "0 0 0 0\n");
  const Session k = run_engine("new\nusermove e1g1\nusermove f1f5\nusermove h1h5\nquit\n",
                               no_rights);
  EXPECT_EQ(k.out, kFeatures + "Illegal move: e1g1\nIllegal move: f1f5\nmove a8a7\n");
}

// "remove" at ply 0 and 1 keeps the ply and copies back its own board; the
// engine playing White then moves on from where it stood (two plies played:
// White is on move again, and one more "go" gives the user Black's turn).
TEST(BraskovelProtocol, EnginePlaysWhiteAndTakeBackAtTheStart) {
  const Session s = run_engine(
      "new\nremove\nwhite\ntime 6000\ngo\nremove\ngo\ngo\nusermove e8g8\nusermove f8f4\n"
      "usermove g2g1r\nquit\n",
      kWhiteShuttles);
  EXPECT_EQ(s.out, kFeatures + "move a1a2\nmove a2a1\nmove a1a2\nmove a2a1\nmove a1a2\nmove a2a1\n");
  EXPECT_TRUE(matches(s.record, white_entry("a1a2") + white_entry("a2a1") + white_entry("a1a2") + "e8g8 " +
                                    white_entry("a2a1") + "f8f4 " + white_entry("a1a2") + "g2g1 " +
                                    white_entry("a2a1")))
      << s.record;
  EXPECT_EQ(s.log,
            "new\nremove\nwhite\ntime 6000\ngo\nremove\ngo\ngo\nusermove e8g8\nusermove f8f4\n"
            "usermove g2g1r\nquit\n");
  EXPECT_EQ(s.status, 0);
}

TEST(BraskovelProtocol, IllegalMovesAreRefusedAndChangeNothing) {
  const Session s = run_engine(
      "new\nusermove z9e4\nusermove e2\nusermove a2b2\nusermove b2b1\nusermove a7a6\n"
      "usermove a1a1\nusermove e1e2\nquit\n",
      kBlackShuttles);
  EXPECT_EQ(s.out, kFeatures +
                       "Illegal move: z9e4\nIllegal move: e2\nIllegal move: a2b2\n"
                       "move a8a7\nIllegal move: a7a6\nIllegal move: a1a1\nmove a7a8\n");
  EXPECT_TRUE(matches(s.record, "b2b1 " + black_entry("a8a7") + "e1e2 " + black_entry("a7a8")))
      << s.record;
}

// With no legal move the engine says how the game ended and sends nothing.
TEST(BraskovelProtocol, NoLegalMoveGivesTheResult) {
  const std::string mate =
      "k.......\n........\n.K......\n........\n........\n........\n........\n.......W\n0 0 0 0\n";
  const Session m = run_engine("new\nusermove h1h8\nquit\n", mate);
  EXPECT_EQ(m.out, kFeatures + "1-0 {White mates}\n");
  const std::string stale =
      "k.......\n........\n........\n........\n........\n........\n........\n.H..K...\n0 0 0 0\n";
  const Session t = run_engine("new\nusermove b1b6\nquit\n", stale);
  EXPECT_EQ(t.out, kFeatures + "1/2-1/2 {Stalemate}\n");
  EXPECT_EQ(t.record, "b1b6 ");
}

TEST(BraskovelProtocol, MissingPositionFileFallsBackToTheInitialPosition) {
  const Session s = run_engine("new\nquit\n", "");
  EXPECT_EQ(s.out, kFeatures);
  EXPECT_NE(s.err.find("plansza1.txt"), std::string::npos) << s.err;
  EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 2);  // start-up and "new"
  EXPECT_EQ(s.status, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Without memory for the two tables the engine stops at once.
TEST(BraskovelProtocol, HashTablesThatCannotBeAllocatedEndTheProgram) {
  // A wrapper that lowers the address-space limit below the two tables.
  char tmpl[] = "/tmp/braskovel_lowmem_XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(tmpl) << "#!/bin/sh\nulimit -v 150000\nexec '" << BUILD_DIR << "/braskovel'\n";
  chmod(tmpl, 0755);
  const Session s = run_engine("quit\n", kStartPosition, tmpl);
  std::remove(tmpl);
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.out, "");
  EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1);
  EXPECT_NE(s.err.find("hash tables"), std::string::npos) << s.err;
}
#endif

}  // namespace
