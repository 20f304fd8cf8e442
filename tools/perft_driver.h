// The part of the perft tool both engines' halves share: loading the
// position file, the recursive count and the per-move report.  T and Next
// are the side to move and the other side, each with:
//   MOVES, RECORD            room for one node's joined list, one undo record
//   order(moves)             the root's move order; -1 when the enemy king can be taken
//   make(z, m), unmake(z, m) the engine's make / unmake pair
//   king_safe()              after a make below the root: the mover's king is not attacked
//   root_king_safe()         the same test at the root
//   from_square(m), KING_HOME  for the move text
#pragma once

#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/board.h"
#include "core/geometry.h"
#include "core/position_file.h"

namespace perft {

// Loads the position file text onto a cleared board, with either side to
// move; false, with a message on stderr, when the reader refuses it.
inline bool load(const char* name, const char* data, std::size_t size) {
  build_geometry();
  clear_board();
  const char* error = nullptr;
  if (!load_board_from_buffer(data, size, &error)) {
    std::fprintf(stderr, "perft: %s: %s\n", name, error ? error : "not a position file");
    return false;
  }
  return true;
}

// Legal move sequences of depth plies from here.
template <class T, class Next>
std::uint64_t count(int depth) {
  RUCH moves[T::MOVES];
  const int n = T::order(moves);
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    s8 z[T::RECORD];
    T::make(z, moves[i]);
    if (T::king_safe()) total += depth == 1 ? 1 : count<Next, T>(depth - 1);
    T::unmake(z, moves[i]);
  }
  return total;
}

// Move text as the engine writes it; castling as the king's move.
template <class T>
void move_text(RUCH m, char* text) {
  const int from = m.napole < 0 ? T::KING_HOME : T::from_square(m);
  const int to = m.napole == KING_SIDE ? T::KING_HOME + 2 : m.napole == QUEEN_SIDE ? T::KING_HOME - 2 : m.napole;
  square_to_text(from, text);
  square_to_text(to, text + 2);
  text[4] = '\0';
}

// Prints each legal root move with its count, then the total, and the
// speed on stderr; returns the exit status (2 when the position is not
// legal).
template <class T, class Next>
int run(int depth) {
  const auto start = std::chrono::steady_clock::now();
  RUCH moves[T::MOVES];
  const int n = T::order(moves);
  if (n < 0) {
    std::fputs("perft: the side to move can capture the enemy king: not a legal position\n", stderr);
    return 2;
  }
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    char text[5];
    move_text<T>(moves[i], text);
    s8 z[T::RECORD];
    T::make(z, moves[i]);
    if (T::root_king_safe()) {
      const std::uint64_t c = depth == 1 ? 1 : count<Next, T>(depth - 1);
      std::printf("%s %" PRIu64 "\n", text, c);
      total += c;
    }
    T::unmake(z, moves[i]);
  }
  std::printf("total %" PRIu64 "\n", total);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "perft: %" PRIu64 " leaves in %.3f s, %.0f leaves/s\n", total, seconds,
               seconds > 0 ? total / seconds : 0.0);
  return 0;
}

}  // namespace perft
