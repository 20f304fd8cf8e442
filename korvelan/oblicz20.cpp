#include "korvelan/oblicz20.h"

#include <cstring>

#include "core/node_lists.h"

namespace korvelan {

// ------------------------------------------------------- making moves

namespace {

// What the make and unmake routines of one colour need.  Everything not
// listed here is the plain mirror of the other colour.
struct WhiteMover {
  static constexpr s8 K = W_KING, P = W_PAWN, R = W_ROOK, Q = W_QUEEN;
  static constexpr s8 ENEMY_BIT = BLACK_BIT;
  static constexpr s8 ENEMY_PAWN = B_PAWN;
  static constexpr int BEHIND = -10;  // from the en-passant target to the victim
  static constexpr int FROM_RANK = 2, TO_RANK = 4;  // double step
  static constexpr int OWN_EP = 2, ENEMY_EP = 3;    // WYJ bytes set / captured onto
  static constexpr int RIGHTS = 0;
  static constexpr int KING_FROM = 15, KS_KING = 17, KS_ROOK_FROM = 18, KS_ROOK = 16;
  static constexpr int QS_KING = 13, QS_ROOK_FROM = 11, QS_ROOK = 14;
  static constexpr int EN_PASSANT = 100, PROMOTION = 800;
  static s8 (*own())[2] { return BP; }
  static s8 (*enemy())[2] { return CP; }
  static s8 own_king() { return KROLB; }
  static s8 enemy_count() { return ILC; }
  static bool promotes(int x2) { return x2 >= 81; }
};

struct BlackMover {
  static constexpr s8 K = B_KING, P = B_PAWN, R = B_ROOK, Q = B_QUEEN;
  static constexpr s8 ENEMY_BIT = WHITE_BIT;
  static constexpr s8 ENEMY_PAWN = W_PAWN;
  static constexpr int BEHIND = 10;
  static constexpr int FROM_RANK = 7, TO_RANK = 5;
  static constexpr int OWN_EP = 3, ENEMY_EP = 2;
  static constexpr int RIGHTS = 1;
  static constexpr int KING_FROM = 85, KS_KING = 87, KS_ROOK_FROM = 88, KS_ROOK = 86;
  static constexpr int QS_KING = 83, QS_ROOK_FROM = 81, QS_ROOK = 84;
  static constexpr int EN_PASSANT = -100, PROMOTION = -800;
  static s8 (*own())[2] { return CP; }
  static s8 (*enemy())[2] { return BP; }
  static s8 own_king() { return KROLC; }
  static s8 enemy_count() { return ILB; }
  static bool promotes(int x2) { return x2 <= 18; }
};

constexpr s8 NO_CAPTURE = -1;  // record byte 3 when nothing was taken

// Index of the enemy entry standing on square, or NO_CAPTURE when the list
// has none (the lists are then left alone rather than an entry being
// written that was never found).
template <class T>
inline s8 find_enemy(int square) {
  s8(*list)[2] = T::enemy();
  const int count = T::enemy_count();
  for (int i = 0; i < count; ++i)
    if (list[i][1] == square) return static_cast<s8>(i);
  return NO_CAPTURE;
}

// Castling: king and rook to their new squares, the side's rights and both
// en-passant bytes cleared.  The WYJ bytes are already saved.
template <class T>
inline void make_castling(s8 nr, s8 x2) {
  s8(*own)[2] = T::own();
  const bool king_side = x2 == KING_SIDE;
  const int king_to = king_side ? T::KS_KING : T::QS_KING;
  const int rook_from = king_side ? T::KS_ROOK_FROM : T::QS_ROOK_FROM;
  const int rook_to = king_side ? T::KS_ROOK : T::QS_ROOK;
  own[T::own_king()][1] = static_cast<s8>(king_to);
  own[nr][1] = static_cast<s8>(rook_to);
  PL[king_to] = T::K;
  PL[T::KING_FROM] = EMPTY;
  PL[rook_to] = T::R;
  PL[rook_from] = EMPTY;
  WYJ[T::RIGHTS] = 0;
  WYJ[2] = 0;
  WYJ[3] = 0;
}

template <class T>
inline void unmake_castling(s8 nr, s8 x2) {
  s8(*own)[2] = T::own();
  const bool king_side = x2 == KING_SIDE;
  const int king_to = king_side ? T::KS_KING : T::QS_KING;
  const int rook_from = king_side ? T::KS_ROOK_FROM : T::QS_ROOK_FROM;
  const int rook_to = king_side ? T::KS_ROOK : T::QS_ROOK;
  own[T::own_king()][1] = static_cast<s8>(T::KING_FROM);
  own[nr][1] = static_cast<s8>(rook_from);
  PL[T::KING_FROM] = T::K;
  PL[rook_to] = EMPTY;
  PL[king_to] = EMPTY;
  PL[rook_from] = T::R;
}

// Any move but castling.  ep_target is the saved en-passant square open to
// the mover (WYJ[3] for White, WYJ[2] for Black, as it was before the move).
template <class T>
inline int make_plain(s8* z, s8 nr, s8 x2, s8 ep_target) {
  s8(*own)[2] = T::own();
  const s8 code = own[nr][0];
  const s8 from = own[nr][1];
  z[0] = code;
  z[1] = from;
  z[2] = PL[x2];
  z[3] = NO_CAPTURE;
  WYJ[2] = 0;
  WYJ[3] = 0;
  PL[from] = EMPTY;
  PL[x2] = code;
  own[nr][1] = x2;
  if (code != T::P) {
    if (z[2] & T::ENEMY_BIT) {
      const s8 victim = find_enemy<T>(x2);
      if (victim != NO_CAPTURE) {
        z[3] = victim;
        T::enemy()[victim][0] = 0;
        T::enemy()[victim][1] = 0;
      }
      return -WART[z[2]];
    }
    return 0;
  }
  if (rank_of(from) == T::FROM_RANK && rank_of(x2) == T::TO_RANK) WYJ[T::OWN_EP] = static_cast<s8>(x2 + T::BEHIND);
  if (x2 == ep_target) {
    const int victim_square = x2 + T::BEHIND;
    const s8 victim = find_enemy<T>(victim_square);
    // Without the victim in the list this is no capture at all; the
    // square behind is left as it is, and the move is undone as a quiet one.
    if (victim == NO_CAPTURE) return 0;
    z[3] = victim;
    PL[victim_square] = EMPTY;
    T::enemy()[victim][0] = 0;
    T::enemy()[victim][1] = 0;
    return T::EN_PASSANT;
  }
  int gain = 0;
  if (z[2] & T::ENEMY_BIT) {
    const s8 victim = find_enemy<T>(x2);
    if (victim != NO_CAPTURE) {
      z[3] = victim;
      T::enemy()[victim][0] = 0;
      T::enemy()[victim][1] = 0;
    }
    gain = -WART[z[2]];
  }
  if (T::promotes(x2)) {
    own[nr][0] = T::Q;
    PL[x2] = T::Q;
    gain += T::PROMOTION;
  }
  return gain;
}

template <class T>
inline void unmake_plain(const s8* z, s8 nr, s8 x2, s8 ep_target) {
  s8(*own)[2] = T::own();
  PL[z[1]] = z[0];
  // The entry back as one two-byte store: the next make reads it whole.
  std::memcpy(own[nr], z, 2);
  PL[x2] = z[2];
  if (z[3] == NO_CAPTURE) return;
  s8* entry = T::enemy()[z[3]];
  if (x2 == ep_target && z[0] == T::P) {
    const int victim_square = x2 + T::BEHIND;
    entry[0] = T::ENEMY_PAWN;
    entry[1] = static_cast<s8>(victim_square);
    PL[victim_square] = T::ENEMY_PAWN;
  } else {
    entry[0] = z[2];
    entry[1] = x2;
  }
}

// Full pair: record bytes 4 .. 7 hold WYJ[0 .. 3].
template <class T>
inline int make_full(s8* z, s8 nr, s8 x2) {
  z[4] = WYJ[0];
  z[5] = WYJ[1];
  z[6] = WYJ[2];
  z[7] = WYJ[3];
  if (x2 == KING_SIDE || x2 == QUEEN_SIDE) {
    make_castling<T>(nr, x2);
    return 0;
  }
  return make_plain<T>(z, nr, x2, z[4 + T::ENEMY_EP]);
}

template <class T>
inline void unmake_full(const s8* z, s8 nr, s8 x2) {
  WYJ[0] = z[4];
  WYJ[1] = z[5];
  WYJ[2] = z[6];
  WYJ[3] = z[7];
  if (x2 == KING_SIDE || x2 == QUEEN_SIDE) {
    unmake_castling<T>(nr, x2);
    return;
  }
  unmake_plain<T>(z, nr, x2, z[4 + T::ENEMY_EP]);
}

// Light pair: record bytes 4 and 5 hold WYJ[2] and WYJ[3].
template <class T>
inline int make_light(s8* z, s8 nr, s8 x2) {
  z[4] = WYJ[2];
  z[5] = WYJ[3];
  return make_plain<T>(z, nr, x2, z[4 + T::ENEMY_EP - 2]);
}

template <class T>
inline void unmake_light(const s8* z, s8 nr, s8 x2) {
  unmake_plain<T>(z, nr, x2, z[4 + T::ENEMY_EP - 2]);
  WYJ[2] = z[4];
  WYJ[3] = z[5];
}

}  // namespace

int ZROBRUCHB(s8* z, s8 nr, s8 x2) { return make_full<WhiteMover>(z, nr, x2); }
void SKASUJRUCHB(const s8* z, s8 nr, s8 x2) { unmake_full<WhiteMover>(z, nr, x2); }
int ZROBRUCHC(s8* z, s8 nr, s8 x2) { return make_full<BlackMover>(z, nr, x2); }
void SKASUJRUCHC(const s8* z, s8 nr, s8 x2) { unmake_full<BlackMover>(z, nr, x2); }

int MAKEMOVEB(s8* z, s8 nr, s8 x2) { return make_light<WhiteMover>(z, nr, x2); }
void UNMAKEMOVEB(const s8* z, s8 nr, s8 x2) { unmake_light<WhiteMover>(z, nr, x2); }
int MAKEMOVEC(s8* z, s8 nr, s8 x2) { return make_light<BlackMover>(z, nr, x2); }
void UNMAKEMOVEC(const s8* z, s8 nr, s8 x2) { unmake_light<BlackMover>(z, nr, x2); }

}  // namespace korvelan

