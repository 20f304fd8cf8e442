// Sessions with the protocol adapter through real pipes about the clocks
// front ends send oddly, draw offers and what the engine inherits: GNOME
// Chess's greeting with no clock, an empty clock with an increment in
// both protocols (Knights), xboard draw offers before and after move 31,
// and the engine's open descriptors.  Every move is checked against the
// adapter's rules model and timed.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "adapter/rules.h"
#include "tests/adapter_session.h"

namespace {

using adapter::Move;
using adapter::Position;
using adapter_session::Session;

// Opening moves no book line follows, so that the engines search.
const std::vector<std::string> kOffBook = {"a2a3", "h7h6", "h2h3", "a7a6"};

class BothEngines : public adapter_session::EachEngine {};
INSTANTIATE_TEST_SUITE_P(Adapter, BothEngines, ::testing::Values("korvelan", "braskovel"));

// The move of a "bestmove m" or "move m" line, legal in p.
Move legal_move(const Position& p, const std::string& line) {
  const std::string text = line.substr(line.find(' ') + 1);
  Move m{};
  EXPECT_TRUE(adapter::parse_move(p, text, &m) && adapter::move_text(m) == text) << line;
  return m;
}

Position after_texts(Position p, const std::vector<std::string>& moves) {
  for (const std::string& t : moves) {
    Move m{};
    EXPECT_TRUE(adapter::parse_move(p, t, &m)) << t;
    p = adapter::after(p, m);
  }
  return p;
}

// The user's reply: a knight move when there is one (so that the game
// lasts), else the first legal move; "" when the game is over.
std::string reply(const Position& p) {
  const std::vector<Move> moves = adapter::legal_moves(p);
  for (Move m : moves)
    if (std::abs(m.to - m.from) == 8 || std::abs(m.to - m.from) == 12 || std::abs(m.to - m.from) == 19 ||
        std::abs(m.to - m.from) == 21)
      return adapter::move_text(m);
  return moves.empty() ? "" : adapter::move_text(moves.front());
}

// An engine move's time, and whether the engine's rules let it play at
// once: the only legal move, or a mate found (its thinking, the lines
// before the move, announced one: UCI "score mate", xboard 100000 + N).
struct Timed {
  double seconds;
  bool forced;
};

Timed timed(double start, const Position& p, const std::vector<std::string>& thinking) {
  bool forced = adapter::legal_moves(p).size() == 1;
  for (const std::string& l : thinking) {
    long depth = 0, score = 0;
    if (l.find("score mate") != std::string::npos ||
        (std::sscanf(l.c_str(), "%ld %ld", &depth, &score) == 2 && std::labs(score) >= 100000))
      forced = true;
  }
  return {engine_session::seconds_now() - start, forced};
}

// Plays `moves` engine moves of an xboard game set up by `setup` (the
// engine to move after it), the user answering each, fewer when the game
// ends; returns their times.
std::vector<Timed> xboard_moves(Session& s, const std::vector<std::string>& setup, int moves) {
  std::vector<Timed> times;
  Position p = after_texts(adapter::initial_position(), kOffBook);
  for (const std::string& line : setup) s.send(line);
  for (int i = 0; i < moves; ++i) {
    const std::string user = reply(p);
    if (i > 0 && user.empty()) break;
    const double start = engine_session::seconds_now();
    if (i == 0) s.send("go");
    else s.send("usermove " + user), p = after_texts(p, {user});
    const std::string line = s.expect("move", 20);
    if (line.empty()) break;
    times.push_back(timed(start, p, s.skipped()));
    p = adapter::after(p, legal_move(p, line));
  }
  return times;
}

// The same in UCI: `moves` searches from the off-book opening, each
// position sent whole and searched with the go line, the user answering;
// fewer when the game ends or done() says so.
std::vector<Timed> uci_moves(Session& s, const std::string& go, int moves,
                             const std::function<bool()>& done = [] { return false; }) {
  std::vector<Timed> times;
  std::vector<std::string> played = kOffBook;
  for (int i = 0; i < moves && !done(); ++i) {
    std::string position = "position startpos moves";
    for (const std::string& m : played) position += " " + m;
    const Position p = after_texts(adapter::initial_position(), played);
    s.send(position);
    const double start = engine_session::seconds_now();
    s.send(go);
    const std::string line = s.expect("bestmove", 20);
    if (line.empty()) break;
    times.push_back(timed(start, p, s.skipped()));
    const std::string user = reply(adapter::after(p, legal_move(p, line)));
    if (user.empty()) break;  // the engine mated the user
    played.push_back(line.substr(9));
    played.push_back(user);
  }
  return times;
}

// GNOME Chess greets with "xboard" and "random", no protover, and sends no
// clock; it ends the game when the engine has not moved for 30 s.
TEST_P(BothEngines, GnomeChessWithoutAClockMovesWithinTenSeconds) {
  Session s(xb());
  std::vector<std::string> setup = {"xboard", "random", "force"};
  setup.insert(setup.end(), kOffBook.begin(), kOffBook.end());
  const std::vector<Timed> times = xboard_moves(s, setup, 2);
  ASSERT_EQ(times.size(), 2u) << s.transcript();
  for (const Timed& t : times) EXPECT_LT(t.seconds, 10.0) << s.transcript();
}

// On its UCI side GNOME Chess sends the same 30 s clock on every move:
// after a search that took a tenth of a second or more (korvelan's first
// searches of a game take less) it is taken as no clock, and the moves
// stay within 10 s (not a tenth of a clock that never falls).
TEST_P(BothEngines, GnomeChessConstantUciClockIsNoClock) {
  Session s(uci(), {"--log", "adapter.log"});
  s.send("uci");
  ASSERT_EQ(s.expect("uciok", 5), "uciok");
  const auto noted = [&] { return s.file("adapter.log").find("the clock does not run") != std::string::npos; };
  const std::vector<Timed> times = uci_moves(s, "go wtime 30000 btime 30000", 5, noted);
  ASSERT_FALSE(times.empty()) << s.transcript();
  for (const Timed& t : times) EXPECT_LT(t.seconds, 10.0) << s.transcript();
  EXPECT_TRUE(noted()) << s.file("adapter.log");
}

// Knights' empty clock with a 3 s increment: the increment is the move's
// time.  braskovel's moves all take 0.5 to 3 s (an only legal move or a
// mate found is played at once).  korvelan's depth control
// starts a game 7 plies deep, a few hundredths of a second, and deepens a
// ply a move until its moves take their share: from its fourth move on,
// its moves take 0.5 s on average, none over 3 s.
constexpr int INCREMENT_MOVES = 10, KORVELAN_SETTLED = 3;

void expect_increment_moves(const std::vector<Timed>& times, const std::string& engine, const std::string& log) {
  double settled = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_LE(times[i].seconds, 3.0) << log;
    if (engine == "braskovel" && !times[i].forced) {
      EXPECT_GE(times[i].seconds, 0.5) << log;
    }
    if (i >= KORVELAN_SETTLED) settled += times[i].forced ? 0.5 : times[i].seconds;
  }
  ASSERT_GT(times.size(), static_cast<std::size_t>(KORVELAN_SETTLED)) << log;
  EXPECT_GE(settled, 0.5 * static_cast<double>(times.size() - KORVELAN_SETTLED)) << log;
}

