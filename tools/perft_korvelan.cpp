// Engine A's half of the perft tool: the full generator after the
// opponent's attack map and the full make/unmake pair.  Legality at the
// root is the root move choice's filter (make, build the opponent's map,
// look at the own king's square, unmake); below the root it is the attack
// test on the own king's square, which gives the same answer at a fraction
// of the cost.  With by_map every node uses the map filter, so that the
// counts check the attack maps themselves.
#include "core/board.h"
#include "korvelan/gen7.h"
#include "korvelan/korvelan.h"
#include "korvelan/oblicz20.h"
#include "tools/perft.h"
#include "tools/perft_driver.h"

namespace {

using namespace korvelan;

// Room for both lists of one node joined.
constexpr int JOINED = QUIET_CAPACITY + CAPTURE_CAPACITY;

// Moves of the side to move, captures first then quiet moves, each in
// generation order, as the root joins them.  Returns the count, or -1 when
// the side to move can take the enemy king.
template <class T>
int root_order(RUCH (&moves)[JOINED]) {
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

// The side to move's routines and globals; ByMap picks the legality test
// below the root.
template <bool ByMap>
struct WhiteToMove {
  static constexpr int MOVES = JOINED, RECORD = FULL_RECORD;
  static void enemy_map(s8* si) { SIATKAC(PL, si, CP); }
  static s8 generate(RUCH* ru, RUCH* bi, s8* ilb, const s8* si) { return RUCHYB(PL, BP, ru, bi, WYJ, ilb, si); }
  static int order(RUCH (&moves)[JOINED]) { return root_order<WhiteToMove>(moves); }
  static int make(s8* z, RUCH m) { return ZROBRUCHB(z, m.nr, m.napole); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHB(z, m.nr, m.napole); }
  static s8 king_square() { return BP[KROLB][1]; }
  static bool root_king_safe() { return king_safe_by_map<WhiteToMove>(); }
  static bool king_safe() { return ByMap ? root_king_safe() : ODBICIAC(king_square()) == 0; }
  static s8 from_square(RUCH m) { return BP[m.nr][1]; }
  static constexpr int KING_HOME = 15;
};

template <bool ByMap>
struct BlackToMove {
  static constexpr int MOVES = JOINED, RECORD = FULL_RECORD;
  static void enemy_map(s8* si) { SIATKAB(PL, si, BP); }
  static s8 generate(RUCH* ru, RUCH* bi, s8* ilb, const s8* si) { return RUCHYC(PL, CP, ru, bi, WYJ, ilb, si); }
  static int order(RUCH (&moves)[JOINED]) { return root_order<BlackToMove>(moves); }
  static int make(s8* z, RUCH m) { return ZROBRUCHC(z, m.nr, m.napole); }
  static void unmake(const s8* z, RUCH m) { SKASUJRUCHC(z, m.nr, m.napole); }
  static s8 king_square() { return CP[KROLC][1]; }
  static bool root_king_safe() { return king_safe_by_map<BlackToMove>(); }
  static bool king_safe() { return ByMap ? root_king_safe() : ODBICIAB(king_square()) == 0; }
  static s8 from_square(RUCH m) { return CP[m.nr][1]; }
  static constexpr int KING_HOME = 85;
};

template <bool ByMap>
int run(int depth, bool black_to_move) {
  using W = WhiteToMove<ByMap>;
  using B = BlackToMove<ByMap>;
  return black_to_move ? perft::run<B, W>(depth) : perft::run<W, B>(depth);
}

}  // namespace

int perft_korvelan(const char* name, const char* data, std::size_t size, int depth, bool black_to_move,
                   bool by_map) {
  if (!perft::load(name, data, size)) return 2;
  skroctablice();
  return by_map ? run<true>(depth, black_to_move) : run<false>(depth, black_to_move);
}