#include <utility>

#include "core/clock.h"
#include "korvelan/gen7.h"
#include "korvelan/inic11.h"
#include "korvelan/ocenapoz4.h"

namespace korvelan {

// ---------------------------------------------------------------------------
// Alpha-beta search.
// ---------------------------------------------------------------------------

// Scores and window bounds.
constexpr int OPEN_BOUND = 32000;          // best-so-far start, open window side
constexpr int KING_TAKEN = 10000;          // + plies left: the enemy king can be taken
constexpr int LAST_PLY_KING_TAKEN = 10001; // the same found at the last ply
constexpr int NULL_MOVE_LIMIT = 11000;     // no null move with beta at or above it
constexpr int NULL_MOVE_MARGIN = 10;       // static score may lie this far short of beta
constexpr int NULL_MOVE_MIN_LIST = 3;      // opponent needs more list entries than this
constexpr int FUTILITY_MARGIN = 80;        // two plies above the horizon
constexpr int LOSING_CAPTURE_MARGIN = 50;  // mover worth this much more than its victim
// Ordering heuristics.
constexpr int PAWN_CAPTURE_BONUS = 100;
constexpr int PAWN_GUARDED_CAPTURE = 100;  // target covered by an enemy pawn
constexpr int PAWN_GUARDED_QUIET = 300;    // from / to a square an enemy pawn covers
// Depths.
constexpr int FULL_GENERATION_PLY = 4;     // attack map, full generator, mate test
constexpr int SHALLOW_SORT_PLY = 7;        // ordering by shallow search from here
// List sizes.
constexpr int NODE_MOVES = 120;
constexpr int NODE_QUIET = 100;
constexpr int LAST_PLY_MOVES = 128;

RUCH KILB[KILLER_ROWS][KILLER_SLOTS];
RUCH KILC[KILLER_ROWS][KILLER_SLOTS];
unsigned long long LICZWEZLY = 0;

// Killer slots in use at a depth: 8, 10, ..., 16 up to 6 plies, 3 beyond.
static int killer_slots(int ply) { return ply <= 6 ? 2 * ply + 4 : 3; }

// Depth of the shallow ordering search at an interior node, 0 for none.
static s8 shallow_sort_depth(int ply) {
  if (ply >= 12) return 6;
  if (ply == 11) return 5;
  if (ply == 10) return 4;
  if (ply >= 8) return 3;
  if (ply == 7) return 2;
  return 0;
}

// Stable sort of n moves by score, highest first (lowest first when
// descending is false).  Equal scores keep their order, the result of
// bubble passes that swap a pair only on a strictly better later score.
static void sort_moves(RUCH* ru, int* score, int n, bool descending) {
  for (int i = 1; i < n; ++i) {
    const int s = score[i];
    const RUCH m = ru[i];
    int j = i;
    while (j > 0 && (descending ? s > score[j - 1] : s < score[j - 1])) {
      score[j] = score[j - 1];
      ru[j] = ru[j - 1];
      --j;
    }
    score[j] = s;
    ru[j] = m;
  }
}

// Killer step at list position b: brings the next killer still in the list
// to position b (cursor k over the slots), and once the slots are used up
// at 4 to 6 plies sorts the rest heuristically, once per node.
static void killer_step_b(RUCH* lista, int b, int n, int& k, int ilk, s8 ply, const s8* si) {
  while (k < ilk) {
    const RUCH killer = KILB[ply][k];
    ++k;
    const int j = find_move(lista, b, n, killer);
    if (j < n) {
      if (j != b) std::swap(lista[b], lista[j]);
      break;
    }
  }
  if (k == ilk && ply >= 4 && ply <= 6) {
    POSORTUJB(lista + b, 0, n - b, si);
    k = ilk + 1;
  }
}

static void killer_step_c(RUCH* lista, int b, int n, int& k, int ilk, s8 ply, const s8* si) {
  while (k < ilk) {
    const RUCH killer = KILC[ply][k];
    ++k;
    const int j = find_move(lista, b, n, killer);
    if (j < n) {
      if (j != b) std::swap(lista[b], lista[j]);
      break;
    }
  }
  if (k == ilk && ply >= 4 && ply <= 6) {
    POSORTUJC(lista + b, 0, n - b, si);
    k = ilk + 1;
  }
}

int losing_captures_back_b(RUCH* lista, int nbic) {
  int g = nbic;
  for (int b = 0; b < g; ++b) {
    const s8 t = lista[b].napole;
    const int mover = WART[BP[lista[b].nr][0]];
    const int victim = -WART[PL[t]];
    if (mover > victim + LOSING_CAPTURE_MARGIN && ODBICIAC(t)) {
      std::swap(lista[b], lista[g - 1]);
      --g;
    }
  }
  return g;
}

// Piece values of Black are negative: the comparison is of their sizes.
int losing_captures_back_c(RUCH* lista, int nbic) {
  int g = nbic;
  for (int b = 0; b < g; ++b) {
    const s8 t = lista[b].napole;
    const int mover = -WART[CP[lista[b].nr][0]];
    const int victim = WART[PL[t]];
    if (mover > victim + LOSING_CAPTURE_MARGIN && ODBICIAB(t)) {
      std::swap(lista[b], lista[g - 1]);
      --g;
    }
  }
  return g;
}

int OBLICZB(s8 ply, int d, int alfa, int beta, s8 pusty, wezel* dowpisania, s8 flaga) {
  static int margin;
  static bool margin_set = false;
  if (guard_poll()) return 0;  // the move choice is out of time: its caller unwinds
  ++LICZWEZLY;

  // Null move: let Black move twice; if White still reaches beta, cut.
  if (pusty == 0 && beta < NULL_MOVE_LIMIT && ILC > NULL_MOVE_MIN_LIST && !ODBICIAB(CP[KROLC][1])) {
    int e = d + OCPOZ(PL, BP, CP);
    if (e >= beta - NULL_MOVE_MARGIN) {
      if (ply == 2) {
        if (e >= beta) e = TYLKOBICIAC(PL, CP, WYJ, beta - 1, e);
      } else if (ply == 3) {
        if (e >= beta) e = OBLICZCPLY1(e, beta - 1, beta);
      } else if (ply == 4) {
        e = OBLICZC(2, d, beta - 1, beta, 1, nullptr, 0);
      } else {
        e = OBLICZC(static_cast<s8>(ply - 3), d, beta - 1, beta, 1, nullptr, 0);
      }
      if (e >= beta) return beta + 1;
    }
  }
  if (!margin_set) {
    margin = OCPOZ(PL, BP, CP);
    margin_set = true;
  }

  // Captures first, quiet moves behind them; the surplus beyond the list
  // is dropped.
  RUCH lista[NODE_MOVES];
  RUCH ciche[NODE_QUIET];
  s8 si[100];
  s8 nbic = 0;
  s8 nciche;
  if (ply < FULL_GENERATION_PLY) {
    nciche = SUPERRUCHYB(PL, BP, ciche, lista, WYJ, &nbic);
  } else {
    SIATKAC(PL, si, CP);
    nciche = RUCHYB(PL, BP, ciche, lista, WYJ, &nbic, si);
  }
  if (nciche == -1) return KING_TAKEN + ply;
  const int n = append_moves(lista, nbic, NODE_MOVES, ciche, nciche);
  if (n == 0) {
    if (ply >= FULL_GENERATION_PLY && si[BP[KROLB][1]] != 0) return -KING_TAKEN - ply;
    return 0;
  }
  ILOSCPOLB = nciche;  // White's mobility counts quiet moves only

  if (n >= 2) {
    s8 depth = shallow_sort_depth(ply);
    if (depth > 0)
      ITERACJASORTB(depth, lista, n, 1);
    else if (ply >= FULL_GENERATION_PLY && nbic > 0)
      POSORTUJB(lista, nbic, 0, si);
  }

  const int g = ply < SHALLOW_SORT_PLY ? losing_captures_back_b(lista, nbic) : nbic;

  const int ilk = killer_slots(ply);
  const bool recording = flaga == 1 && ply >= PLY - 1;
  int k = 0;
  int w = -OPEN_BOUND;
  s8 zap[FULL_RECORD] = {};
  for (int b = 0; b < n; ++b) {
    const bool killer_place = ply < SHALLOW_SORT_PLY ? b >= g : b > 0;
    if (killer_place) killer_step_b(lista, b, n, k, ilk, ply, si);
    const s8 nr = lista[b].nr, to = lista[b].napole;
    const int h = d + ZROBRUCHB(zap, nr, to);
    int e;
    if (ply == 2) {
      // Futility: a cheap zero-window probe with the last positional score
      // before evaluating the position after the move.
      bool decided = false;
      if (alfa - FUTILITY_MARGIN >= margin + h) {
        e = OBLICZCPLY1(margin + h, alfa - FUTILITY_MARGIN - 1, alfa - FUTILITY_MARGIN);
        decided = e < alfa - FUTILITY_MARGIN;
      }
      if (!decided) {
        margin = OCPOZ(PL, BP, CP);
        e = OBLICZCPLY1(margin + h, alfa, beta);
      }
    } else if (ply == PLY && flaga == 1) {
      wezel* child = new wezel;
      child->inic();
      dowpisania->nast[b] = child;
      e = OBLICZC(static_cast<s8>(ply - 1), h, alfa, beta, pusty, child, 1);
    } else {
      e = OBLICZC(static_cast<s8>(ply - 1), h, alfa, beta, pusty, dowpisania, 0);
    }
    SKASUJRUCHB(zap, nr, to);
    if (guard_tripped()) {
      // Out of time: unwind now, keeping the children made so far reachable
      // for their release.
      if (recording) dowpisania->ile1 = dowpisania->ile2 = static_cast<s8>(b + 1);
      return 0;
    }
    if (e > w) w = e;
    if (recording) {
      dowpisania->ruch[b] = RUCH{nr, to};
      dowpisania->wart[b] = e;
    }
    if (e >= beta) {
      if (ply >= SHALLOW_SORT_PLY || b >= g) WSTAWKILLERSB(nr, to, ilk, ply);
      if (recording) dowpisania->ile1 = dowpisania->ile2 = static_cast<s8>(b + 1);
      return e;
    }
    if (e > alfa) alfa = e;
  }
  if (recording) dowpisania->ile1 = dowpisania->ile2 = static_cast<s8>(n);
  return w;
}

int OBLICZC(s8 ply, int d, int alfa, int beta, s8 pusty, wezel* dowpisania, s8 flaga) {
  static int margin;
  static bool margin_set = false;
  if (guard_poll()) return 0;  // the move choice is out of time: its caller unwinds
  ++LICZWEZLY;

  // Null move: let White move twice; if Black still reaches alfa, cut.
  if (pusty == 0 && alfa > -NULL_MOVE_LIMIT && ILB > NULL_MOVE_MIN_LIST && !ODBICIAC(BP[KROLB][1])) {
    int e = d + OCPOZ(PL, BP, CP);
    if (e <= alfa + NULL_MOVE_MARGIN) {
      if (ply == 2) {
        if (e <= alfa) e = TYLKOBICIAB(PL, BP, WYJ, alfa + 1, e);
      } else if (ply == 3) {
        if (e <= alfa) e = OBLICZBPLY1(e, alfa, alfa + 1);
      } else if (ply == 4) {
        e = OBLICZB(2, d, alfa, alfa + 1, 1, nullptr, 0);
      } else {
        e = OBLICZB(static_cast<s8>(ply - 3), d, alfa, alfa + 1, 1, nullptr, 0);
      }
      if (e <= alfa) return alfa - 1;
    }
  }
  if (!margin_set) {
    margin = OCPOZ(PL, BP, CP);
    margin_set = true;
  }

  RUCH lista[NODE_MOVES];
  RUCH ciche[NODE_QUIET];
  s8 si[100];
  s8 nbic = 0;
  s8 nciche;
  if (ply < FULL_GENERATION_PLY) {
    nciche = SUPERRUCHYC(PL, CP, ciche, lista, WYJ, &nbic);
  } else {
    SIATKAB(PL, si, BP);
    nciche = RUCHYC(PL, CP, ciche, lista, WYJ, &nbic, si);
  }
  if (nciche == -1) return -KING_TAKEN - ply;
  const int n = append_moves(lista, nbic, NODE_MOVES, ciche, nciche);
  if (n == 0) {
    if (ply >= FULL_GENERATION_PLY && si[CP[KROLC][1]] != 0) return KING_TAKEN + ply;
    return 0;
  }
  ILOSCPOLC = static_cast<s8>(n);  // Black's mobility counts captures too

  if (n >= 2) {
    s8 depth = shallow_sort_depth(ply);
    if (depth > 0)
      ITERACJASORTC(depth, lista, n, 1);
    else if (ply >= FULL_GENERATION_PLY && nbic > 0)
      POSORTUJC(lista, nbic, 0, si);
  }

  const int g = ply < SHALLOW_SORT_PLY ? losing_captures_back_c(lista, nbic) : nbic;

  const int ilk = killer_slots(ply);
  const bool recording = flaga == 1 && ply >= PLY - 1;
  int k = 0;
  int w = OPEN_BOUND;
  s8 zap[FULL_RECORD] = {};
  for (int b = 0; b < n; ++b) {
    const bool killer_place = ply < SHALLOW_SORT_PLY ? b >= g : b > 0;
    if (killer_place) killer_step_c(lista, b, n, k, ilk, ply, si);
    const s8 nr = lista[b].nr, to = lista[b].napole;
    const int h = d + ZROBRUCHC(zap, nr, to);
    int e;
    if (ply == 2) {
      bool decided = false;
      if (beta + FUTILITY_MARGIN <= margin + h) {
        e = OBLICZBPLY1(margin + h, beta + FUTILITY_MARGIN, beta + FUTILITY_MARGIN + 1);
        decided = e > beta + FUTILITY_MARGIN;
      }
      if (!decided) {
        margin = OCPOZ(PL, BP, CP);
        e = OBLICZBPLY1(margin + h, alfa, beta);
      }
    } else if (ply == PLY && flaga == 1) {
      wezel* child = new wezel;
      child->inic();
      dowpisania->nast[b] = child;
      e = OBLICZB(static_cast<s8>(ply - 1), h, alfa, beta, pusty, child, 1);
    } else {
      e = OBLICZB(static_cast<s8>(ply - 1), h, alfa, beta, pusty, dowpisania, 0);
    }
    SKASUJRUCHC(zap, nr, to);
    if (guard_tripped()) {
      // Out of time: unwind now, keeping the children made so far reachable
      // for their release.
      if (recording) dowpisania->ile1 = dowpisania->ile2 = static_cast<s8>(b + 1);
      return 0;
    }
    if (e < w) w = e;
    if (recording) {
      dowpisania->ruch[b] = RUCH{nr, to};
      dowpisania->wart[b] = e;
    }
    if (e <= alfa) {
      if (ply >= SHALLOW_SORT_PLY || b >= g) WSTAWKILLERSC(nr, to, ilk, ply);
      if (recording) dowpisania->ile1 = dowpisania->ile2 = static_cast<s8>(b + 1);
      return e;
    }
    if (e < beta) beta = e;
  }
  if (recording) dowpisania->ile1 = dowpisania->ile2 = static_cast<s8>(n);
  return w;
}

int ITERACJASORTB(s8 depth, RUCH* ru, int n, s8 rodzaj) {
  if (n <= 0) return -OPEN_BOUND;
  int score[NODE_MOVES];
  int best = -OPEN_BOUND;
  s8 zap[FULL_RECORD] = {};
  for (int b = 0; b < n; ++b) {
    int e = ZROBRUCHB(zap, ru[b].nr, ru[b].napole);  // the move's gain alone
    e = OBLICZC(depth, e, rodzaj == 1 ? best : -OPEN_BOUND, OPEN_BOUND, 0, nullptr, 0);
    SKASUJRUCHB(zap, ru[b].nr, ru[b].napole);
    if (guard_tripped()) return best;  // out of time: the list stays in its order
    score[b] = e;
    if (e >= best) best = e;
  }
  sort_moves(ru, score, n, true);
  return score[0];
}

int ITERACJASORTC(s8 depth, RUCH* ru, int n, s8 rodzaj) {
  if (n <= 0) return OPEN_BOUND;
  int score[NODE_MOVES];
  int best = OPEN_BOUND;
  s8 zap[FULL_RECORD] = {};
  for (int b = 0; b < n; ++b) {
    int e = ZROBRUCHC(zap, ru[b].nr, ru[b].napole);
    e = OBLICZB(depth, e, -OPEN_BOUND, rodzaj == 1 ? best : OPEN_BOUND, 0, nullptr, 0);
    SKASUJRUCHC(zap, ru[b].nr, ru[b].napole);
    if (guard_tripped()) return best;
    score[b] = e;
    if (e <= best) best = e;
  }
  sort_moves(ru, score, n, false);
  return score[0];
}

// Move-to-front insertion into one killer row: a move already in slot j
// pushes slots 0 .. j-1 down by one; a new move drops the last slot in use.
static void insert_killer(RUCH* row, s8 r0, s8 r1, int ilk) {
  if (ilk < 1 || ilk > KILLER_SLOTS) return;
  int j = find_move(row, 0, ilk, RUCH{r0, r1});
  if (j == ilk) j = ilk - 1;
  std::memmove(row + 1, row, sizeof(RUCH) * static_cast<std::size_t>(j));
  row[0] = RUCH{r0, r1};
}

void WSTAWKILLERSB(s8 r0, s8 r1, int ilk, s8 ply) {
  if (ply >= 0 && ply < KILLER_ROWS) insert_killer(KILB[ply], r0, r1, ilk);
}
void WSTAWKILLERSC(s8 r0, s8 r1, int ilk, s8 ply) {
  if (ply >= 0 && ply < KILLER_ROWS) insert_killer(KILC[ply], r0, r1, ilk);
}

int OBLICZBPLY1(int d, int alfa, int beta) {
  ++LICZWEZLY;
  const bool szach = ODBICIAC(BP[KROLB][1]);
  if (!szach && d >= beta) return d;
  RUCH bi[LAST_PLY_MOVES];
  RUCH ru[LAST_PLY_MOVES];
  int nbi;
  int nru = 0;
  int w = -OPEN_BOUND;
  if (!szach) {
    w = d;
    if (d > alfa) alfa = d;
    s8 r = BICIAB(PL, BP, bi, WYJ);
    if (r == -1) return LAST_PLY_KING_TAKEN;
    if (r == 0) return d;
    nbi = r;
  } else {
    s8 ilb = 0;
    s8 r = SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb);
    if (r == -1) return LAST_PLY_KING_TAKEN;
    if (r == 0 && ilb == 0) return 0;
    nbi = ilb;
    nru = r;
  }
  s8 zap[LIGHT_RECORD] = {};
  for (int i = 0; i < nbi + nru; ++i) {
    const RUCH m = i < nbi ? bi[i] : ru[i - nbi];
    const s8 nr = m.nr, to = m.napole;
    int e = d + MAKEMOVEB(zap, nr, to);
    if (e >= w || e >= alfa) e = TYLKOBICIAC(PL, CP, WYJ, alfa, e);
    UNMAKEMOVEB(zap, nr, to);
    if (e > w) w = e;
    if (e > alfa) alfa = e;
    if (e >= beta) return e;
  }
  return w;
}

