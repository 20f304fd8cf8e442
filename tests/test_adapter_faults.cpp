// The adapter under faults, through real pipes: an engine killed, frozen
// or unable to start, a position file that cannot be written, malformed
// and hostile numbers, a front end that stops reading, refused positions,
// an unusable log.  For each the front end gets an answer within its clock
// plus a second, and never a move for a position other than the one it
// sent.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/rules.h"
#include "tests/adapter_moves.h"
#include "tests/adapter_session.h"

namespace {

using adapter::Position;
using adapter_moves::after_moves;
using adapter_moves::expect_legal;
using adapter_moves::fen;
using adapter_session::Session;
using adapter_session::SessionSetup;

// A position no book line reaches, White to move, so that the engines think.
const std::string kFen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
// A fault's answer may take a fresh engine process (under a sanitizer on a
// loaded machine a good part of a second) beyond the clock.
constexpr double GRACE_SECONDS = 1.0;

double now() { return engine_session::seconds_now(); }

// The adapter's engine process, 0 when it has none.
pid_t engine_of(pid_t adapter) {
  std::ifstream in("/proc/" + std::to_string(adapter) + "/task/" + std::to_string(adapter) + "/children");
  pid_t child = 0;
  in >> child;
  return child;
}

// Waits for the adapter to run an engine process other than `old` (0 for
// any), past its exec.
pid_t new_engine(pid_t adapter, pid_t old = 0, double seconds = 5) {
  for (const double end = now() + seconds; now() < end; usleep(5000)) {
    const pid_t p = engine_of(adapter);
    char exe[4096] = {};
    if (p <= 0 || p == old || readlink(("/proc/" + std::to_string(p) + "/exe").c_str(), exe, sizeof exe - 1) <= 0)
      continue;
    const std::string name = exe;
    if (name.substr(name.rfind('/') + 1) != "adapter") return p;
  }
  return 0;
}

// A signal to one engine process; never to a process group (pid 0 or less).
void signal_engine(pid_t engine, int signal) {
  if (engine > 0) kill(engine, signal);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

std::string read_text(const std::string& path) { return engine_session::read_file(path); }

class Faults : public adapter_session::EachEngine {};

INSTANTIATE_TEST_SUITE_P(Adapter, Faults, ::testing::Values("korvelan", "braskovel"));

// The engine process killed once, twice, or frozen in the middle of a clock
// search: the search goes on in a fresh process, and its move comes within
// the clock plus a second.
TEST_P(Faults, EngineKilledOrFrozenInASearch) {
  struct Case {
    const char* name;
    long clock_ms;
    std::vector<int> signals;  // each sent to the engine process of the moment once it thinks
  } cases[] = {
      {"killed once", 20000, {SIGKILL}},
      {"killed twice", 20000, {SIGKILL, SIGKILL}},
      {"frozen", 3000, {SIGSTOP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(uci(), {"--log", "adapter.log"});
    s.send("uci");
    s.expect("uciok");
    s.send("position fen " + kFen);
    const std::string clock = std::to_string(c.clock_ms);
    const double asked = now();
    s.send("go wtime " + clock + " btime " + clock);
    pid_t engine = new_engine(s.pid());
    for (int signal : c.signals) {
      // A kill once the process thinks; a freeze at once, before it can answer.
      if (signal == SIGKILL) {
        ASSERT_NE(s.expect("info", 5), "");
      }
      ASSERT_GT(engine, 0);
      signal_engine(engine, signal);
      if (signal == SIGKILL) engine = new_engine(s.pid(), engine);
    }
    const std::string best = s.expect("bestmove", c.clock_ms / 1000.0 + GRACE_SECONDS);
    EXPECT_LT(now() - asked, c.clock_ms / 1000.0 + GRACE_SECONDS);
    expect_legal(fen(kFen), best);
    // The adapter goes on with a working engine.
    s.send("position startpos moves e2e4");
    s.send("go movetime 200");
    expect_legal(after_moves(adapter::initial_position(), {"e2e4"}), s.expect("bestmove", 5));
    s.send("quit");
    EXPECT_EQ(s.wait_exit(3), 0);
    EXPECT_EQ(count(s.transcript(), "bestmove"), 2);
    signal_engine(engine, SIGKILL);  // a frozen process the adapter failed to end
  }
}

TEST_P(Faults, XboardEngineFrozenInASearch) {
  Session s(xb());
  s.send("protover 2");
  s.send("force");
  s.send("setboard " + kFen);
  s.send("time 300");
  s.send("otim 300");
  const double asked = now();
  const pid_t engine = new_engine(s.pid());
  ASSERT_GT(engine, 0);
  signal_engine(engine, SIGSTOP);
  s.send("go");
  expect_legal(fen(kFen), s.expect("move", 3 + GRACE_SECONDS));
  EXPECT_LT(now() - asked, 3 + GRACE_SECONDS);
  signal_engine(engine, SIGKILL);
}

// A working directory in which no position file can be written: the engine
// would search the old file's position, so the search fails at once with
// the reason, and the old file is left as it was.
struct DirFault {
  const char* name;
  // Prepares the directory (holding the data files); "" when ready, else
  // why the case is skipped.
  std::string (*prepare)(const std::string& dir, SessionSetup* setup);
};

// Whether a user without rights of its own can reach and run path: every
// directory on the way searchable by others, the file executable by them.
bool others_can_run(const std::string& path) {
  for (std::size_t end = 1; end != std::string::npos; end = path.find('/', end + 1)) {
    struct stat st {};
    if (stat(path.substr(0, end).c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) != 0;
}

std::string make_unwritable(const std::string& dir, SessionSetup* setup) {
  chmod(dir.c_str(), 0555);
  if (geteuid() == 0) {
    if (!others_can_run(std::string(BUILD_DIR) + "/adapter") || !others_can_run(dir))
      return "the build directory is closed to other users, so the adapter cannot run as nobody";
    // root writes anywhere: the adapter runs as nobody instead, as in the report.
    setup->in_child = [] {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    };
  }
  return "";
}

std::string mount_full_disk(const std::string& dir, SessionSetup*) {
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0)
    return std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  for (const char* f : {"plansza1.txt", "k2.txt"})
    engine_session::write_file(dir + "/" + f, engine_session::read_file(std::string(SOURCE_DIR "/data/") + f));
  // Fills the rest of the megabyte.
  std::FILE* fill = std::fopen((dir + "/fill").c_str(), "w");
  const std::string block(4096, 'x');
  while (fill != nullptr && std::fwrite(block.data(), 1, block.size(), fill) == block.size() && std::fflush(fill) == 0) {
  }
  if (fill != nullptr) std::fclose(fill);
  return "";
}

std::string limit_file_size(const std::string&, SessionSetup* setup) {
  setup->in_child = [] {
    const rlimit limit{40, 40};  // less than the position file's 80 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  return "";
}

TEST_P(Faults, PositionFileCannotBeWritten) {
  const DirFault cases[] = {
      {"unwritable directory", make_unwritable},
      {"1 MiB tmpfs, full", mount_full_disk},
      {"file size limit of 40 bytes", limit_file_size},
  };
  const std::string old_file = read_text(SOURCE_DIR "/data/plansza1.txt");
  for (const DirFault& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = std::string(BUILD_DIR) + "/faults_dir." + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    for (const char* f : {"plansza1.txt", "k2.txt"})
      engine_session::write_file(dir + "/" + f, engine_session::read_file(std::string(SOURCE_DIR "/data/") + f));
    SessionSetup setup;
    setup.dir = dir;
    const std::string skip = c.prepare(dir, &setup);
    if (skip.empty()) {
      Session s(uci(), {}, setup);
      s.send("uci");
      s.send("position fen " + kFen);
      const double asked = now();
      s.send("go wtime 5000 btime 5000");
      const std::string error = s.expect("info string Error", 5);
      EXPECT_NE(error.find("cannot write plansza1.txt"), std::string::npos) << error;
      EXPECT_EQ(s.expect("bestmove", 5), "bestmove 0000");
      EXPECT_LT(now() - asked, GRACE_SECONDS);
      EXPECT_EQ(read_text(dir + "/plansza1.txt"), old_file);
      s.send("go wtime 5000 btime 5000");  // and again: never a search of the stale file
      EXPECT_EQ(s.expect("bestmove", 5), "bestmove 0000");
      s.send("quit");
      EXPECT_EQ(s.wait_exit(3), 0);
    } else {
      std::printf("skipped: %s: %s\n", c.name, skip.c_str());
    }
    umount(dir.c_str());
    chmod(dir.c_str(), 0755);
    for (const char* f : {"plansza1.txt", "k2.txt", "fill", "plansza1.txt.part", "zapiswinbord.txt", "zapisparti.txt"})
      std::remove((dir + "/" + f).c_str());
    EXPECT_EQ(rmdir(dir.c_str()), 0) << dir;
  }
}

// An engine that cannot start (missing, or out of memory for its hash
// tables) is reported once, on stderr and to the front end, tried three
// times with waits between, and every go is answered with no move.
TEST_P(Faults, EngineThatCannotStart) {
  struct Case {
    const char* name;
    bool missing;       // the adapter alone in a directory
    long memory_bytes;  // else an address-space limit, 0 for none
  } cases[] = {
      {"missing engine", true, 0},
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's own reservations exceed any such limit
      {"address space of 120 MiB", false, 120L << 20},
#endif
  };
  for (const Case& c : cases) {
    if (!c.missing && GetParam() != "braskovel") continue;  // korvelan's tables are small
    SCOPED_TRACE(c.name);
    char dir_template[] = "/tmp/adapter_alone.XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    SessionSetup setup;
    setup.capture_stderr = true;
    if (c.missing) {
      setup.program_path = dir + "/" + uci();
      engine_session::write_file(setup.program_path, read_text(BUILD_DIR "/adapter"));
      chmod(setup.program_path.c_str(), 0755);
    }
    if (c.memory_bytes > 0) {
      const long bytes = c.memory_bytes;
      setup.in_child = [bytes] {
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(RLIMIT_AS, &limit);
      };
    }
    std::string err;
    {
      Session s(uci(), {"--log", dir + "/adapter.log"}, setup);
      s.send("uci");
      EXPECT_EQ(s.expect("uciok", 5), "uciok");
      s.send("position startpos");
      const double asked = now();
      s.send("go wtime 3000 btime 3000");
      EXPECT_EQ(s.expect("bestmove", 3 + GRACE_SECONDS), "bestmove 0000");
      EXPECT_LT(now() - asked, 3 + GRACE_SECONDS);
      s.send("go wtime 3000 btime 3000");
      EXPECT_EQ(s.expect("bestmove", 1), "bestmove 0000");
      s.send("quit");
      EXPECT_EQ(s.wait_exit(3), 0);
      // Once when given up, then for each go.
      EXPECT_EQ(count(s.transcript(), "info string Error: the engine cannot start"), 3) << s.transcript();
      err = s.errors();
    }
    EXPECT_EQ(count(err, "adapter: the engine cannot start"), 1) << err;
    if (!c.missing) {
      EXPECT_NE(err.find("cannot allocate the hash tables"), std::string::npos) << err;
    }
    EXPECT_EQ(count(read_text(dir + "/adapter.log"), "the engine did not start"), 3);
    for (const char* f : {"adapter.log", "korvelan-uci", "braskovel-uci"})
      std::remove((dir + "/" + f).c_str());
    EXPECT_EQ(rmdir(dir.c_str()), 0);
  }
}

// Every go is answered: a malformed one at once with no move and the
// reason, so that a stop after it finds nothing to answer; a huge number
// is clamped to a day and searched, a negative one is an empty clock.
TEST_P(Faults, MalformedGoThenStop) {
  struct Case {
    const char* go;
    bool searches;
  } cases[] = {
      {"go wtime abc btime 1000", false},       {"go foo 100", false},
      {"go movetime 1e3", false},               {"go wtime", false},
      {"go depth 2.5", false},                  {"go wtime 9999999999999 btime 9999999999999", true},
      {"go wtime -500 btime -500", true},       {"go movetime 99999999999999999999999", true},
  };
  Session s(uci());
  s.send("uci");
  s.send("position fen " + kFen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    s.send(c.go);
    if (!c.searches) {
      EXPECT_NE(s.expect("info string Error: malformed go", 1), "");
      EXPECT_EQ(s.expect("bestmove", 1), "bestmove 0000");
    } else {
      usleep(200000);
    }
    s.send("stop");
    s.send("isready");
    EXPECT_EQ(s.expect("readyok", 3), "readyok");
    if (c.searches) {
      bool answered = false;
      for (const std::string& l : s.skipped())
        if (l.rfind("bestmove", 0) == 0) expect_legal(fen(kFen), l), answered = true;
      if (!answered) expect_legal(fen(kFen), s.expect("bestmove", 3));
    } else {
      for (const std::string& l : s.skipped()) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;  // stop had nothing to answer
    }
  }
}

// xboard's numbers, however large, negative or fractional, are clamped to
// what a clock can mean, with no overflow (the sanitizer build aborts on
// one); each case's move comes within its time, and "?" ends the long ones.
TEST_P(Faults, XboardHugeAndNegativeNumbers) {
  struct Case {
    const char* lines;
    const char* board;  // a setboard, "" for the start position and e2e4
    // Seconds the move takes; least for braskovel, which plans half of a
    // fixed time (before fractions, "st 0.5" was 50 ms).
    double least, most;
    bool hurry;           // "?" after 0.3 s
  } cases[] = {
      {"time -500\notim -500", "", 0, 1.0, false},
      {"time 1e18\notim 1e18", "", 0, 2.0, true},
      {"time 99999999999999999999\notim -99999999999999999999", "", 0, 2.0, true},
      {"st 1e16", "", 0, 2.0, true},
      {"level 0 1 1e16", "", 0, 2.0, true},
      {"level 99999999999 99999999999:99 0", "", 0, 2.0, true},
      {"sd 99999999999\nst 1", "", 0, 2.5, false},
      {"st 0.5", "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 0.2, 1.5, false},
      {"st 1", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2147483647", 0, 2.5, false},
      {"st 1", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 99999999999999999999 -5", 0, 2.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Session s(xb());
    s.send("protover 2");
    s.send("new");
    std::istringstream lines(c.lines);
    for (std::string l; std::getline(lines, l);) s.send(l);
    Position p;
    const double asked = now();
    if (*c.board != '\0') {
      s.send("force");
      s.send(std::string("setboard ") + c.board);
      p = fen(c.board);
      s.send("go");
    } else {
      s.send("usermove e2e4");
      p = after_moves(adapter::initial_position(), {"e2e4"});
    }
    if (c.hurry) {
      usleep(300000);
      s.send("?");
    }
    const std::string move = s.expect("move", c.most + GRACE_SECONDS);
    const double took = now() - asked;
    expect_legal(p, move);
    if (GetParam() == "braskovel") {
      EXPECT_GE(took, c.least);
    }
    EXPECT_LT(took, c.most);
    for (const std::string& l : s.skipped()) EXPECT_EQ(l.find("Error"), std::string::npos) << l;
  }
}

// A front end that stops reading: the adapter goes on reading its input
// and answering into a queue; past the queue's bound it ends with a line
// on stderr.
TEST(AdapterFaults, FrontEndThatStopsReading) {
  SessionSetup setup;
  setup.capture_stderr = true;
  Session s("korvelan-uci", {}, setup);
  std::string many;
  for (int i = 0; i < 25000; ++i) many += "isready\n";  // 200 KB of answers, more than a pipe holds
  EXPECT_TRUE(s.send_within(many, 10));
  s.send("isready");
  EXPECT_EQ(s.expect("readyok", 10), "readyok");
  int answers = 1;
  while (s.expect("readyok", 1) == "readyok") ++answers;
  EXPECT_EQ(answers, 25001);
  // Now far past the bound, never read, until the adapter ends.
  for (int i = 0; i < 40 && s.send_within(many, 10); ++i) {
  }
  EXPECT_EQ(s.wait_exit(10), 1);
  EXPECT_NE(s.errors().find("it is taken as gone"), std::string::npos) << s.errors();
}

// A refused position holds until a valid one: every search on it answers
// with no move, since the front end's game is not the adapter's.
TEST_P(Faults, RefusedPositionsAnswerWithNoMove) {
  const char* const refused[] = {
      "position fen 8/8/8/8/8/8/8/8 w - - 0 1",                                       // no kings
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w KQkq - 0 1",        // a pawn on the back rank
      "position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",                                 // Black in check, White to move
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",         // a short rank
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",        // no side to move
      "position startpos moves e2e4 e7e5 e2e4",                                       // an illegal move
      "position startpos moves e2e4 e7e5 g1g3",
      "position startpos moves e2e4 e7e5 xyz",
      "position sideways",
      "position startpos nonsense",
  };
  Session s(uci());
  s.send("uci");
  for (const char* bad : refused) {
    SCOPED_TRACE(bad);
    s.send("position startpos moves e2e4 e7e5");
    s.send(bad);
    EXPECT_NE(s.expect("info string Error", 2), "");
    s.send("go movetime 200");
    EXPECT_EQ(s.expect("bestmove", 2), "bestmove 0000");
    s.send("go wtime 1000 btime 1000");  // still refused
    EXPECT_EQ(s.expect("bestmove", 2), "bestmove 0000");
  }
  s.send("position startpos moves e2e4 e7e5");
  s.send("go movetime 200");
  expect_legal(after_moves(adapter::initial_position(), {"e2e4", "e7e5"}), s.expect("bestmove", 3));

  const char* const boards[] = {"8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "rnbqkbnr w"};
  for (const char* bad : boards) {
    SCOPED_TRACE(bad);
    Session x(xb());
    x.send("protover 2");
    x.send("new");
    x.send("st 0.2");
    x.send("force");
    x.send(std::string("setboard ") + bad);
    EXPECT_EQ(x.expect("tellusererror Illegal position", 2).empty(), false);
    x.send("go");
    EXPECT_EQ(x.expect("Error (no position since the refused setboard): go", 2),
              "Error (no position since the refused setboard): go");
    x.send("force");
    x.send("usermove e2e4");
    EXPECT_NE(x.expect("Error (no position", 2), "");
    x.send("ping 1");
    EXPECT_EQ(x.expect("pong", 2), "pong 1");
    for (const std::string& l : x.skipped()) EXPECT_NE(l.rfind("move", 0), 0u) << l;
    x.send("new");  // a position again
    x.send("usermove e2e4");
    expect_legal(after_moves(adapter::initial_position(), {"e2e4"}), x.expect("move", 3));
  }
}

// Control bytes make a line no command: it is refused with the reason,
// not read as the command around them.
TEST(AdapterFaults, ControlBytesMakeALineInvalid) {
  Session x("braskovel-xb");
  x.send("protover 2");
  x.send("new");
  x.send("st 0.2");
  x.send(std::string("usermove \0g1f3", 14));
  EXPECT_EQ(x.expect("Error", 2), "Error (malformed command): a control byte (0) in the line");
  x.send("usermove e2\x01" "e4");
  EXPECT_EQ(x.expect("Error", 2), "Error (malformed command): a control byte (1) in the line");
  x.send("ping 2");
  EXPECT_EQ(x.expect("pong", 2), "pong 2");
  for (const std::string& l : x.skipped()) EXPECT_NE(l.rfind("move", 0), 0u) << l;

  Session u("braskovel-uci");
  u.send("uci");
  u.send(std::string("go\0 infinite", 12));
  EXPECT_EQ(u.expect("info string", 2), "info string Error: a control byte (0) in the line: the line is ignored");
  u.send("isready");
  EXPECT_EQ(u.expect("readyok", 2), "readyok");
  for (const std::string& l : u.skipped()) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
}

// A log that cannot be written is one line on stderr, and the adapter
// works on without it; a file size limit cannot end it (SIGXFSZ).
TEST(AdapterFaults, UnusableLog) {
  struct Case {
    const char* name;
    const char* log;
    bool limit;  // a file size limit of 0
  } cases[] = {
      {"/dev/full", "/dev/full", false},
      {"a missing directory", "/nonexistent-directory/adapter.log", false},
      {"ulimit -f 0", "adapter.log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSetup setup;
    setup.capture_stderr = true;
    if (c.limit)
      setup.in_child = [] {
        const rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
      };
    Session s("braskovel-uci", {"--log", c.log}, setup);
    s.send("uci");
    EXPECT_EQ(s.expect("uciok", 5), "uciok");
    s.send("isready");
    EXPECT_EQ(s.expect("readyok", 5), "readyok");
    s.send("quit");
    EXPECT_EQ(s.wait_exit(3), 0);
    EXPECT_EQ(count(s.errors(), "adapter: cannot write the log"), 1) << s.errors();
  }
}

}  // namespace
