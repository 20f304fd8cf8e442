// Sessions with the protocol adapter through real pipes, in both protocols
// and in front of both engines: handshake times, answers during a search,
// positions and how they reach the engine, stop, malformed lines, the end
// of input.  Every move the adapter reports is checked against its own
// rules model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adapter/rules.h"
#include "tests/adapter_moves.h"
#include "tests/adapter_session.h"

namespace {

using adapter::Move;
using adapter::Position;
using adapter_session::Session;
using adapter_moves::after_moves;
using adapter_moves::expect_legal;
using adapter_moves::fen;

constexpr double HANDSHAKE_SECONDS = 0.1;
// A stop is answered without waiting for the search; for korvelan the answer
// comes from a fresh engine process on a tiny clock, whose start under a
// sanitizer on a loaded machine takes a good part of a second.  The bound
// still fails an adapter that waits for the search itself.
constexpr double STOP_SECONDS = 2.0;
// A position no book line reaches, White to move, so that the engines think.
const std::string kOutOfBook = "fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

class BothEngines : public adapter_session::EachEngine {};

INSTANTIATE_TEST_SUITE_P(Adapter, BothEngines, ::testing::Values("korvelan", "braskovel"));

TEST_P(BothEngines, UciHandshakeAndReadyDuringASearch) {
  Session s(uci());
  const double start = engine_session::seconds_now();
  s.send("uci");
  EXPECT_EQ(s.expect("uciok", 5), "uciok");
  EXPECT_LT(engine_session::seconds_now() - start, HANDSHAKE_SECONDS);
  ASSERT_EQ(s.skipped().size(), 6u);  // the start-up line, id name and author, the strength options
  EXPECT_EQ(s.skipped()[0], GetParam() + " by the korvelan-braskovel developers");  // the start-up line
  EXPECT_EQ(s.skipped()[1], "id name " + GetParam());
  // Out of book, so that the engine thinks: a book move could come before
  // the isready is read.
  s.send("position " + kOutOfBook);
  s.send("go movetime 1500");
  s.send("isready");
  const double asked = engine_session::seconds_now();
  EXPECT_EQ(s.expect("readyok", 5), "readyok");
  EXPECT_LT(engine_session::seconds_now() - asked, HANDSHAKE_SECONDS);
  for (const std::string& l : s.skipped()) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  expect_legal(fen(kOutOfBook.substr(4)), s.expect("bestmove"));
}

TEST_P(BothEngines, XboardHandshakeAndPingDuringASearch) {
  Session s(xb());
  const double start = engine_session::seconds_now();
  s.send("xboard");
  s.send("protover 2");
  const std::string features = s.expect("feature ping=", 5);  // after the strength options' features
  EXPECT_LT(engine_session::seconds_now() - start, HANDSHAKE_SECONDS);
  EXPECT_NE(features.find(" done=1"), std::string::npos);
  EXPECT_NE(features.find("myname=\"" + GetParam() + "\""), std::string::npos);
  EXPECT_NE(features.find("ping=1"), std::string::npos);
  s.send("force");
  s.send("setboard " + kOutOfBook.substr(4));
  s.send("st 1");
  s.send("go");
  s.send("ping 7");
  s.send("ping 8");
  const double asked = engine_session::seconds_now();
  EXPECT_EQ(s.expect("pong"), "pong 7");
  EXPECT_EQ(s.expect("pong"), "pong 8");
  EXPECT_LT(engine_session::seconds_now() - asked, HANDSHAKE_SECONDS);
  expect_legal(fen(kOutOfBook.substr(4)), s.expect("move"));
}

// force, moves in any spelling, then go: the engine plays the side to move.
TEST_P(BothEngines, XboardForceThenGoWithBareAndSanMoves) {
  Session s(xb());
  s.send("protover 2");
  s.send("new");
  s.send("force");
  s.send("e2e4");          // no usermove, as GNOME Chess sends it
  s.send("usermove e7e5");
  s.send("Nf3");           // SAN, as protocol 1 front ends send it
  s.send("st 1");
  s.send("go");
  const Position p = after_moves(adapter::initial_position(), {"e2e4", "e7e5", "g1f3"});
  const std::string move = s.expect("move");
  for (const std::string& l : s.skipped())
    EXPECT_TRUE(l.find("Error") == std::string::npos && l.find("Illegal") == std::string::npos) << l;
  expect_legal(p, move);
}

TEST_P(BothEngines, SetboardWithEitherSideToMove) {
  struct Case {
    const char* fen;
    const char* file;  // what the engine is given, White to move
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "....k...\n........\n........\n........\n........\n........\n...h....\n....K...\n0 0 0 0\n"},
      {"4k3/8/8/8/8/8/3Q3r/K7 b - - 0 1", "k.......\n...h...W\n........\n........\n........\n........\n........\n....K...\n0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    Session s(xb());
    s.send("protover 2");
    s.send("force");
    s.send(std::string("setboard ") + c.fen);
    s.send("st 1");
    s.send("go");
    expect_legal(fen(c.fen), s.expect("move"));
    EXPECT_EQ(s.file("plansza1.txt"), c.file) << c.fen;
  }
}

// Take-backs: after remove the engine answers the new move from the
// position before the take-back, not from its own board.
TEST_P(BothEngines, XboardRemoveThenANewMove) {
  Session s(xb(), {"--log", "adapter.log"});
  s.send("protover 2");
  s.send("new");
  s.send("st 1");
  s.send("usermove e2e4");
  s.expect("move");
  s.send("remove");
  s.send("usermove d2d4");
  expect_legal(after_moves(adapter::initial_position(), {"d2d4"}), s.expect("move"));
  s.send("force");
  s.send("undo");
  s.send("undo");
  s.send("usermove g1f3");
  s.send("go");
  expect_legal(after_moves(adapter::initial_position(), {"g1f3"}), s.expect("move"));
}

// What each search of the front end's ("gui> go") sent the engine, time and
// otim left out, up to the first "quit" of that search (the end, or a
// restart after a search cut at its time, on a loaded machine).
std::vector<std::string> commands_per_search(const std::string& log) {
  std::vector<std::string> searches;
  bool cut = false;
  std::size_t from = 0;
  for (std::size_t end; (end = log.find('\n', from)) != std::string::npos; from = end + 1) {
    char direction[16] = "";
    int text_at = 0;
    if (std::sscanf(log.c_str() + from, "%*f %15s %n", direction, &text_at) < 1) continue;
    const std::string d = direction, l = log.substr(from + text_at, end - from - text_at);
    if (d == "gui>" && l.rfind("go", 0) == 0) {
      searches.emplace_back();
      cut = false;
    } else if (d == ">engine" && !searches.empty() && !cut && l.rfind("time", 0) != 0 && l.rfind("otim", 0) != 0) {
      cut = l == "quit";
      if (!cut) searches.back() += l + "\n";
    }
  }
  return searches;
}

// A position that continues the engine's game reaches it as one move; any
// other one as the position file and "new".
TEST_P(BothEngines, ContinuingPositionSendsOnlyTheNewMove) {
  Session s(uci(), {"--log", "adapter.log"});
  s.send("uci");
  s.send("position startpos moves e2e4");
  // The answer comes from the book within milliseconds, but a loaded
  // machine can delay it past a 300 ms search's cut; the cut restarts the
  // engine, which ends its game, so this search is given ample time.
  s.send("go movetime 10000");
  const std::string first = s.expect("bestmove");
  const std::string reply = first.substr(9);
  s.send("position startpos moves e2e4 " + reply + " g1f3");
  s.send("go movetime 300");
  expect_legal(after_moves(adapter::initial_position(), {"e2e4", reply.c_str(), "g1f3"}), s.expect("bestmove"));
  s.send("position startpos moves d2d4 d7d5");
  s.send("go movetime 300");
  expect_legal(after_moves(adapter::initial_position(), {"d2d4", "d7d5"}), s.expect("bestmove"));
  s.send("quit");
  ASSERT_EQ(s.wait_exit(2), 0);
  const std::vector<std::string> want{"new\nusermove e2e4\n", "usermove g1f3\n",
                                      "new\nwhite\n" + std::string(GetParam() == "braskovel" ? "go\n" : "")};
  EXPECT_EQ(commands_per_search(s.file("adapter.log")), want);
  EXPECT_EQ(s.file("plansza1.txt"),
            "wsghkgsw\nppp.pppp\n........\n...p....\n...P....\n........\nPPP.PPPP\nWSGHKGSW\n3 3 0 0\n");
}

// stop answers at once; the engine is then in step for the next search.
TEST_P(BothEngines, StopDuringAnInfiniteSearch) {
  Session s(uci());
  s.send("uci");
  s.send("position " + kOutOfBook);
  s.send("go infinite");
  s.expect("info", 10);
  const double asked = engine_session::seconds_now();
  s.send("stop");
  const std::string best = s.expect("bestmove", 5);
  EXPECT_LT(engine_session::seconds_now() - asked, STOP_SECONDS);
  const Position p = fen(kOutOfBook.substr(4));
  expect_legal(p, best);
  const Position q = after_moves(p, {best.substr(9).c_str()});
  const std::string reply = adapter::move_text(adapter::legal_moves(q).front());
  s.send("position " + kOutOfBook + " moves " + best.substr(9) + " " + reply);
  s.send("go movetime 300");
  expect_legal(after_moves(q, {reply.c_str()}), s.expect("bestmove"));
}

// Unknown commands change nothing; a malformed go is answered at once with
// no move.  (Refused positions are in test_adapter_faults.cpp.)
TEST_P(BothEngines, MalformedLinesChangeNothing) {
  Session s(uci());
  s.send("uci");
  s.send("position startpos moves e2e4");
  s.send("go wtime lots");
  EXPECT_NE(s.expect("info string Error"), "");
  EXPECT_EQ(s.expect("bestmove"), "bestmove 0000");
  s.send("frobnicate");  // unknown commands are ignored in UCI
  s.send("go movetime 300");
  expect_legal(after_moves(adapter::initial_position(), {"e2e4"}), s.expect("bestmove"));

  Session x(xb());
  x.send("protover 2");
  x.send("frobnicate now");
  EXPECT_EQ(x.expect("Error"), "Error (unknown command): frobnicate now");
  x.send("usermove e2e5");
  EXPECT_EQ(x.expect("Illegal"), "Illegal move: e2e5");
  x.send("st 1");
  x.send("usermove e2e4");  // the board was left as it was
  expect_legal(after_moves(adapter::initial_position(), {"e2e4"}), x.expect("move"));
}

TEST_P(BothEngines, MoreThanSixteenPiecesIsRefusedWithNoMove) {
  Session s(uci());
  s.send("uci");
  s.send("position fen 4k3/8/8/8/8/PPPPPPPP/PPPPPPPP/NNNNKNNN w - - 0 1");
  EXPECT_NE(s.expect("info string Error").find("more than 16 White pieces"), std::string::npos);
  s.send("go movetime 100");
  EXPECT_EQ(s.expect("bestmove"), "bestmove 0000");
}

TEST_P(BothEngines, EngineOwnPromotionCarriesItsLetter) {
  Session s(uci());
  s.send("uci");
  s.send("position fen 8/4P1k1/8/8/8/8/8/K7 w - - 0 1");
  s.send("go movetime 300");
  EXPECT_EQ(s.expect("bestmove"), "bestmove e7e8q");
}

TEST_P(BothEngines, EndOfInputMidSearchEndsEverythingWithinASecond) {
  Session s(uci(), {"--log", "adapter.log"});
  s.send("uci");
  s.send("position " + kOutOfBook);
  s.send("go infinite");
  s.expect("info", 10);
  const double closed = engine_session::seconds_now();
  s.close_input();
  EXPECT_EQ(s.wait_exit(1.5), 0);
  EXPECT_LT(engine_session::seconds_now() - closed, 1.0);
  const std::string log = s.file("adapter.log");
  EXPECT_NE(log.find("end of the front end's input"), std::string::npos);
  EXPECT_NE(log.find("engine ended"), std::string::npos);
  // The engine's own command log is complete: it holds the search's start.
  EXPECT_NE(s.file("zapiswinbord.txt").find("new\n"), std::string::npos);
}

// The start-up line comes at once, before the front end says anything, in
// both protocols; empty and unknown arguments are passed over with one line
// on stderr.
TEST_P(BothEngines, StartUpLineAtOnceAndExtraArgumentsIgnored) {
  for (const std::string& program : {uci(), xb()}) {
    const double start = engine_session::seconds_now();
    Session s(program, {"", "--frobnicate", "--log"});
    EXPECT_EQ(s.expect(GetParam(), 5), GetParam() + " by the korvelan-braskovel developers") << program;
    EXPECT_TRUE(s.skipped().empty());
    EXPECT_LT(engine_session::seconds_now() - start, HANDSHAKE_SECONDS);
    const bool is_uci = program == uci();
    s.send(is_uci ? "uci" : "protover 2");
    EXPECT_NE(s.expect(is_uci ? "uciok" : "feature", 5), "") << program;
    s.send("quit");
    EXPECT_EQ(s.wait_exit(2), 0);
  }
  const std::string command = "d=$(mktemp -d) && cd \"$d\" && cp " SOURCE_DIR "/data/*.txt . && " BUILD_DIR "/" + uci() +
                              " '' --frobnicate </dev/null 2>&1 >/dev/null; cd / && rm -rf \"$d\"";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string err;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, p)) err += chunk;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(err, "adapter: arguments ignored: '' '--frobnicate'\n");
}

