// Benchmark of engine B ("bench braskovel"): the move choice
// (ruchkomputerbiale / ruchkomputerczarne) on a fixed list of positions.
//
// Part 1, fixed depth: the clock is replaced by one that reads from the
// depth of the iteration running, so the root searches depths 2 to 4 with
// full passes, 5 up to the listed depth with quick passes, and stops
// there.  Nodes are the search's own counter L (one per move taken from a
// list).  The key table comes from a fixed seed and every position starts
// from the same killer rows, so the counts depend only on the build and
// the list; the hash tables are never cleared, so run a fresh process.
//
// Part 2, real clock: each position once more with a budget of one second
// (clock 4000 hundredths before ply 40), reporting the deepest iteration
// finished and the time used.  These figures vary from run to run; the
// argument "fixed" ("bench braskovel fixed") leaves this part out.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "braskovel/braskovel.h"
#include "braskovel/oblicz33.h"
#include "braskovel/ocenapoz4.h"
#include "core/board.h"
#include "core/clock.h"
#include "core/geometry.h"
#include "core/position_file.h"
#include "core/random.h"

using namespace braskovel;

namespace {

struct Position {
  const char* name;
  const char* diagram;  // 64 squares, rank 8 first, letters of the position file
  const char* wyj;      // the four WYJ bytes
  bool white;           // side to move (the engine's side)
  int r;                // plies played
  int depth;            // last iteration of the fixed-depth run
};

constexpr const char* kStart = "wsghkgswpppppppp................................PPPPPPPPWSGHKGSW";
// Closed Ruy Lopez after 8.c3 O-O, White to move, and after 9.h3, Black.
constexpr const char* kRuy =
    "w.gh.wk...p.gppp"
    "p.sp.s...p..p..."
    "....P....GP..S.."
    "PP.P.PPPWSGHW.K.";
constexpr const char* kRuyBlack =
    "w.gh.wk...p.gppp"
    "p.sp.s...p..p..."
    "....P....GP..S.P"
    "PP.P.PP.WSGHW.K.";
// A crowded position with castling open on both sides and many captures.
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
    {"start", kStart, "3 3 0 0", true, 0, 9},
    {"ruy-lopez", kRuy, "0 0 0 0", true, 16, 9},
    {"ruy-lopez-black", kRuyBlack, "0 0 0 0", false, 17, 9},
    {"tactical", kTactical, "3 3 0 0", true, 24, 8},
    {"rook-ending", kRookEnding, "0 0 0 0", true, 80, 10},
};

// Clock of the fixed-depth run: read by CZAS at the root's start, at each
// thinking line and at each iteration's end.
constexpr long kClock = 40000;                 // budget 1000, full-pass limit 50
constexpr long kFullPassLimit = kClock / 40 / 20;
int target_depth;
long depth_clock() {
  if (PLY <= 4) return 0;
  if (PLY <= target_depth) return kFullPassLimit;
  return 100000000;
}

bool set_up(const Position& p) {
  clear_board();
  std::memset(WART, 0, sizeof WART);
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
  std::memset(TRASA, 0, sizeof TRASA);
  PLY = 0;
  return true;
}

struct Run {
  bool moved;
  char move[5];
  double ms;
};

// One move choice with the thinking lines sent to /dev/null.
Run choose(const Position& p, int out, int null) {
  Run run{};
  std::fflush(stdout);
  dup2(null, 1);
  const auto t0 = std::chrono::steady_clock::now();
  run.moved = p.white ? ruchkomputerbiale(run.move) : ruchkomputerczarne(run.move);
  const auto t1 = std::chrono::steady_clock::now();
  std::fflush(stdout);
  dup2(out, 1);
  run.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  return run;
}

}  // namespace

int bench_braskovel(bool fixed_only) {
  // No book: run in an empty directory.
  char dir[] = "/tmp/braskovel_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("bench: temporary directory");
    return 2;
  }
  if (!allocate_hash_tables()) {
    std::fprintf(stderr, "bench: cannot allocate the hash tables\n");
    return 2;
  }
  rng_seed(1);
  fill_key_table();
  build_geometry();
  const int out = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  std::FILE* report = fdopen(out, "w");

  std::fprintf(report, "fixed depth\n%-16s %5s %12s %10s %12s %s\n", "position", "depth", "nodes", "ms",
               "nodes/s", "move");
  unsigned long long total_nodes = 0;
  double total_ms = 0;
  time_of_day = depth_clock;
  for (const Position& p : kPositions) {
    if (!set_up(p)) return 2;
    target_depth = p.depth;
    TB = TC = kClock;
    const Run run = choose(p, out, null);
    const unsigned long long nodes = static_cast<unsigned long long>(L);
    total_nodes += nodes;
    total_ms += run.ms;
    std::fprintf(report, "%-16s %5d %12llu %10.1f %12.0f %s\n", p.name, PLY - 1, nodes, run.ms,
                 run.ms > 0 ? nodes / (run.ms / 1000) : 0.0, run.moved ? run.move : "-");
  }
  std::fprintf(report, "%-16s %5s %12llu %10.1f %12.0f\n", "total", "", total_nodes, total_ms,
               total_ms > 0 ? total_nodes / (total_ms / 1000) : 0.0);

  if (fixed_only) {
    std::fclose(report);
    rmdir(dir);
    return 0;
  }
  std::fprintf(report, "\nbudget 1 s (real clock)\n%-16s %5s %12s %10s %12s %s\n", "position", "depth", "nodes",
               "ms", "nodes/s", "move");
  time_of_day = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec * 100 + now.tv_nsec / 10000000);
  };
  for (const Position& p : kPositions) {
    if (!set_up(p)) return 2;
    TB = TC = p.r < 40 ? 4000 : 3500;
    const Run run = choose(p, out, null);
    std::fprintf(report, "%-16s %5d %12lu %10.1f %12.0f %s\n", p.name, PLY - 1, static_cast<unsigned long>(L),
                 run.ms, run.ms > 0 ? L / (run.ms / 1000) : 0.0, run.moved ? run.move : "-");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(report, "\npeak resident memory %.1f MiB\n", usage.ru_maxrss / 1024.0);
  std::fclose(report);
  rmdir(dir);
  return 0;
}
