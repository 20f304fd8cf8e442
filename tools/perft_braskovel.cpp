// Engine B's half of the perft tool: the full generator with castling by
// attack tests, the make/unmake pair, and at every node the root's
// own-king test (make, attack test on the own king's square, unmake).
#include "braskovel/braskovel.h"
#include "braskovel/gen15.h"
#include "braskovel/oblicz33.h"
#include "core/board.h"
#include "tools/perft.h"
#include "tools/perft_driver.h"

namespace {

using namespace braskovel;

// Room for both lists of one node joined, so that perft never drops a move.
constexpr int JOINED = 2 * ROZMIARLISTY;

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

// The side to move's routines and globals.
struct WhiteToMove {
  static constexpr int MOVES = JOINED, RECORD = ZAP_SIZE;
  static int generate(RUCH* ru, RUCH* bi, int* ilb) { return SUPERRUCHYB(PL, BP, ru, bi, WYJ, ilb); }
  static int order(RUCH (&moves)[JOINED]) { return root_order<WhiteToMove>(moves); }
  static int make(s8* z, RUCH m) { return ZROBRUCHB(z, m); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHB(z, m); }
  static bool king_safe() { return ODBICIAC(PL, BP[KROLB][1]) == 0; }
  static bool root_king_safe() { return king_safe(); }
  static s8 from_square(RUCH m) { return BP[m.nr][1]; }
  static constexpr int KING_HOME = 15;
};

struct BlackToMove {
  static constexpr int MOVES = JOINED, RECORD = ZAP_SIZE;
  static int generate(RUCH* ru, RUCH* bi, int* ilb) { return SUPERRUCHYC(PL, CP, ru, bi, WYJ, ilb); }
  static int order(RUCH (&moves)[JOINED]) { return root_order<BlackToMove>(moves); }
  static int make(s8* z, RUCH m) { return ZROBRUCHC(z, m); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHC(z, m); }
  static bool king_safe() { return ODBICIAB(PL, CP[KROLC][1]) == 0; }
  static bool root_king_safe() { return king_safe(); }
  static s8 from_square(RUCH m) { return CP[m.nr][1]; }
  static constexpr int KING_HOME = 85;
};

}  // namespace

int perft_braskovel(const char* name, const char* data, std::size_t size, int depth, bool black_to_move) {
  if (!perft::load(name, data, size)) return 2;
  skroctablice();
  return black_to_move ? perft::run<BlackToMove, WhiteToMove>(depth) : perft::run<WhiteToMove, BlackToMove>(depth);
}