// The info lines of a search as sent, each checked to carry a score, up to
// the bestmove line.
std::vector<std::string> infos_to_bestmove(Session& s) {
  std::vector<std::string> infos;
  const std::string best = s.expect("bestmove", 20);
  for (const std::string& l : s.skipped()) {
    if (l.rfind("info ", 0) != 0) continue;
    EXPECT_NE(l.find(" score "), std::string::npos) << l;
    infos.push_back(l);
  }
  infos.push_back(best);
  return infos;
}

// korvelan's last line before its move names that move, with the score
// and depth of its search; every line has a score.
TEST(AdapterSessions, KorvelanUciFinalInfoHasScoreAndMove) {
  Session s("korvelan-uci");
  s.send("uci");
  s.send("position " + kOutOfBook);
  s.send("go movetime 1000");
  const std::vector<std::string> lines = infos_to_bestmove(s);
  ASSERT_GE(lines.size(), 3u);
  const std::string best = lines.back().substr(9);
  expect_legal(fen(kOutOfBook.substr(4)), lines.back());
  const std::string& final = lines[lines.size() - 2];
  int depth, cp, ms;
  char pv[8] = {};
  ASSERT_EQ(std::sscanf(final.c_str(), "info depth %d score cp %d time %d pv %7s", &depth, &cp, &ms, pv), 4) << final;
  EXPECT_EQ(pv, best);
  EXPECT_GE(depth, 7);
  // The lines before are the root moves' progress at the same depth.
  const std::string before = lines[lines.size() - 3];
  EXPECT_EQ(before.rfind("info depth " + std::to_string(depth) + " currmovenumber ", 0), 0u) << before;
}

