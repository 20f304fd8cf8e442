// Both engines through real pipes: a received move that is none of the
// legal moves of the user's side, or any move once the game is over, is
// answered "Illegal move" and changes nothing, so the game goes on exactly
// as if the line had not come.  The positions leave the engine one legal
// reply at every turn, so its output is the same whatever it searches.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine_session.h"

namespace {

const std::string kFeatures = "feature usermove=1\nfeature reuse=0\n";

// The user plays White.  Black's king shuttles a8 <-> a7 (the rook on b2
// and the bishop on c8 guard the rest); the pawn on d5 is blocked, and the
// last number opens d6 to en passant.
const std::string kUserWhite =
    "k.G.....\n........\n..K.....\n...pP...\n...P....\n........\nPW......\nW.......\n";
// The user plays Black, colours and ranks swapped: White's king shuttles
// a1 <-> a2 and moves first.
const std::string kUserBlack =
    "w.......\npw......\n........\n...p....\n...Pp...\n..k.....\n........\nK.g.....\n0 0 0 0\n";

struct Case {
  const char* name;
  std::string position;
  bool engine_white;  // the engine plays White and moves first
  const char* input;  // after "new" (and the engine's first move)
  const char* out;    // after the feature lines
};

const Case kCases[] = {
    {"geometry, own pieces in the way, the king into check", kUserWhite + "0 0 0 64\n", false,
     "usermove a2a5\nusermove a1a3\nusermove b2c3\nusermove c6b7\nusermove c6b7q\nusermove e5d6\n"
     "usermove d4d5\n",
     "Illegal move: a2a5\nIllegal move: a1a3\nIllegal move: b2c3\nIllegal move: c6b7\nIllegal move: c6b7q\n"
     "move a8a7\nmove a7a8\n"},
    {"en passant without the right", kUserWhite + "0 0 0 0\n", false, "usermove e5d6\nusermove e5e6\n",
     "Illegal move: e5d6\nmove a8a7\n"},
    {"the same as Black", kUserBlack, true,
     "usermove a7a4\nusermove a8a6\nusermove b7c6\nusermove c3b3\nusermove e4d3\nusermove e4e3\n",
     "move a1a2\nIllegal move: a7a4\nIllegal move: a8a6\nIllegal move: b7c6\nIllegal move: c3b3\n"
     "Illegal move: e4d3\nmove a2a1\n"},
    {"after mate", "......k.\n.....ppp\n" + std::string(40, '.') + "\nW.....K.\n0 0 0 0\n", false,
     "usermove a1a8\nusermove a8a7\n", "1-0 {White mates}\nIllegal move: a8a7\n"},
    {"after stalemate", ".......k\n.....K..\n........\n......H.\n" + std::string(32, '.') + "\n0 0 0 0\n", false,
     "usermove g5g6\nusermove g6g5\n", "1/2-1/2 {Stalemate}\nIllegal move: g6g5\n"},
    {"after the engine is stalemated", "k.......\n" + std::string(32, '.') + "\n.h......\n........\nK.......\n0 0 0 0\n",
     true, "usermove b3b2\n", "1/2-1/2 {Stalemate}\nIllegal move: b3b2\n"},
};

class RefusedMoves : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedMoves, ChangeNothing) {
  const std::string engine = GetParam();
  // Engine A moves at "white"; engine B waits for "go".
  const std::string first_move = engine == "korvelan" ? "white\n" : "white\ngo\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(engine + ": " + c.name);
    engine_session::Options options;
    options.files["plansza1.txt"] = c.position;
    options.timeout_seconds = 30;
    const std::string input = "new\n" + (c.engine_white ? first_move : "") + c.input + "quit\n";
    engine_session::Result r = engine_session::run(BUILD_DIR "/" + engine, input, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kFeatures + c.out);
    // No refused move reaches the game record.
    const std::string& record = r.files["zapisparti.txt"];
    for (std::size_t at = r.out.find("Illegal move: "); at != std::string::npos;
         at = r.out.find("Illegal move: ", at + 1))
      EXPECT_EQ(record.find(r.out.substr(at + 14, 4)), std::string::npos) << record;
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RefusedMoves, ::testing::Values("korvelan", "braskovel"));

}  // namespace
