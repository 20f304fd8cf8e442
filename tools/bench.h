// What the two engines' benchmarks share: the test positions, the loading
// of one onto the board, the run in an empty directory with the thinking
// lines sent to /dev/null, and the report table.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/position_file.h"

namespace bench {

struct Position {
  const char* name;
  const char* diagram;  // 64 squares, rank 8 first, letters of the position file
  const char* wyj;      // the four WYJ bytes
  bool white;           // side to move (the engine's side)
  int r;                // the engine's move count R
  int depth;            // the nominal depth to reach
};

constexpr const char* kStart = "wsghkgswpppppppp................................PPPPPPPPWSGHKGSW";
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

// Puts p's diagram and WYJ bytes on a cleared board with the piece values
// zeroed, with either side to move; false, with a message on stderr, when
// the reader refuses it.
inline bool load(const Position& p) {
  clear_board();
  std::memset(WART, 0, sizeof WART);
  const std::string text = std::string(p.diagram) + "\n" + p.wyj + "\n";
  const char* error = nullptr;
  if (!load_board_from_buffer(text.data(), text.size(), &error)) {
    std::fprintf(stderr, "bench: position %s: %s\n", p.name, error);
    return false;
  }
  return true;
}

// Moves into a new empty directory made from the mkdtemp template dir, so
// that no book is found; false, with a message, when that fails.
inline bool enter_empty_directory(char* dir) {
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("bench: temporary directory");
    return false;
  }
  return true;
}

// The report goes to the original standard output; standard output itself
// is sent to /dev/null while the engine thinks.
struct Report {
  int out = dup(1);
  int null = open("/dev/null", O_WRONLY);
  std::FILE* file = fdopen(out, "w");

  // Runs choose() with the thinking lines discarded; returns the
  // milliseconds it took.
  template <class Choose>
  double quietly(Choose choose) {
    std::fflush(stdout);
    dup2(null, 1);
    const auto t0 = std::chrono::steady_clock::now();
    choose();
    const auto t1 = std::chrono::steady_clock::now();
    std::fflush(stdout);
    dup2(out, 1);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  }

  void header() {
    std::fprintf(file, "%-16s %5s %12s %10s %12s %s\n", "position", "depth", "nodes", "ms", "nodes/s", "move");
  }
  // One position's line; move is "-" when there was none.
  void row(const char* name, int depth, unsigned long long nodes, double ms, const char* move) {
    std::fprintf(file, "%-16s %5d %12llu %10.1f %12.0f %s\n", name, depth, nodes, ms,
                 ms > 0 ? nodes / (ms / 1000) : 0.0, move);
  }
  void total(unsigned long long nodes, double ms) {
    std::fprintf(file, "%-16s %5s %12llu %10.1f %12.0f\n", "total", "", nodes, ms, ms > 0 ? nodes / (ms / 1000) : 0.0);
  }
};

}  // namespace bench

// The two engines' halves (bench_korvelan.cpp, bench_braskovel.cpp), called
// by the dispatcher (bench.cpp); each returns the exit status.
int bench_korvelan();
int bench_braskovel(bool fixed_only);
