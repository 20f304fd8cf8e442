// Engine B's half of the perft tool: the full generator with castling by
// attack tests, the make/unmake pair, and at every node the root's
// own-king test (make, attack test on the own king's square, unmake).
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "braskovel/braskovel.h"
#include "braskovel/gen15.h"
#include "braskovel/oblicz33.h"
#include "core/board.h"
#include "core/geometry.h"
#include "core/position_file.h"
#include "tools/perft.h"

namespace {

using namespace braskovel;

// Room for both lists of one node joined, so that perft never drops a move.
constexpr int JOINED = 2 * ROZMIARLISTY;

// The side to move's routines and globals.
struct WhiteToMove {
  static int generate(RUCH* ru, RUCH* bi, int* ilb) { return SUPERRUCHYB(PL, BP, ru, bi, WYJ, ilb); }
  static int make(s8* z, RUCH m) { return ZROBRUCHB(z, m); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHB(z, m); }
  static bool king_safe() { return ODBICIAC(PL, BP[KROLB][1]) == 0; }
  static s8 from_square(RUCH m) { return BP[m.nr][1]; }
  static constexpr int KING_HOME = 15;
};

struct BlackToMove {
  static int generate(RUCH* ru, RUCH* bi, int* ilb) { return SUPERRUCHYC(PL, CP, ru, bi, WYJ, ilb); }
  static int make(s8* z, RUCH m) { return ZROBRUCHC(z, m); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHC(z, m); }
  static bool king_safe() { return ODBICIAB(PL, CP[KROLC][1]) == 0; }
  static s8 from_square(RUCH m) { return CP[m.nr][1]; }
  static constexpr int KING_HOME = 85;
};

// Moves of the side to move, captures first then quiet moves, each in
// generation order, as the root joins them.  Returns the count, or -1 when
// the side to move can take the enemy king.
template <class T>
int root_order(RUCH (&moves)[JOINED]) {
  RUCH quiet[ROZMIARLISTY];
  int captures = 0;
  const int nq = T::generate(quiet, moves, &captures);
  if (nq < 0) return -1;
  for (int i = 0; i < nq; ++i) moves[captures + i] = quiet[i];
  return captures + nq;
}

template <class T, class Next>
std::uint64_t count(int depth) {
  RUCH moves[JOINED];
  const int n = root_order<T>(moves);
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    s8 z[ZAP_SIZE];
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

template <class T, class Next>
int run(int depth) {
  RUCH moves[JOINED];
  const int n = root_order<T>(moves);
  if (n < 0) {
    std::fputs("perft: the side to move can capture the enemy king: not a legal position\n", stderr);
    return 2;
  }
  std::uint64_t total = 0;
  for (int i = 0; i < n; ++i) {
    char text[5];
    move_text<T>(moves[i], text);
    s8 z[ZAP_SIZE];
    T::make(z, moves[i]);
    if (T::king_safe()) {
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

int perft_braskovel(const char* name, const char* data, std::size_t size, int depth, bool black_to_move) {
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
