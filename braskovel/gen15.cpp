#include "braskovel/gen15.h"

#include "core/geometry.h"

namespace braskovel {

namespace {

// One line of the attack test: looks from a along direction D.  A first
// square with any bit of SKIP (the border or a piece of the defending
// colour) ends the line at once; a first square holding one of NEAR1 ..
// NEAR4 is an attack; otherwise the line runs over empty squares and the
// first occupied square attacks when it holds FAR1 or FAR2.
template <int D, int SKIP, s8 NEAR1, s8 NEAR2, s8 NEAR3, s8 NEAR4, s8 FAR1, s8 FAR2>
inline bool line_attacks(const s8* pl, int a) {
  int s = a + D;
  s8 v = pl[s];
  if (v & SKIP) return false;
  if (v == NEAR1 || v == NEAR2 || v == NEAR3 || v == NEAR4) return true;
  if (v != EMPTY) return false;
  do s += D;
  while (pl[s] == EMPTY);
  v = pl[s];
  return v == FAR1 || v == FAR2;
}

// True when a knight of code KNIGHT stands a knight's jump from a.
template <s8 KNIGHT>
inline bool knight_attacks(const s8* pl, int a) {
  const s8* t = SKO[a];
  for (int i = 0, n = ILS[a]; i < n; ++i)
    if (pl[t[i]] == KNIGHT) return true;
  return false;
}

constexpr int SKIP_FOR_WHITE = BORDER | BLACK_BIT;  // 0x50
constexpr int SKIP_FOR_BLACK = BORDER | WHITE_BIT;  // 0x48

}  // namespace

int ODBICIAB(const s8* plansza, s8 a) {
  constexpr int M = SKIP_FOR_WHITE;
  // A White pawn attacks upwards, so it counts only below a (-11, -9).
  if (line_attacks<-11, M, W_PAWN, W_QUEEN, W_BISHOP, W_KING, W_QUEEN, W_BISHOP>(plansza, a)) return 1;
  if (line_attacks<-9, M, W_PAWN, W_QUEEN, W_BISHOP, W_KING, W_QUEEN, W_BISHOP>(plansza, a)) return 1;
  if (line_attacks<-10, M, W_QUEEN, W_ROOK, W_KING, W_KING, W_QUEEN, W_ROOK>(plansza, a)) return 1;
  if (line_attacks<1, M, W_QUEEN, W_ROOK, W_KING, W_KING, W_QUEEN, W_ROOK>(plansza, a)) return 1;
  if (line_attacks<-1, M, W_QUEEN, W_ROOK, W_KING, W_KING, W_QUEEN, W_ROOK>(plansza, a)) return 1;
  if (line_attacks<11, M, W_QUEEN, W_BISHOP, W_KING, W_KING, W_QUEEN, W_BISHOP>(plansza, a)) return 1;
  if (line_attacks<9, M, W_QUEEN, W_BISHOP, W_KING, W_KING, W_QUEEN, W_BISHOP>(plansza, a)) return 1;
  if (line_attacks<10, M, W_QUEEN, W_ROOK, W_KING, W_KING, W_QUEEN, W_ROOK>(plansza, a)) return 1;
  return knight_attacks<W_KNIGHT>(plansza, a) ? 1 : 0;
}

int ODBICIAC(const s8* plansza, s8 a) {
  constexpr int M = SKIP_FOR_BLACK;
  // A Black pawn attacks downwards, so it counts only above a (+11, +9).
  if (line_attacks<11, M, B_PAWN, B_QUEEN, B_BISHOP, B_KING, B_QUEEN, B_BISHOP>(plansza, a)) return 1;
  if (line_attacks<9, M, B_PAWN, B_QUEEN, B_BISHOP, B_KING, B_QUEEN, B_BISHOP>(plansza, a)) return 1;
  if (line_attacks<10, M, B_QUEEN, B_ROOK, B_KING, B_KING, B_QUEEN, B_ROOK>(plansza, a)) return 1;
  if (line_attacks<1, M, B_QUEEN, B_ROOK, B_KING, B_KING, B_QUEEN, B_ROOK>(plansza, a)) return 1;
  if (line_attacks<-1, M, B_QUEEN, B_ROOK, B_KING, B_KING, B_QUEEN, B_ROOK>(plansza, a)) return 1;
  if (line_attacks<-11, M, B_QUEEN, B_BISHOP, B_KING, B_KING, B_QUEEN, B_BISHOP>(plansza, a)) return 1;
  if (line_attacks<-9, M, B_QUEEN, B_BISHOP, B_KING, B_KING, B_QUEEN, B_BISHOP>(plansza, a)) return 1;
  if (line_attacks<-10, M, B_QUEEN, B_ROOK, B_KING, B_KING, B_QUEEN, B_ROOK>(plansza, a)) return 1;
  return knight_attacks<B_KNIGHT>(plansza, a) ? 1 : 0;
}

namespace {

// Everything in which the White and Black generators and estimates differ.
struct White {
  static constexpr s8 KING = W_KING, PAWN = W_PAWN, KNIGHT = W_KNIGHT, BISHOP = W_BISHOP,
                      ROOK = W_ROOK, QUEEN = W_QUEEN;
  static constexpr s8 ENEMY_BIT = BLACK_BIT, ENEMY_KING = B_KING, ENEMY_PAWN = B_PAWN;
  static constexpr int FORWARD = 10;
  // Pawn captures in their order, and the square beside the pawn from which
  // another own pawn would defend each target.
  static constexpr int CAPTURE1 = 9, CAPTURE2 = 11, BESIDE1 = -2, BESIDE2 = 2;
  // Squares from which an own pawn defends a target t (t + DEFENDER).
  static constexpr int DEFENDER1 = -11, DEFENDER2 = -9;
  static constexpr int DOUBLE_STEP_RANK = 2, LAST_RANK = 8;
  static constexpr int EP_BYTE = 3, RIGHTS_BYTE = 0;
  // Castling: king's home square; rook homes; squares that must be empty;
  // squares that must not be attacked.
  static constexpr s8 KING_HOME = 15, ROOK_KING_SIDE = 18, ROOK_QUEEN_SIDE = 11;
  static constexpr s8 EMPTY_K[2] = {16, 17};
  static constexpr s8 EMPTY_Q[3] = {14, 13, 12};
  static constexpr s8 SAFE_K[3] = {15, 16, 17};
  static constexpr s8 SAFE_Q[3] = {15, 14, 13};
  static constexpr int GEN_QUEEN[8] = {11, 9, 10, 1, -1, -11, -9, -10};
  static constexpr int EST_QUEEN[8] = {11, 9, 10, 1, -1, -11, -9, -10};
  static constexpr int BISHOP_DIRS[4] = {11, 9, -11, -9};
  static constexpr int ROOK_DIRS[4] = {10, 1, -1, -10};
  static constexpr int KING_CAPTURE = BICIEKROLAB;
  static constexpr int BOTH_ATTACK_PROMOTION = 230;
  static s8 count() { return ILB; }
  static int enemy_attacks(const s8* pl, s8 t) { return ODBICIAC(pl, t); }
  static int own_attacks(const s8* pl, s8 t) { return ODBICIAB(pl, t); }
  // e reaches the bound (White raises towards beta).
  static bool reaches(int e, int bound) { return e >= bound; }
  static bool better(int e, int w) { return e > w; }
};

struct Black {
  static constexpr s8 KING = B_KING, PAWN = B_PAWN, KNIGHT = B_KNIGHT, BISHOP = B_BISHOP,
                      ROOK = B_ROOK, QUEEN = B_QUEEN;
  static constexpr s8 ENEMY_BIT = WHITE_BIT, ENEMY_KING = W_KING, ENEMY_PAWN = W_PAWN;
  static constexpr int FORWARD = -10;
  static constexpr int CAPTURE1 = -9, CAPTURE2 = -11, BESIDE1 = 2, BESIDE2 = -2;
  static constexpr int DEFENDER1 = 11, DEFENDER2 = 9;
  static constexpr int DOUBLE_STEP_RANK = 7, LAST_RANK = 1;
  static constexpr int EP_BYTE = 2, RIGHTS_BYTE = 1;
  static constexpr s8 KING_HOME = 85, ROOK_KING_SIDE = 88, ROOK_QUEEN_SIDE = 81;
  static constexpr s8 EMPTY_K[2] = {86, 87};
  static constexpr s8 EMPTY_Q[3] = {84, 83, 82};
  static constexpr s8 SAFE_K[3] = {85, 86, 87};
  static constexpr s8 SAFE_Q[3] = {85, 84, 83};
  // The Black queen's order is not the mirror of White's, and differs
  // between the generator and the estimate.
  static constexpr int GEN_QUEEN[8] = {-11, -9, -10, 1, -1, 11, 9, 10};
  static constexpr int EST_QUEEN[8] = {-10, -11, -9, 1, -1, 11, 9, 10};
  static constexpr int BISHOP_DIRS[4] = {-11, -9, 11, 9};
  static constexpr int ROOK_DIRS[4] = {-10, 1, -1, 10};
  static constexpr int KING_CAPTURE = BICIEKROLAC;
  static constexpr int BOTH_ATTACK_PROMOTION = -230;
  static s8 count() { return ILC; }
  static int enemy_attacks(const s8* pl, s8 t) { return ODBICIAB(pl, t); }
  static int own_attacks(const s8* pl, s8 t) { return ODBICIAC(pl, t); }
  // Black lowers the score towards alfa.
  static bool reaches(int e, int bound) { return e <= bound; }
  static bool better(int e, int w) { return e < w; }
};

// A move list being filled; entries beyond ROZMIARLISTY are dropped.
struct Filler {
  RUCH* list;
  int n;
  void add(int nr, int target) {
    if (n < ROZMIARLISTY) list[n++] = RUCH{static_cast<s8>(nr), static_cast<s8>(target)};
  }
};

// The result -1 of a generator that reaches the enemy king.
constexpr int KING_REACHED = -1;

// Moves of a sliding piece n on a along the directions dirs: quiet moves
// over empty squares, then a capture of the first enemy piece.  False when
// that piece is the enemy king.
template <class C, int N>
inline bool slide(const s8* pl, int n, int a, const int (&dirs)[N], Filler& quiet, Filler& caps) {
  for (int d : dirs) {
    int s = a + d;
    while (pl[s] == EMPTY) {
      quiet.add(n, s);
      s += d;
    }
    s8 v = pl[s];
    if (v & C::ENEMY_BIT) {
      if (v == C::ENEMY_KING) return false;
      caps.add(n, s);
    }
  }
  return true;
}

// Moves of a knight or king n on a to the table targets t[0 .. count-1].
template <class C>
inline bool step(const s8* pl, int n, const s8* t, int count, Filler& quiet, Filler& caps) {
  for (int i = 0; i < count; ++i) {
    s8 v = pl[t[i]];
    if (v == EMPTY) {
      quiet.add(n, t[i]);
    } else if (v & C::ENEMY_BIT) {
      if (v == C::ENEMY_KING) return false;
      caps.add(n, t[i]);
    }
  }
  return true;
}

// Castling candidates of the rook n on a, king's side first, written to
// the quiet list.  The attack tests come last and stop at the first
// attacked square.
template <class C>
inline void castling(const s8* pl, int n, int a, const s8* wyj, Filler& quiet) {
  if (pl[C::KING_HOME] != C::KING) return;
  const int rights = wyj[C::RIGHTS_BYTE];
  if ((rights & 1) && a == C::ROOK_KING_SIDE && pl[C::EMPTY_K[0]] == EMPTY && pl[C::EMPTY_K[1]] == EMPTY &&
      !C::enemy_attacks(pl, C::SAFE_K[0]) && !C::enemy_attacks(pl, C::SAFE_K[1]) &&
      !C::enemy_attacks(pl, C::SAFE_K[2]))
    quiet.add(n, KING_SIDE);
  if ((rights & 2) && a == C::ROOK_QUEEN_SIDE && pl[C::EMPTY_Q[0]] == EMPTY && pl[C::EMPTY_Q[1]] == EMPTY &&
      pl[C::EMPTY_Q[2]] == EMPTY && !C::enemy_attacks(pl, C::SAFE_Q[0]) &&
      !C::enemy_attacks(pl, C::SAFE_Q[1]) && !C::enemy_attacks(pl, C::SAFE_Q[2]))
    quiet.add(n, QUEEN_SIDE);
}

// Pawn n on a: the two diagonal captures (en passant included), the step
// (into the capture list when it reaches the last rank), the double step.
template <class C>
inline bool pawn_moves(const s8* pl, int n, int a, const s8* wyj, Filler& quiet, Filler& caps) {
  const s8 ep = wyj[C::EP_BYTE];
  const int diagonal[2] = {a + C::CAPTURE1, a + C::CAPTURE2};
  for (int s : diagonal) {
    s8 v = pl[s];
    if (v != BORDER && ((v & C::ENEMY_BIT) || s == ep)) {
      if (v == C::ENEMY_KING) return false;
      caps.add(n, s);
    }
  }
  const int s = a + C::FORWARD;
  if (pl[s] == EMPTY) {
    if (rank_of(s) == C::LAST_RANK)
      caps.add(n, s);
    else
      quiet.add(n, s);
  }
  if (rank_of(a) == C::DOUBLE_STEP_RANK && pl[a + C::FORWARD] == EMPTY && pl[a + 2 * C::FORWARD] == EMPTY)
    quiet.add(n, a + 2 * C::FORWARD);
  return true;
}

// Body of SUPERRUCHYB / SUPERRUCHYC.
template <class C>
int generate(const s8* pl, const s8 (*list)[2], RUCH* ru, RUCH* bi, const s8* wyj, int* ilb) {
  Filler quiet{ru, 0};
  Filler caps{bi, *ilb};
  bool ok = true;
  const int count = C::count();
  for (int n = 0; n < count && ok; ++n) {
    const int a = list[n][1];
    switch (list[n][0]) {
      case C::QUEEN: ok = slide<C>(pl, n, a, C::GEN_QUEEN, quiet, caps); break;
      case C::BISHOP: ok = slide<C>(pl, n, a, C::BISHOP_DIRS, quiet, caps); break;
      case C::ROOK:
        castling<C>(pl, n, a, wyj, quiet);
        ok = slide<C>(pl, n, a, C::ROOK_DIRS, quiet, caps);
        break;
      case C::KNIGHT: ok = step<C>(pl, n, SKO[a], ILS[a], quiet, caps); break;
      case C::PAWN: ok = pawn_moves<C>(pl, n, a, wyj, quiet, caps); break;
      case C::KING: ok = step<C>(pl, n, KRO[a], ILK[a], quiet, caps); break;
      default: break;  // a captured piece's entry {0, 0}
    }
  }
  *ilb = caps.n;
  return ok ? quiet.n : KING_REACHED;
}

}  // namespace

int SUPERRUCHYB(const s8* pl, const s8 (*bp)[2], RUCH* ru, RUCH* bi, const s8* wyj, int* ilb) {
  return generate<White>(pl, bp, ru, bi, wyj, ilb);
}

int SUPERRUCHYC(const s8* pl, const s8 (*cp)[2], RUCH* ru, RUCH* bi, const s8* wyj, int* ilb) {
  return generate<Black>(pl, cp, ru, bi, wyj, ilb);
}

namespace {

// Running state of one capture estimate: the position score d, the bound,
// and the best value w found so far.  Each rule returns true when the
// routine must return at once with the value left in *out.
template <class C>
struct Estimate {
  s8* pl;
  int bound;
  int d;
  int w;