int OBLICZCPLY1(int d, int alfa, int beta) {
  ++LICZWEZLY;
  const bool szach = ODBICIAB(CP[KROLC][1]);
  if (!szach && d <= alfa) return d;
  RUCH bi[LAST_PLY_MOVES];
  RUCH ru[LAST_PLY_MOVES];
  int nbi;
  int nru = 0;
  int w = OPEN_BOUND;
  if (!szach) {
    w = d;
    if (d < beta) beta = d;
    s8 r = BICIAC(PL, CP, bi, WYJ);
    if (r == -1) return -LAST_PLY_KING_TAKEN;
    if (r == 0) return d;
    nbi = r;
  } else {
    s8 ilb = 0;
    s8 r = SUPERRUCHYC(PL, CP, ru, bi, WYJ, &ilb);
    if (r == -1) return -LAST_PLY_KING_TAKEN;
    if (r == 0 && ilb == 0) return 0;
    nbi = ilb;
    nru = r;
  }
  s8 zap[LIGHT_RECORD] = {};
  for (int i = 0; i < nbi + nru; ++i) {
    const RUCH m = i < nbi ? bi[i] : ru[i - nbi];
    const s8 nr = m.nr, to = m.napole;
    int e = d + MAKEMOVEC(zap, nr, to);
    if (e <= w || e <= beta) e = TYLKOBICIAB(PL, BP, WYJ, beta, e);
    UNMAKEMOVEC(zap, nr, to);
    if (e < w) w = e;
    if (e < beta) beta = e;
    if (e <= alfa) return e;
  }
  return w;
}

