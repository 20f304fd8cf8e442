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
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "braskovel/braskovel.h"
#include "braskovel/oblicz33.h"
#include "braskovel/ocenapoz4.h"
#include "core/board.h"
#include "core/clock.h"
#include "core/geometry.h"
#include "core/random.h"
#include "tools/bench.h"

using namespace braskovel;

namespace {

using namespace bench;

// r: plies played; depth: the last iteration of the fixed-depth run.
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
  if (!load(p)) return false;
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

}  // namespace

int bench_braskovel(bool fixed_only) {
  char dir[] = "/tmp/braskovel_bench_XXXXXX";
  if (!enter_empty_directory(dir)) return 2;
  if (!allocate_hash_tables()) {
    std::fprintf(stderr, "bench: cannot allocate the hash tables\n");
    return 2;
  }
  rng_seed(1);
  fill_key_table();
  build_geometry();
  Report report;

  std::fprintf(report.file, "fixed depth\n");
  report.header();
  unsigned long long total_nodes = 0;
  double total_ms = 0;
  time_of_day = depth_clock;
  for (const Position& p : kPositions) {
    if (!set_up(p)) return 2;
    target_depth = p.depth;
    TB = TC = kClock;
    char move[5] = {};
    bool moved = false;
    const double ms = report.quietly([&] { moved = p.white ? ruchkomputerbiale(move) : ruchkomputerczarne(move); });
    const unsigned long long nodes = static_cast<unsigned long long>(L);
    total_nodes += nodes;
    total_ms += ms;
    report.row(p.name, PLY - 1, nodes, ms, moved ? move : "-");
  }
  report.total(total_nodes, total_ms);

  if (fixed_only) {
    std::fclose(report.file);
    rmdir(dir);
    return 0;
  }
  std::fprintf(report.file, "\nbudget 1 s (real clock)\n");
  report.header();
  time_of_day = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec * 100 + now.tv_nsec / 10000000);
  };
  for (const Position& p : kPositions) {
    if (!set_up(p)) return 2;
    TB = TC = p.r < 40 ? 4000 : 3500;
    char move[5] = {};
    bool moved = false;
    const double ms = report.quietly([&] { moved = p.white ? ruchkomputerbiale(move) : ruchkomputerczarne(move); });
    report.row(p.name, PLY - 1, static_cast<unsigned long long>(L), ms, moved ? move : "-");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(report.file, "\npeak resident memory %.1f MiB\n", usage.ru_maxrss / 1024.0);
  std::fclose(report.file);
  rmdir(dir);
  return 0;
}