  // A scored capture e: ends the routine when it reaches the bound, else
  // keeps the better of e and w.
  bool take(int e, int* out) {
    if (C::reaches(e, bound)) {
      *out = e;
      return true;
    }
    if (C::better(e, w)) w = e;
    return false;
  }

  // Knight, bishop, rook or queen of code own on a takes x on t.  Sliders
  // are lifted so that an attacker behind them is seen; the knight is not.
  bool piece_capture(s8 own, int a, int t, s8 x, int* out) {
    if (x == C::ENEMY_KING) {
      *out = C::KING_CAPTURE;
      return true;
    }
    const int v = WART[own];
    int e = d - WART[x];
    if (C::reaches(e - v, bound)) {
      *out = e;
      return true;
    }
    if (own != C::KNIGHT) pl[a] = EMPTY;
    if (C::enemy_attacks(pl, t)) {
      e -= v;
      // An own pawn defending t takes back: a pawn of the enemy's is won back.
      if (pl[t + C::DEFENDER1] == C::PAWN || pl[t + C::DEFENDER2] == C::PAWN) e -= WART[C::ENEMY_PAWN];
    }
    pl[a] = own;
    return take(e, out);
  }

  // Pawn on a takes onto t (x on t, or the empty en-passant square); an own
  // pawn on beside defends t from the side, so the pawn is not lost then.
  bool pawn_capture(int a, int t, int beside, s8 x, int* out) {
    if (x == C::ENEMY_KING) {
      *out = C::KING_CAPTURE;
      return true;
    }
    const int p = WART[C::PAWN];
    int victim = WART[x];
    if (victim == 0) victim = WART[C::ENEMY_PAWN];
    int e = d - victim;
    if (C::reaches(e - p, bound)) {
      *out = e;
      return true;
    }
    pl[a] = EMPTY;
    if (pl[beside] != C::PAWN && C::enemy_attacks(pl, t))
      e -= p;
    else if (rank_of(t) == C::LAST_RANK)
      e += WART[C::QUEEN] - p;
    pl[a] = C::PAWN;
    return take(e, out);
  }