void POSORTUJB(RUCH* ru, int a1, int a2, const s8* si) {
  int score[NODE_MOVES];
  for (int i = 0; i < a1; ++i) {
    const s8 f = BP[ru[i].nr][1], t = ru[i].napole;
    const s8 m = PL[f];
    const int v = WART[m];
    int s = -WART[PL[t]];
    if (m == W_PAWN) s += PAWN_CAPTURE_BONUS;
    if (si[t] != 0) s -= v;
    if (si[f] != 0) s += v;
    if ((si[t] & 0x01) && m != W_PAWN) s -= PAWN_GUARDED_CAPTURE;
    score[i] = s;
  }
  sort_moves(ru, score, a1, true);
  s8 zap[FULL_RECORD] = {};
  for (int i = a1; i < a2; ++i) {
    const s8 nr = ru[i].nr, t = ru[i].napole;
    int s = 0;
    if (t >= 0) {
      const s8 f = BP[nr][1];
      const s8 m = PL[f];
      const int v = WART[m];
      if ((si[f] & 0x01) && m != W_PAWN) s += PAWN_GUARDED_QUIET;
      if ((si[t] & 0x01) && m != W_PAWN) s -= PAWN_GUARDED_QUIET;
      if (si[t] != 0) s -= v;
      if (si[f] != 0) s += v;
    }
    if (s >= 0) {
      ZROBRUCHB(zap, nr, t);
      s += OCPOZ(PL, BP, CP);
      SKASUJRUCHB(zap, nr, t);
    }
    score[i] = s;
  }
  sort_moves(ru + a1, score + a1, a2 - a1, true);
}

