// Shared set-up of engine B's search, hash and root tests: a position from
// diagram text with lists, values and phases as the command loop makes
// them before a move choice; fresh hash tables, key table, history and
// killers; a snapshot of the position for byte-for-byte comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "braskovel/braskovel.h"
#include "braskovel/oblicz33.h"
#include "braskovel/ocenapoz4.h"
#include "core/board.h"
#include "core/geometry.h"
#include "core/position_file.h"
#include "core/random.h"
#include "tests/position_fixture.h"

namespace searchb {

using namespace braskovel;

// A position where White has 218 legal moves, more than a list holds.
inline const char* const MANY_MOVES =
    "...H...."
    ".H....H."
    "....H..."
    "..H....W"
    "H....H.."
    "...H...."
    ".H....Wp"
    ".K.GGSSk";

// Everything a search starts from: zero hash tables, the key table of a
// fixed seed, an empty key history, empty killer rows, node count 0.
inline void fresh_state() {
  static bool once = false;
  if (!once) {
    build_geometry();
    rng_seed(12345);
    fill_key_table();
    once = true;
  }
  ASSERT_TRUE(allocate_hash_tables());
  std::memset(TRASA, 0, sizeof TRASA);
  std::memset(KILB, 0, sizeof KILB);
  std::memset(KILC, 0, sizeof KILC);
  L = 0;
}

// Loads 64 squares in diagram order (rank 8 first, '.' empty, letters of
// the position file) and the four WYJ bytes, sets R, and runs the phase
// routine and the rebuild as the command loop does before a move choice.
inline void set_position(const std::string& diagram, int w0 = 0, int w1 = 0, int w2 = 0, int w3 = 0,
                         int r = 20) {
  fresh_state();
  std::memset(WART, 0, sizeof WART);
  const char* error = nullptr;
  ASSERT_TRUE(position_fixture::load_diagram(diagram, w0, w1, w2, w3, &error)) << error;
  R = r;
  skroctablice();
  wstawstan();
  skroctablice();
}

using position_fixture::START;
using Snapshot = position_fixture::SearchSnapshot;

// A path buffer filled with a value no search writes, so that untouched
// pairs show.
struct Path {
  s8 p[DROGA][2];
  Path() { std::memset(p, 0x55, sizeof p); }
  bool is(int i, int a, int b) const { return p[i][0] == a && p[i][1] == b; }
};

// The entry of a key in a table, and a hand-made entry.
inline std::int32_t* entry_of(std::int32_t* table, std::int32_t key) {
  return table + 3 * (static_cast<std::uint32_t>(key) & (HASH_ENTRIES - 1));
}
inline void put_entry(std::int32_t* table, std::int32_t key, int value, int depth, std::uint32_t bound,
                      int from = 0, int to = 0) {
  std::int32_t* e = entry_of(table, key);
  e[0] = key;
  e[1] = value;
  e[2] = static_cast<std::int32_t>(static_cast<std::uint32_t>(depth) | bound |
                                   (static_cast<std::uint32_t>(from & 0xFF) << 16) |
                                   (static_cast<std::uint32_t>(to & 0xFF) << 24));
}
inline int entry_depth(const std::int32_t* e) { return e[2] & 0xFF; }
inline std::uint32_t entry_bound(const std::int32_t* e) { return static_cast<std::uint32_t>(e[2]) & 0xE00; }
inline int entry_from(const std::int32_t* e) { return (static_cast<std::uint32_t>(e[2]) >> 16) & 0xFF; }
inline int entry_to(const std::int32_t* e) { return (static_cast<std::uint32_t>(e[2]) >> 24) & 0xFF; }

inline FLAGA flags(std::uint32_t pusty = 0, bool iteracyjne = false) {
  FLAGA f{};
  f.pusty = pusty;
  f.iteracyjne = iteracyjne;
  return f;
}

}  // namespace searchb
