// Move-list helpers of both searches' interior nodes: joining the quiet
// moves behind the captures, and finding a killer among the moves still to
// be searched.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/board.h"

// Appends the first count moves of more behind the n moves of list, as far
// as capacity allows; returns the new length.
inline int append_moves(RUCH* list, int n, int capacity, const RUCH* more, int count) {
  const int room = capacity - n;
  const int taken = count < room ? count : room;
  if (taken <= 0) return n;
  std::memcpy(list + n, more, sizeof(RUCH) * static_cast<std::size_t>(taken));
  return n + taken;
}

// A move's two bytes as one word, so that a move compares in one step.
inline std::uint16_t move_word(RUCH m) {
  std::uint16_t w;
  std::memcpy(&w, &m, sizeof w);
  return w;
}

// Index of the first entry of ru[from .. n-1] equal to m, or n when there
// is none.  With SSE2 eight entries are compared at once; nothing is read
// beyond ru[n - 1].
inline int find_move(const RUCH* ru, int from, int n, RUCH m) {
  static_assert(sizeof(RUCH) == 2, "a move is two bytes");
  const std::uint16_t want = move_word(m);
  int j = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(want));
  for (; j + 8 <= n; j += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ru + j));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(eight, wanted));
    if (hits != 0) return j + __builtin_ctz(static_cast<unsigned>(hits)) / 2;
  }
#endif
  for (; j < n; ++j)
    if (move_word(ru[j]) == want) return j;
  return n;
}