// Black's terms are White's negated: piece values are signed, so the value
// terms read the same and only the fixed amounts change sign.
void POSORTUJC(RUCH* ru, int a1, int a2, const s8* si) {
  int score[NODE_MOVES];
  for (int i = 0; i < a1; ++i) {
    const s8 f = CP[ru[i].nr][1], t = ru[i].napole;
    const s8 m = PL[f];
    const int v = WART[m];
    int s = -WART[PL[t]];
    if (m == B_PAWN) s -= PAWN_CAPTURE_BONUS;
    if (si[t] != 0) s -= v;
    if (si[f] != 0) s += v;
    if ((si[t] & 0x01) && m != B_PAWN) s += PAWN_GUARDED_CAPTURE;
    score[i] = s;
  }
  sort_moves(ru, score, a1, false);
  s8 zap[FULL_RECORD] = {};
  for (int i = a1; i < a2; ++i) {
    const s8 nr = ru[i].nr, t = ru[i].napole;
    int s = 0;
    if (t >= 0) {
      const s8 f = CP[nr][1];
      const s8 m = PL[f];
      const int v = WART[m];
      if ((si[f] & 0x01) && m != B_PAWN) s -= PAWN_GUARDED_QUIET;
      if ((si[t] & 0x01) && m != B_PAWN) s += PAWN_GUARDED_QUIET;
      if (si[t] != 0) s -= v;
      if (si[f] != 0) s += v;
    }
    if (s <= 0) {
      ZROBRUCHC(zap, nr, t);
      s += OCPOZ(PL, BP, CP);
      SKASUJRUCHC(zap, nr, t);
    }
    score[i] = s;
  }
  sort_moves(ru + a1, score + a1, a2 - a1, false);
}

}  // namespace korvelan