  // Pawn on a steps onto the empty square t of the last rank.
  bool promotion_step(int a, int t, int* out) {
    const int p = WART[C::PAWN];
    int e;
    pl[a] = EMPTY;
    if (C::enemy_attacks(pl, t))
      e = C::own_attacks(pl, t) ? d + C::BOTH_ATTACK_PROMOTION : d - p;
    else
      e = d + WART[C::QUEEN] - p;
    pl[a] = C::PAWN;
    return take(e, out);
  }

  // King on a takes x on t, dropped when t is attacked with the king lifted.
  bool king_capture(int a, int t, s8 x, int* out) {
    if (x == C::ENEMY_KING) {
      *out = C::KING_CAPTURE;
      return true;
    }
    pl[a] = EMPTY;
    const bool attacked = C::enemy_attacks(pl, t);
    pl[a] = C::KING;
    if (attacked) return false;
    return take(d - WART[x], out);
  }

  // The first occupied square along each direction, taken when it holds an
  // enemy piece.
  template <int N>
  bool slider(s8 own, int a, const int (&dirs)[N], int* out) {
    for (int dir : dirs) {
      int s = a + dir;
      while (pl[s] == EMPTY) s += dir;
      const s8 x = pl[s];
      if ((x & C::ENEMY_BIT) && piece_capture(own, a, s, x, out)) return true;
    }
    return false;
  }