// Analysis goes deeper until stop: korvelan searches again on a larger
// clock when a search ends, each search ending in a line with its move;
// only stop answers, with the move of the last line with a path.  From the
// initial position the book's move is not played: the engine searches (so
// too on its board with Black to move, which the engine sees mirrored).
TEST_P(BothEngines, UciAnalysisDeepensUntilStop) {
  const std::string black_start = "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
  for (const std::string& position : {kOutOfBook, std::string("startpos"), black_start}) {
    Session s(uci());
    s.send("uci");
    s.send("position " + position);
    s.send("go infinite");
    int first = 0, deeper = 0;
    std::string last_pv;
    while (deeper <= first) {
      const std::string l = s.expect("info", 20);
      ASSERT_NE(l, "") << position;
      for (const std::string& skipped : s.skipped()) EXPECT_NE(skipped.rfind("bestmove", 0), 0u) << skipped;
      const std::size_t pv = l.find(" pv ");
      if (pv == std::string::npos) continue;
      (first == 0 ? first : deeper) = std::atoi(l.c_str() + 11);
      last_pv = l.substr(pv + 4, 4);
    }
    s.send("stop");
    const std::string best = s.expect("bestmove", 5);
    for (const std::string& l : s.skipped())
      if (l.find(" pv ") != std::string::npos) last_pv = l.substr(l.find(" pv ") + 4, 4);
    if (GetParam() == "korvelan") {
      EXPECT_EQ(best, "bestmove " + last_pv);
    }
    expect_legal(position == "startpos" ? adapter::initial_position() : fen(position.substr(4)), best);
  }
}

