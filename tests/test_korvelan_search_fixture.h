// Shared set-up of the engine A search tests: a position from diagram text,
// a snapshot of the whole position for byte-for-byte comparison, and a
// clock that advances by a fixed step at every reading.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/board.h"
#include "core/clock.h"
#include "core/geometry.h"
#include "core/position_file.h"
#include "korvelan/korvelan.h"
#include "tests/position_fixture.h"

namespace search_test {

// Loads 64 squares in diagram order (rank 8 first, '.' empty, letters of
// the position file) and the four WYJ bytes, sets R and rebuilds the lists
// and the phases as the command loop does before a move choice.
inline void set_position(const std::string& diagram, int w0 = 0, int w1 = 0, int w2 = 0, int w3 = 0,
                         int r = 20) {
  static bool geometry = false;
  if (!geometry) {
    build_geometry();
    geometry = true;
  }
  for (int& v : WART) v = 0;
  const char* error = nullptr;
  ASSERT_TRUE(position_fixture::load_diagram(diagram, w0, w1, w2, w3, &error)) << error;
  korvelan::R = r;
  korvelan::skroctablice();
  korvelan::wstawstan();
  korvelan::skroctablice();
}

inline void set_initial(int r = 0) {
  set_position(position_fixture::START, 3, 3, 0, 0, r);
}

using Snapshot = position_fixture::SearchSnapshot;

// A time of day that moves on by `step` hundredths at every reading, so
// that each CZAS call returns exactly `step`.
inline long clock_step = 0;
inline long clock_now = 0;
inline long stepping_clock() {
  clock_now += clock_step;
  return clock_now;
}
inline void use_stepping_clock(long step) {
  clock_step = step;
  time_of_day = stepping_clock;
  CZAS();
}

}  // namespace search_test
