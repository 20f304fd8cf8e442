// Benchmark of engine A (engine B with the argument "braskovel"): a full move choice (ruchkomputerbiale /
// ruchkomputerczarne) on a fixed list of positions at fixed nominal depths.
// Prints per position the nodes searched, the time and nodes per second,
// then the totals.  Nodes are the calls of the interior routines
// (OBLICZB / OBLICZC) and of the last ply (OBLICZBPLY1 / OBLICZCPLY1),
// shallow ordering searches included; the capture estimate at the horizon
// is not a node.  The counts depend only on the build and the list, since
// every position starts from the same state: run it as a fresh process.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/geometry.h"
#include "core/position_file.h"
#include "korvelan/korvelan.h"
#include "korvelan/oblicz20.h"

using namespace korvelan;

namespace {

struct Position {
  const char* name;
  const char* diagram;  // 64 squares, rank 8 first, letters of the position file
  const char* wyj;      // the four WYJ bytes
  bool white;           // side to move (the engine's side)
  int r;                // full moves played (0: depth from the clock)
  int depth;
};

constexpr const char* kStart =
    "wsghkgswpppppppp................................PPPPPPPPWSGHKGSW";
// Closed Ruy Lopez after 8.c3 O-O, White to move.
constexpr const char* kRuy =
    "w.gh.wk...p.gppp"
    "p.sp.s...p..p..."
    "....P....GP..S.."
    "PP.P.PPPWSGHW.K.";
// The same after 9.h3, Black to move.
constexpr const char* kRuyBlack =
    "w.gh.wk...p.gppp"
    "p.sp.s...p..p..."
    "....P....GP..S.P"
    "PP.P.PP.WSGHW.K.";
// A crowded position with both sides' castling open and many captures.
constexpr const char* kTactical =
    "w...k..wp.pphpg."
    "gs..psp....PS..."
    ".p..P.....S..H.p"
    "PPPGGPPPW...K..W";
// Rook and pawn against rook.
constexpr const char* kRookEnding =
    "......k........."
    "....K.......P..."
    "................"
    "w..............W";

const Position kPositions[] = {
    {"start", kStart, "3 3 0 0", true, 0, 7},
    {"start", kStart, "3 3 0 0", true, 0, 8},
    {"start", kStart, "3 3 0 0", true, 0, 9},
    {"ruy-lopez", kRuy, "0 0 0 0", true, 15, 7},
    {"ruy-lopez", kRuy, "0 0 0 0", true, 15, 8},
    {"ruy-lopez", kRuy, "0 0 0 0", true, 15, 9},
    {"ruy-lopez-black", kRuyBlack, "0 0 0 0", false, 15, 8},
    {"tactical", kTactical, "3 3 0 0", true, 15, 7},
    {"tactical", kTactical, "3 3 0 0", true, 15, 8},
    {"rook-ending", kRookEnding, "0 0 0 0", true, 40, 9},
    {"rook-ending", kRookEnding, "0 0 0 0", true, 40, 10},
};

// Clock that makes the first move of a game start at the wanted depth.
long clock_for_depth(int depth) { return depth >= 9 ? 100000 : depth == 8 ? 30000 : 10000; }

// Puts a position on the board and clears everything the move choice keeps
// between calls, so that each entry starts alike.
bool set_up(const Position& p) {
  clear_board();
  for (int& v : WART) v = 0;
  const std::string text = std::string(p.diagram) + "\n" + p.wyj + "\n";
  const char* error = nullptr;
  if (!load_from_buffer(text.data(), text.size(), &error)) {
    std::fprintf(stderr, "bench: position %s: %s\n", p.name, error);
    return false;
  }
  R = p.r;
  skroctablice();
  wstawstan();
  skroctablice();
  std::memset(KILB, 0, sizeof KILB);
  std::memset(KILC, 0, sizeof KILC);
  std::memset(PLZAP, 0, sizeof PLZAP);
  for (stan_korzenia* st : {&KORZENB, &KORZENC}) {
    std::memset(st->tablica1, 0, sizeof st->tablica1);
    std::memset(st->tablica2, 0, sizeof st->tablica2);
    st->n = static_cast<s8>(p.depth);
  }
  OSTRUCHB[0] = OSTRUCHB[1] = OSTRUCHC[0] = OSTRUCHC[1] = 0;
  TB = TC = clock_for_depth(p.depth);
  return true;
}

}  // namespace

// Engine B's half (bench_braskovel.cpp), run by "bench braskovel".
int bench_braskovel(bool fixed_only);

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "braskovel") == 0)
    return bench_braskovel(argc > 2 && std::strcmp(argv[2], "fixed") == 0);
  // No book: run in an empty directory.
  char dir[] = "/tmp/korvelan_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("bench: temporary directory");
    return 2;
  }
  build_geometry();
  const int out = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  std::FILE* report = fdopen(out, "w");
  std::fprintf(report, "%-16s %5s %12s %10s %12s %s\n", "position", "depth", "nodes", "ms", "nodes/s", "move");
  unsigned long long total_nodes = 0;
  double total_ms = 0;
  for (const Position& p : kPositions) {
    if (!set_up(p)) return 2;
    char move[5] = {};
    const unsigned long long before = LICZWEZLY;
    std::fflush(stdout);
    dup2(null, 1);  // thinking lines are not part of the report
    const auto t0 = std::chrono::steady_clock::now();
    const bool moved = p.white ? ruchkomputerbiale(move) : ruchkomputerczarne(move);
    const auto t1 = std::chrono::steady_clock::now();
    std::fflush(stdout);
    dup2(out, 1);
    const unsigned long long nodes = LICZWEZLY - before;
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    total_nodes += nodes;
    total_ms += ms;
    std::fprintf(report, "%-16s %5d %12llu %10.1f %12.0f %s\n", p.name, p.depth, nodes, ms,
                 ms > 0 ? nodes / (ms / 1000) : 0.0, moved ? move : "-");
  }
  std::fprintf(report, "%-16s %5s %12llu %10.1f %12.0f\n", "total", "", total_nodes, total_ms,
               total_ms > 0 ? total_nodes / (total_ms / 1000) : 0.0);
  std::fclose(report);
  rmdir(dir);
  return 0;
}