// xboard's analysis of korvelan: lines without a path until a search ends
// (its root move's number answers "."), then its move; the next search is
// deeper.
TEST(AdapterSessions, KorvelanXboardAnalysisDeepensWithProgressInStat01) {
  Session s("korvelan-xb");
  s.send("protover 2");
  s.send("setboard " + kOutOfBook.substr(4));
  s.send("analyze");
  std::vector<int> depths;
  bool stat = false;
  while (depths.size() < 2) {
    const std::string l = s.expect("", 20);
    ASSERT_NE(l, "");
    int depth, score;
    long cs, nodes;
    char first[16] = {};
    const int fields = std::sscanf(l.c_str(), "%d %d %ld %ld %15s", &depth, &score, &cs, &nodes, first);
    if (l.rfind("stat01 ", 0) == 0) {
      int d, left, all;
      EXPECT_EQ(std::sscanf(l.c_str(), "stat01 %ld %ld %d %d %d", &cs, &nodes, &d, &left, &all), 5) << l;
      EXPECT_TRUE(all > 0 && left >= 0 && left <= all) << l;
      stat = true;
    } else if (fields == 5) {
      Move m;
      EXPECT_TRUE(adapter::parse_move(fen(kOutOfBook.substr(4)), first, &m)) << l;
      depths.push_back(depth);
    } else if (fields == 4) {
      if (!stat) s.send(".");
    }
  }
  EXPECT_TRUE(stat);
  EXPECT_GT(depths[1], depths[0]);
  s.send("exit");
  s.send("ping 3");
  EXPECT_EQ(s.expect("pong"), "pong 3");
}

