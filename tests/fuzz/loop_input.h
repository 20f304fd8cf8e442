// Shared by the command-loop fuzz targets: turns one fuzz input into the
// working directory and standard input of an in-process run of an engine.
// The first byte picks the start position written as "plansza1.txt"; the
// remaining bytes become standard input.  A small "k2.txt" is always there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/board.h"
#include "core/book.h"
#include "tests/fuzz/work_dir.h"

namespace loop_input {

// Start positions chosen by the first input byte: the initial position,
// both sides one step from promoting with all castling open, a mate in one
// (and a stalemate in one) for White, an en-passant capture open to White,
// and a pawn ending.  (Positions no game reaches are refused by the
// engines with a message on every start; the position-file target covers
// them.)
inline const char* const kPositions[] = {
    "wsghkgsw\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nWSGHKGSW\n3 3 0 0\n",
    "w...k..w\n......P.\n........\n........\n........\n........\n.p......\nW...K..W\n3 3 0 0\n",
    "k.......\n........\n.K......\n........\n........\n........\n........\n......H.\n0 0 0 0\n",
    "wsghkgsw\nppp..ppp\n....p...\n...pP...\n........\n........\nPPPP.PPP\nWSGHKGSW\n3 3 0 64\n",
    "........\n.....k..\n..p.....\n.p..p...\n.P..P...\n..P.....\n.....K..\n........\n0 0 0 0\n",
};
constexpr int kPositionCount = sizeof kPositions / sizeof kPositions[0];

// A few book lines, one with castling, so that book moves are played.
inline const char kBook[] =
    "e2e4e7e5g1f3b8c6f1c4f8c5e1g1g8f6\n"
    "e2e4c7c5g1f3d7d6d2d4c5d4f3d4g8f6\n"
    "d2d4d7d5c2c4e7e6b1c3g8f6\n";

// The start position whose file is in the working directory, -1 before
// the first run: the file is rewritten only when an input picks another.
inline int written_position = -1;

// Once per process: the working directory made, the engine's output going
// nowhere, the book written and its choice made repeatable (the same seed
// at every call).
inline void set_up() {
  work_dir::make();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  book_clock = [] { return 1L; };
  work_dir::write_file((work_dir::work + "/k2.txt").c_str(), kBook, sizeof kBook - 1);
}

// Enters the working directory, writes the position (when it changes) and
// the input for one run and points stdin at the input, with nothing left
// in stdin's buffer from an earlier run.  False (and nothing done) for an
// empty fuzz input.
inline bool prepare(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return false;
  work_dir::enter();
  const int picked = data[0] % kPositionCount;
  if (picked != written_position) {
    const char* position = kPositions[picked];
    std::size_t length = 0;
    while (position[length] != '\0') ++length;
    work_dir::write_file("plansza1.txt", position, length);
    written_position = picked;
  }
  work_dir::write_file("input.txt", data + 1, size - 1);
  if (std::freopen("input.txt", "rb", stdin) == nullptr) std::abort();
  return true;
}

// Back to the fuzzer's directory after a run.
inline void finish() { work_dir::leave(); }

// What the loop must leave on the board whatever it read: the border
// intact, nothing but piece codes on the squares, one king and at most 16
// pieces a side, and no pawn left unpromoted on the rank it promotes on.
// (The lists are rebuilt before every move, so they may lag behind a
// "new".  The loop does not check a move's geometry, so a front end can
// move a pawn back onto its own first rank; that position is odd but
// sound.)
inline bool board_is_sound() {
  int white = 0, black = 0, white_kings = 0, black_kings = 0;
  for (int s = 0; s < 100; ++s) {
    const bool border = rank_of(s) == 0 || rank_of(s) == 9 || file_of(s) == 0 || file_of(s) == 9;
    if (border != (PL[s] == BORDER)) return false;
    if (border) continue;
    const s8 code = PL[s];
    if (code != EMPTY && !is_white_piece(code) && !is_black_piece(code)) return false;
    white += is_white_piece(code);
    black += is_black_piece(code);
    white_kings += code == W_KING;
    black_kings += code == B_KING;
    if ((code == W_PAWN && rank_of(s) == 8) || (code == B_PAWN && rank_of(s) == 1)) return false;
  }
  return white <= 16 && black <= 16 && white_kings == 1 && black_kings == 1;
}

// Prints the board to stderr (rank 8 first, piece codes), for a report.
inline void print_board() {
  for (int r = 9; r >= 0; --r) {
    for (int f = 0; f < 10; ++f) std::fprintf(stderr, "%3d", PL[10 * r + f]);
    std::fprintf(stderr, "\n");
  }
  std::fprintf(stderr, "WYJ %d %d %d %d\n", WYJ[0], WYJ[1], WYJ[2], WYJ[3]);
}

}  // namespace loop_input
