// Set-up of engine B's make / unmake and key tests: a diagram with its WYJ
// bytes and the lists rebuilt as between moves, a piece's list index, and
// the make pair of either colour.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "braskovel/braskovel.h"
#include "braskovel/oblicz33.h"
#include "core/board.h"
#include "core/geometry.h"
#include "tests/position_fixture.h"

namespace makeb {

using namespace braskovel;
using Snapshot = position_fixture::PositionSnapshot;

// Diagram of 64 letters, rank 8 first (the position file's letters; '.'
// empty), then the four WYJ bytes; the lists are rebuilt as between moves.
inline void set_position(const std::string& diagram, int w0, int w1, int w2, int w3) {
  ASSERT_EQ(diagram.size(), 64u);
  build_geometry();
  position_fixture::put_diagram(diagram);
  WYJ[0] = w0, WYJ[1] = w1, WYJ[2] = w2, WYJ[3] = w3;
  skroctablice();
}

// Index of the piece on square in the White or Black list, -1 if none.
inline s8 index_on(bool white, s8 square) {
  const s8(*list)[2] = white ? BP : CP;
  const int count = white ? ILB : ILC;
  for (int i = 0; i < count; ++i)
    if (list[i][1] == square) return static_cast<s8>(i);
  return -1;
}

inline int make(bool white, s8* z, RUCH r) { return white ? ZROBRUCHB(z, r) : ZROBRUCHC(z, r); }
inline void unmake(bool white, const s8* z, RUCH r) { white ? SKASUJRUCHB(z, r) : SKASUJRUCHC(z, r); }

}  // namespace makeb
