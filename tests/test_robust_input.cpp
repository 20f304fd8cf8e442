// Hostile standard input for both engines through real pipes: binary junk,
// NUL bytes, over-long lines and unfinished lines must leave no effect but
// the exact replies below, and the engine must end cleanly at the end of
// input.  (Whole games under the same conditions, with every move checked,
// are in test_robust_games.sh.)
#include <gtest/gtest.h>

#include <string>

#include "tests/engine_session.h"

namespace {

const std::string kFeatures = "feature usermove=1\nfeature reuse=0\n";
const std::string kStart =
    "wsghkgsw\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nWSGHKGSW\n3 3 0 0\n";

// Random bytes of every value but the newline (NUL included), from a fixed
// seed, behind a control character so that no line is a command.
std::string junk(unsigned seed, int length) {
  std::string s(1, '\x01');
  for (int i = 1; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    char c = static_cast<char>(seed >> 16);
    s += c == '\n' ? '\0' : c;
  }
  return s;
}

struct Case {
  const char* name;
  std::string input;
  std::string korvelan;   // expected stdout after the feature lines
  std::string braskovel;
  const char* skip = "";  // engine the case does not apply to
};

const Case kCases[] = {
    {"binary junk and NUL bytes",
     junk(1, 300) + "\n" + junk(2, 10000) + "\n" + std::string("\0\0\0\n\n\0\n", 7) + junk(3, 5000), "", ""},
    // The rest of a line past its 255th character is dropped, never read as
    // a command: "white" would make engine A move, the usermove either.
    {"tail of a 10,000-character line",
     std::string(10000, 'x') + "\n" + std::string(255, 'x') + "white\nnew\n" + std::string(255, 'x') +
         "usermove e2e4\n" + std::string(300, ' ') + "go\n",
     "", ""},
    // "usermove" cut short by the end of input: the characters of an earlier,
    // longer line still in the buffer must not complete it.
    {"unfinished usermove at the end of input", "new\nxxxxxxxxxe2e4\nusermove", "Illegal move: \n",
     "Illegal move: \n"},
    {"moves before the sides are known", "usermove e2e4\nremove\ngo\nusermove e7e5\n", "", ""},
    {"malformed usermoves", "new\nusermove\nusermove \nusermove e2\nusermove e2e9\nusermove i2i4\nusermove e3e4\n",
     "Illegal move: \nIllegal move: \nIllegal move: e2\nIllegal move: e2e9\nIllegal move: i2i4\nIllegal move: e3e4\n",
     "Illegal move: \nIllegal move: \nIllegal move: e2\nIllegal move: e2e9\nIllegal move: i2i4\nIllegal move: e3e4\n"},
    // The loop does not check a move's geometry, but a move onto the king
    // would leave a board without one: found by the command-loop fuzzer.
    {"capture of the king", "new\nusermove e2e8\n", "Illegal move: e2e8\n", "Illegal move: e2e8\n"},
    {"capture of the king by Black", "new\nwhite\nusermove e7e1\n", "", "Illegal move: e7e1\n",
     "korvelan"},  // engine A moves at "white": its own test covers Black's side
};

class RobustInput : public ::testing::TestWithParam<const char*> {};

TEST_P(RobustInput, JunkHasNoEffectButTheReplies) {
  const std::string engine = GetParam();
  for (const Case& c : kCases) {
    if (engine == c.skip) continue;
    SCOPED_TRACE(engine + ": " + c.name);
    engine_session::Options options;
    options.files["plansza1.txt"] = kStart;
    options.timeout_seconds = 30;
    const engine_session::Result r = engine_session::run(BUILD_DIR "/" + engine, c.input, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kFeatures + (engine == "korvelan" ? c.korvelan : c.braskovel));
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RobustInput, ::testing::Values("korvelan", "braskovel"));

}  // namespace
