// Engine A's half of the perft tool: the full generator after the
// opponent's attack map, the full make/unmake pair, and at every node the
// legality filter of the root move choice (make, build the opponent's map,
// look at the own king's square, unmake), so that the count proves exactly
// the routines the engine plays with.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "core/board.h"
#include "core/geometry.h"
#include "core/position_file.h"
#include "korvelan/gen7.h"
#include "korvelan/korvelan.h"
#include "korvelan/oblicz20.h"
#include "tools/perft.h"

namespace {

using namespace korvelan;

// The side to move's routines and globals.
struct WhiteToMove {
  static void enemy_map(s8* si) { SIATKAC(PL, si, CP); }
  static s8 generate(RUCH* ru, RUCH* bi, s8* ilb, const s8* si) { return RUCHYB(PL, BP, ru, bi, WYJ, ilb, si); }
  static int make(s8* z, RUCH m) { return ZROBRUCHB(z, m.nr, m.napole); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHB(z, m.nr, m.napole); }
  static s8 king_square() { return BP[KROLB][1]; }
  static s8 from_square(RUCH m) { return BP[m.nr][1]; }
  static constexpr int KING_HOME = 15;
};

struct BlackToMove {
  static void enemy_map(s8* si) { SIATKAB(PL, si, BP); }
  static s8 generate(RUCH* ru, RUCH* bi, s8* ilb, const s8* si) { return RUCHYC(PL, CP, ru, bi, WYJ, ilb, si); }
  static int make(s8* z, RUCH m) { return ZROBRUCHC(z, m.nr, m.napole); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHC(z, m.nr, m.napole); }
  static s8 king_square() { return CP[KROLC][1]; }
  static s8 from_square(RUCH m) { return CP[m.nr][1]; }
  static constexpr int KING_HOME = 85;
};

// Moves of the side to move, captures first then quiet moves, each in
// generation order, as the root joins them.  Returns the count, or -1 when
// the side to move can take the enemy king.
template <class T>
int root_order(RUCH (&moves)[QUIET_CAPACITY + CAPTURE_CAPACITY]) {
  s8 si[100];
  T::enemy_map(si);
  RUCH quiet[QUIET_CAPACITY];
  s8 captures = 0;
  const s8 nq = T::generate(quiet, moves, &captures, si);
  if (nq < 0) return -1;
  for (int i = 0; i < nq; ++i) moves[captures + i] = quiet[i];
  return captures + nq;
}

// True when the move just made leaves the mover's king unattacked, by the
// opponent's attack map (the root's test).
template <class T>
bool king_safe_by_map() {
  s8 si[100];
  T::enemy_map(si);
  return si[T::king_square()] == 0;
}

template <class T, class Next>
std::uint64_t count(int depth) {
  RUCH moves[QUIET_CAPACITY + CAPTURE_CAPACITY];
  const int n = root_order<T>(moves);
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    s8 z[FULL_RECORD];
    T::make(z, moves[i]);
    if (king_safe_by_map<T>()) total += depth == 1 ? 1 : count<Next, T>(depth - 1);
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

template <class T, class Next>
int run(int depth) {
  RUCH moves[QUIET_CAPACITY + CAPTURE_CAPACITY];
  const int n = root_order<T>(moves);
  if (n < 0) {
    std::fputs("perft: the side to move can capture the enemy king: not a legal position\n", stderr);
    return 2;
  }
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    char text[5];
    move_text<T>(moves[i], text);
    s8 z[FULL_RECORD];
    T::make(z, moves[i]);
    if (king_safe_by_map<T>()) {
      const std::uint64_t c = depth == 1 ? 1 : count<Next, T>(depth - 1);
      std::printf("%s %" PRIu64 "\n", text, c);
      total += c;
    }
    T::unmake(z, moves[i]);
  }
  std::printf("total %" PRIu64 "\n", total);
  return 0;
}

}  // namespace

int perft_korvelan(const char* name, const char* data, std::size_t size, int depth, bool black_to_move) {
  build_geometry();
  clear_board();
  const char* error = nullptr;
  if (!load_from_buffer(data, size, &error)) {
    std::fprintf(stderr, "perft: %s: %s\n", name, error ? error : "not a position file");
    return 2;
  }
  skroctablice();
  return black_to_move ? run<BlackToMove, WhiteToMove>(depth) : run<WhiteToMove, BlackToMove>(depth);
}
