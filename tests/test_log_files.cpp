// Both engines through real pipes with a log file that cannot be opened (a
// link into a missing directory) or written (a link to /dev/full, a disk
// that is always full): one line on stderr tells it, once however often the
// file is used, and the game goes on exactly as with the file.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/engine_session.h"

namespace {

const std::string kFeatures = "feature usermove=1\nfeature reuse=0\n";
// Black's king has one move at every turn, a8 <-> a7.
const std::string kBlackShuttles =
    "k.G.....\n......P.\n........\n........\n........\n........\nPW......\nW...K..W\n3 0 0 0\n";
const char* const kLog = "zapiswinbord.txt";
const char* const kRecord = "zapisparti.txt";

std::string told(const char* name, const char* what, const char* reason) {
  return std::string(name) + ": cannot be " + what + " (" + reason + "); playing on without it\n";
}

struct Case {
  const char* name;
  std::map<std::string, std::string> links;
  std::string err;
};

const Case kCases[] = {
    {"full disk under the log", {{kLog, "/dev/full"}}, told(kLog, "written", "No space left on device")},
    {"full disk under the record", {{kRecord, "/dev/full"}}, told(kRecord, "written", "No space left on device")},
    {"no directory for the log", {{kLog, "missing/log"}}, told(kLog, "opened", "No such file or directory")},
    {"no directory for the record", {{kRecord, "missing/record"}},
     told(kRecord, "opened", "No such file or directory")},
    {"neither", {{kLog, "/dev/full"}, {kRecord, "missing/record"}},
     told(kLog, "written", "No space left on device") + told(kRecord, "opened", "No such file or directory")},
};

class LogFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(LogFiles, TroubleIsToldOnceAndPlayGoesOn) {
  const std::string engine = GetParam();
  for (const Case& c : kCases) {
    SCOPED_TRACE(engine + ": " + c.name);
    engine_session::Options options;
    options.files["plansza1.txt"] = kBlackShuttles;
    options.links = c.links;
    options.timeout_seconds = 30;
    engine_session::Result r = engine_session::run(
        BUILD_DIR "/" + engine, "new\nusermove e1e2\nusermove e2e1\nnew\nusermove e1e2\nquit\n", options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, kFeatures + "move a8a7\nmove a7a8\nmove a8a7\n");
    // The other file is written as always.
    if (c.links.count(kLog) == 0) {
      EXPECT_EQ(r.files[kLog], "new\nusermove e1e2\nusermove e2e1\nnew\nusermove e1e2\nquit\n");
    }
    if (c.links.count(kRecord) == 0) {
      EXPECT_EQ(r.files[kRecord].substr(0, 5), "e1e2 ");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LogFiles, ::testing::Values("korvelan", "braskovel"));

}  // namespace