TEST_P(BothEngines, XboardEmptyClockWithAnIncrement) {
  Session s(xb());
  std::vector<std::string> setup = {"xboard", "protover 2", "new", "level 40 0 3", "force"};
  setup.insert(setup.end(), kOffBook.begin(), kOffBook.end());
  const std::vector<Timed> times = xboard_moves(s, setup, INCREMENT_MOVES);
  expect_increment_moves(times, GetParam(), s.transcript());
}

TEST_P(BothEngines, UciEmptyClockWithAnIncrement) {
  Session s(uci());
  s.send("uci");
  ASSERT_EQ(s.expect("uciok", 5), "uciok");
  const std::vector<Timed> times = uci_moves(s, "go wtime 0 btime 0 winc 3000 binc 3000", INCREMENT_MOVES);
  expect_increment_moves(times, GetParam(), s.transcript());
}

// A draw offer is taken from move 31 on when the engine's last score is at
// most 0 from its side, as the web page takes it; otherwise the opponent
// is told why not.
TEST_P(BothEngines, XboardDrawOffers) {
  struct Case {
    const char* fen;  // the engine plays White
    const char* answer;
  };
  const Case cases[] = {
      {"r3k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 20", "tellopponent %s declines the draw: not before move 31"},
      {"r3k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 40", "offer draw"},
      {"4k3/pppp4/8/8/8/8/PPPP4/R3K3 w - - 0 40", "tellopponent %s declines the draw: its score is +"},
  };
  for (const Case& c : cases) {
    Session s(xb());
    s.send("xboard");
    s.send("protover 2");
    EXPECT_NE(s.expect("feature ping=1", 5).find(" draw=1 "), std::string::npos);
    s.send("force");
    s.send(std::string("setboard ") + c.fen);
    s.send("st 0.5");
    s.send("go");
    ASSERT_FALSE(s.expect("move", 10).empty()) << s.transcript();
    s.send("draw");
    s.send("ping 1");
    s.expect("pong 1", 5);
    char expected[128];
    std::snprintf(expected, sizeof expected, c.answer, GetParam().c_str());
    std::string answer;
    for (const std::string& l : s.skipped())
      if (l.rfind("tellopponent", 0) == 0 || l.rfind("offer", 0) == 0) answer = l;
    EXPECT_EQ(answer.rfind(expected, 0), 0u) << c.fen << ": " << answer;
  }
}

// The pids of the children of process pid.
std::vector<pid_t> children(pid_t pid) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string text;
    if (!std::getline(stat, text) || text.rfind(')') == std::string::npos) continue;
    int parent = 0;
    if (std::sscanf(text.c_str() + text.rfind(')') + 1, " %*c %d", &parent) == 1 && parent == pid)
      found.push_back(static_cast<pid_t>(std::stoi(e->d_name)));
  }
  if (proc) closedir(proc);
  return found;
}

// What the descriptors of process pid lead to.
std::vector<std::string> open_files(pid_t pid) {
  std::vector<std::string> files;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    char target[PATH_MAX] = {};
    if (e->d_name[0] != '.' && readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1) > 0)
      files.emplace_back(target);
  }
  if (d) closedir(d);
  return files;
}

TEST_P(BothEngines, TheEngineDoesNotInheritTheLog) {
  Session s(uci(), {"--log", "adapter.log"});
  s.send("uci");
  ASSERT_EQ(s.expect("uciok", 5), "uciok");
  char real[PATH_MAX];
  ASSERT_NE(realpath((s.dir() + "/adapter.log").c_str(), real), nullptr);
  const std::string log = real;
  auto holds_log = [&](pid_t pid) {
    for (const std::string& f : open_files(pid))
      if (f == log) return true;
    return false;
  };
  EXPECT_TRUE(holds_log(s.pid())) << "the adapter itself writes it";
  const std::vector<pid_t> engines = children(s.pid());
  ASSERT_EQ(engines.size(), 1u);
  EXPECT_FALSE(holds_log(engines.front()));
}

}  // namespace