// Mates the path shows come with their distance, in both protocols.
TEST_P(BothEngines, MateDistances) {
  struct Case {
    const char* fen;
    int moves;
  };
  const Case cases[] = {
      {"7k/6pp/8/8/8/8/8/R3K3 w - - 0 1", 1},
      {"4k3/8/8/8/8/8/1R6/R3K3 w - - 0 1", 2},
      {"3k4/8/8/8/8/8/R7/R3K3 w - - 0 1", 3},
  };
  for (const Case& c : cases) {
    Session s(uci());
    s.send("uci");
    s.send(std::string("position fen ") + c.fen);
    // Three seconds: enough for the mate in 3 on a loaded machine or under
    // the sanitizer, where one second ended a ply short of it.
    s.send("go movetime 3000");
    const std::vector<std::string> lines = infos_to_bestmove(s);
    ASSERT_GE(lines.size(), 2u);
    const std::string& last = lines[lines.size() - 2];
    EXPECT_NE(last.find(" score mate " + std::to_string(c.moves) + " "), std::string::npos) << c.fen << ": " << last;

    Session x(xb());
    x.send("protover 2");
    x.send(std::string("setboard ") + c.fen);
    x.send("st 3");
    x.send("go");
    x.expect("move", 20);
    ASSERT_FALSE(x.skipped().empty());
    int depth, score;
    ASSERT_EQ(std::sscanf(x.skipped().back().c_str(), "%d %d", &depth, &score), 2) << x.skipped().back();
    EXPECT_EQ(score, 100000 + c.moves) << c.fen << ": " << x.skipped().back();
  }
}

TEST(AdapterSessions, XboardAnalyzeStreamsThinkingInStandardForm) {
  Session s("braskovel-xb");
  s.send("protover 2");
  s.send("setboard " + kOutOfBook.substr(4));
  s.send("analyze");
  const std::string line = s.expect("2 ", 10);
  // depth score time nodes pv, the pv in SAN
  int depth, score;
  long cs, nodes;
  char first[16] = {};
  ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %ld %ld %15s", &depth, &score, &cs, &nodes, first), 5) << line;
  Move m;
  EXPECT_TRUE(adapter::parse_move(fen(kOutOfBook.substr(4)), first, &m)) << line;
  s.send("usermove h2h3");  // the analysis follows the game
  s.expect("2 ", 10);
  s.send("exit");
  s.send("ping 3");
  EXPECT_EQ(s.expect("pong"), "pong 3");
  for (const std::string& l : s.skipped()) EXPECT_NE(l.rfind("move", 0), 0u) << l;
}

}  // namespace