  bool pawn(int a, const s8* wyj, int* out) {
    const s8 ep = wyj[C::EP_BYTE];
    const int t1 = a + C::CAPTURE1;
    s8 x = pl[t1];
    if (x != BORDER && ((x & C::ENEMY_BIT) || t1 == ep) && pawn_capture(a, t1, a + C::BESIDE1, x, out))
      return true;
    const int t2 = a + C::CAPTURE2;
    x = pl[t2];
    if (x != BORDER && ((x & C::ENEMY_BIT) || t2 == ep) && pawn_capture(a, t2, a + C::BESIDE2, x, out))
      return true;
    const int t = a + C::FORWARD;
    return pl[t] == EMPTY && rank_of(t) == C::LAST_RANK && promotion_step(a, t, out);
  }
};

// Body of TYLKOBICIAB / TYLKOBICIAC.
template <class C>
int estimate(s8* pl, const s8 (*list)[2], const s8* wyj, int bound, int d) {
  Estimate<C> est{pl, bound, d, d};
  int out = 0;
  const int count = C::count();
  for (int n = 0; n < count; ++n) {
    const s8 code = list[n][0];
    const int a = list[n][1];
    bool done = false;
    switch (code) {
      case C::PAWN: done = est.pawn(a, wyj, &out); break;
      case C::KNIGHT: {
        const s8* t = SKO[a];
        for (int i = 0, k = ILS[a]; i < k && !done; ++i) {
          const s8 x = pl[t[i]];
          if (x & C::ENEMY_BIT) done = est.piece_capture(code, a, t[i], x, &out);
        }
        break;
      }
      case C::BISHOP: done = est.slider(code, a, C::BISHOP_DIRS, &out); break;
      case C::ROOK: done = est.slider(code, a, C::ROOK_DIRS, &out); break;
      case C::QUEEN: done = est.slider(code, a, C::EST_QUEEN, &out); break;
      case C::KING: {
        const s8* t = KRO[a];
        for (int i = 0, k = ILK[a]; i < k && !done; ++i) {
          const s8 x = pl[t[i]];
          if (x & C::ENEMY_BIT) done = est.king_capture(a, t[i], x, &out);
        }
        break;
      }
      default: break;  // a captured piece's entry {0, 0}
    }
    if (done) return out;
  }
  return est.w;
}

}  // namespace

int TYLKOBICIAB(s8* pl, const s8 (*bp)[2], const s8* wyj, int beta, int d) {
  return estimate<White>(pl, bp, wyj, beta, d);
}

int TYLKOBICIAC(s8* pl, const s8 (*cp)[2], const s8* wyj, int alfa, int d) {
  return estimate<Black>(pl, cp, wyj, alfa, d);
}

}  // namespace braskovel
