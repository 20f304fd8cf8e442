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
  clear_board();
  for (int& v : WART) v = 0;
  const std::string text = diagram + "\n" + std::to_string(w0) + " " + std::to_string(w1) + " " +
                           std::to_string(w2) + " " + std::to_string(w3) + "\n";
  const char* error = nullptr;
  ASSERT_TRUE(load_from_buffer(text.data(), text.size(), &error)) << error;
  korvelan::R = r;
  korvelan::skroctablice();
  korvelan::wstawstan();
  korvelan::skroctablice();
}

inline void set_initial(int r = 0) {
  set_position(
      "wsghkgsw"
      "pppppppp"
      "........"
      "........"
      "........"
      "........"
      "PPPPPPPP"
      "WSGHKGSW",
      3, 3, 0, 0, r);
}

// Everything a search must leave as it found it.
struct Snapshot {
  s8 pl[100], bp[16][2], cp[16][2], wyj[4], ilb, ilc, krolb, krolc;
  int wart[22];
  static Snapshot take() {
    Snapshot s;
    std::memcpy(s.pl, PL, sizeof s.pl);
    std::memcpy(s.bp, BP, sizeof s.bp);
    std::memcpy(s.cp, CP, sizeof s.cp);
    std::memcpy(s.wyj, WYJ, sizeof s.wyj);
    std::memcpy(s.wart, WART, sizeof s.wart);
    s.ilb = ILB;
    s.ilc = ILC;
    s.krolb = KROLB;
    s.krolc = KROLC;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(pl, o.pl, sizeof pl) == 0 && std::memcmp(bp, o.bp, sizeof bp) == 0 &&
           std::memcmp(cp, o.cp, sizeof cp) == 0 && std::memcmp(wyj, o.wyj, sizeof wyj) == 0 &&
           std::memcmp(wart, o.wart, sizeof wart) == 0 && ilb == o.ilb && ilc == o.ilc &&
           krolb == o.krolb && krolc == o.krolc;
  }
};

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
