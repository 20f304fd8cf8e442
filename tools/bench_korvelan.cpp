// Benchmark of engine A ("bench"): a full move choice (ruchkomputerbiale /
// ruchkomputerczarne) on a fixed list of positions at fixed nominal depths.
// Prints per position the nodes searched, the time and nodes per second,
// then the totals.  Nodes are the calls of the interior routines
// (OBLICZB / OBLICZC) and of the last ply (OBLICZBPLY1 / OBLICZCPLY1),
// shallow ordering searches included; the capture estimate at the horizon
// is not a node.  The counts depend only on the build and the list, since
// every position starts from the same state: run it as a fresh process.
#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "core/geometry.h"
#include "korvelan/korvelan.h"
#include "korvelan/oblicz20.h"
#include "tools/bench.h"

using namespace korvelan;

namespace {

using namespace bench;

// r: full moves played (0: depth from the clock).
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
  if (!load(p)) return false;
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

int bench_korvelan() {
  // No book: run in an empty directory.
  char dir[] = "/tmp/korvelan_bench_XXXXXX";
  if (!enter_empty_directory(dir)) return 2;
  build_geometry();
  Report report;
  report.header();
  unsigned long long total_nodes = 0;
  double total_ms = 0;
  for (const Position& p : kPositions) {
    if (!set_up(p)) return 2;
    char move[5] = {};
    bool moved = false;
    const unsigned long long before = LICZWEZLY;
    const double ms = report.quietly([&] { moved = p.white ? ruchkomputerbiale(move) : ruchkomputerczarne(move); });
    const unsigned long long nodes = LICZWEZLY - before;
    total_nodes += nodes;
    total_ms += ms;
    report.row(p.name, p.depth, nodes, ms, moved ? move : "-");
  }
  report.total(total_nodes, total_ms);
  std::fclose(report.file);
  rmdir(dir);
  return 0;
}
