// The first move of both engines from a few positions, with a clock far
// larger than the search needs, against transcripts kept in
// tests/transcripts: every thinking line, the move and the game record
// must stay as they are.  Clock readings (engine B's time field, the
// record's seconds) are masked.  Engine B's deepening stops by the clock,
// so only its iterations up to depth 6 are compared, unless a mate ends the
// search by itself: it is stopped once it shows depth 7, however long the
// iterations before took.  As its keys come from a time seed, a rare hash
// collision can change its node counts from depth 6 on, which are masked.
//
// TRANSCRIPT_FROM=DIR rewrites the transcripts from the engines in the
// build directory DIR instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/engine_session.h"

namespace {

struct Session {
  const char* name;    // transcript file stem
  const char* engine;  // korvelan or braskovel
  const char* position;  // plansza1.txt: 64 squares, rank 8 first, and the four numbers
  const char* book;    // k2.txt, or nullptr for none
  const char* input;
  bool whole;          // engine B: the search ends by itself, compare all of it
};

constexpr const char* kStart = "wsghkgswpppppppp................................PPPPPPPPWSGHKGSW 3 3 0 0";
// Closed Ruy Lopez after 8.c3 O-O, White to move.
constexpr const char* kRuy = "w.gh.wk...p.gppp" "p.sp.s...p..p..." "....P....GP..S.." "PP.P.PPPWSGHW.K. 0 0 0 0";
// Rook and pawn against rook.
constexpr const char* kRook = "......k........." "....K.......P..." "................" "w..............W 0 0 0 0";
// King, knight and pawn against king and knight.
constexpr const char* kKnights = "........" ".....k.." "...s...." "........" "....P..." "..S....." "....K..." "........ 0 0 0 0";
// White mates in two with the rooks.
constexpr const char* kMate = "....k..." "........" "........" "........" "........" "........" ".W......" "W...K... 0 0 0 0";

const Session kSessions[] = {
    // Engine A plays Black after "new": its first move at depth 9 (clock
    // above 600 s) or 8.
    {"korvelan-start-e2e4", "korvelan", kStart, nullptr, "xboard\nnew\ntime 100000\nusermove e2e4\nquit\n", true},
    {"korvelan-ruy-d2d4", "korvelan", kRuy, nullptr, "xboard\nnew\ntime 30000\nusermove d2d4\nquit\n", true},
    {"korvelan-rook-e6f6", "korvelan", kRook, nullptr, "xboard\nnew\ntime 30000\nusermove e6f6\nquit\n", true},
    // Engine A as White: its first move from the book sets no clock, the
    // second is searched at depth 7 with the clock set in between.
    {"korvelan-white-book", "korvelan", kStart, "e2e4e7e5\n",
     "xboard\nnew\nwhite\ntime 100000\nusermove e7e5\nquit\n", true},
    {"braskovel-start-e2e4", "braskovel", kStart, nullptr, "xboard\nnew\ntime 1000000\nusermove e2e4\n", false},
    {"braskovel-ruy-white", "braskovel", kRuy, nullptr, "xboard\nnew\nwhite\ntime 1000000\ngo\n", false},
    {"braskovel-knights-white", "braskovel", kKnights, nullptr, "xboard\nnew\nwhite\ntime 1000000\ngo\n", false},
    {"braskovel-mate-white", "braskovel", kMate, nullptr, "xboard\nnew\nwhite\ntime 1000000\ngo\nquit\n", true},
};

// Engine B's deepest iteration compared when its search is cut off, and
// the deepest whose node counts are compared.
constexpr int kDeepestCompared = 6;
constexpr int kDeepestCounted = 5;
// Where engine B's search is cut off: its first thinking line past them,
// depth kDeepestCompared + 1 at the start of a line.
constexpr const char* kCutOffAt = "\n7 ";

// Whether a word is a time in seconds and tenths ("12.3").
bool is_seconds(const std::string& word) {
  const std::size_t dot = word.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 2 != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (i != dot && (word[i] < '0' || word[i] > '9')) return false;
  return true;
}

// The record with its times in seconds and tenths masked, and the node
// count that engine B writes after the time of its White entries (it
// varies with the keys).
std::string masked_record(const std::string& record, bool nodes) {
  std::string out, word;
  bool after_time = false;
  for (char c : record + '\n') {
    if (c != ' ' && c != '\n') {
      word += c;
      continue;
    }
    const bool time = is_seconds(word);
    out += time ? "T" : after_time && !word.empty() ? "N" : word;
    out += c;
    after_time = nodes && time && c == ' ';
    word.clear();
  }
  out.pop_back();
  return out;
}

// The output and the record with the clock readings masked.
std::string normalised(const Session& s, const engine_session::Result& r) {
  std::ostringstream out;
  std::istringstream lines(r.out);
  std::string line;
  const bool b = std::string(s.engine) == "braskovel";
  while (std::getline(lines, line)) {
    // Engine B's thinking line: depth, score, time, nodes, then the rest.
    int depth, score, rest = 0;
    unsigned long time, nodes;
    if (b && std::sscanf(line.c_str(), "%d %d %lu %lu %n", &depth, &score, &time, &nodes, &rest) == 4 && rest > 0) {
      if (!s.whole && depth > kDeepestCompared) break;
      const std::string counted = depth <= kDeepestCounted ? std::to_string(nodes) : "N";
      line = std::to_string(depth) + " " + std::to_string(score) + " T " + counted + " " + line.substr(rest);
    }
    out << line << "\n";
  }
  if (s.whole) {
    const auto record = r.files.find("zapisparti.txt");
    out << "--- zapisparti.txt\n" << masked_record(record == r.files.end() ? std::string() : record->second, b) << "\n";
  }
  return out.str();
}

std::string run(const Session& s, const std::string& build) {
  engine_session::Options options;
  options.files["plansza1.txt"] = std::string(s.position) + "\n";
  if (s.book != nullptr) options.files["k2.txt"] = s.book;
  options.timeout_seconds = 120;
  if (!s.whole) options.signal_after = kCutOffAt;
  return normalised(s, engine_session::run(build + "/" + s.engine, s.input, options));
}

std::string transcript_path(const Session& s) {
  return std::string(SOURCE_DIR) + "/tests/transcripts/" + s.name + ".txt";
}

TEST(Transcripts, FirstMoveWithAmpleTimeIsUnchanged) {
  const char* from = std::getenv("TRANSCRIPT_FROM");
  for (const Session& s : kSessions) {
    if (from != nullptr) {
      engine_session::write_file(transcript_path(s), run(s, from));
      continue;
    }
    const std::string expected = engine_session::read_file(transcript_path(s));
    ASSERT_FALSE(expected.empty()) << s.name;
    EXPECT_EQ(run(s, BUILD_DIR), expected) << s.name;
  }
}

}  // namespace
