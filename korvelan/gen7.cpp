#include "korvelan/gen7.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <initializer_list>

#include "core/geometry.h"

namespace korvelan {

namespace {
// Fixed material values by piece code, Black negative.
constexpr int MATERIAL[22] = {
    0, 0, 0, 0, 0, 0, 0, 0,           //
    0, 100, 300, 310, 500, 900, 0, 0,  // White: king, pawn, knight, bishop, rook, queen
    0, -100, -300, -310, -500, -900,  // Black
};

// Attack classes of the board values, one bit per way a piece can attack
// along a line: adjacent on a diagonal towards its own side's pawns (pawn,
// bishop, queen, king), adjacent on the other diagonals (bishop, queen,
// king), distant on a diagonal (bishop, queen), and the same for files and
// ranks (rook, queen, king adjacent; rook, queen distant).  Indexed by the
// value read as unsigned, so that every byte has an entry.
enum : std::uint16_t {
  W_PAWN_DIAG_NEAR = 1 << 0,
  W_DIAG_NEAR = 1 << 1,
  W_DIAG_FAR = 1 << 2,
  W_STRAIGHT_NEAR = 1 << 3,
  W_STRAIGHT_FAR = 1 << 4,
  B_PAWN_DIAG_NEAR = 1 << 5,
  B_DIAG_NEAR = 1 << 6,
  B_DIAG_FAR = 1 << 7,
  B_STRAIGHT_NEAR = 1 << 8,
  B_STRAIGHT_FAR = 1 << 9,
};

// Everything in which White's and Black's routines differ.  The routines
// below are written once over these traits; each difference that is not a
// plain mirror is marked where the traits are used.
struct White {
  static constexpr s8 K = W_KING, P = W_PAWN, N = W_KNIGHT, B = W_BISHOP, R = W_ROOK, Q = W_QUEEN;
  static constexpr s8 ENEMY_BIT = BLACK_BIT;
  static constexpr s8 ENEMY_KING = B_KING;
  static constexpr s8 ENEMY_PAWN = B_PAWN;
  static constexpr int FORWARD = 10;  // pawn step
  static constexpr int CAPTURE1 = 9, CAPTURE2 = 11;  // pawn captures, in this order
  static constexpr int LAST_RANK = 8, DOUBLE_STEP_RANK = 2;
  static constexpr int EP_BYTE = 3;      // WYJ byte: square open to this side's pawns
  static constexpr int RIGHTS_BYTE = 0;  // WYJ byte: this side's castling rights
  static constexpr int KING_HOME = 15, KS_ROOK = 18, QS_ROOK = 11;
  static constexpr int KING_TAKEN = KING_CAPTURE_SCORE;  // estimate when the enemy king falls
  // Slider directions of the three generators and of the capture estimate.
  static constexpr int QUEEN_DIRS[8] = {11, 9, 10, 1, -1, -11, -9, -10};
  static constexpr int QUEEN_CAPTURE_DIRS[8] = {11, 9, 10, 1, -1, -11, -9, -10};
  static constexpr int BISHOP_DIRS[4] = {11, 9, -11, -9};
  static constexpr int ROOK_DIRS[4] = {10, 1, -1, -10};
  // Attack test: diagonals towards this side's pawns first, then the file
  // behind, the rank, the other diagonals, the file ahead.
  static constexpr int PAWN_DIAGS[2] = {-11, -9};
  static constexpr int STRAIGHT_BACK = -10;
  static constexpr int OTHER_DIAGS[2] = {11, 9};
  static constexpr int STRAIGHT_AHEAD = 10;
  static constexpr std::uint16_t PAWN_DIAG_NEAR = W_PAWN_DIAG_NEAR, DIAG_NEAR = W_DIAG_NEAR, DIAG_FAR = W_DIAG_FAR,
                                 STRAIGHT_NEAR = W_STRAIGHT_NEAR, STRAIGHT_FAR = W_STRAIGHT_FAR;
  static s8 count() { return ILB; }
  // "Better" for the side: White maximises.
  static bool reaches(int e, int bound) { return e >= bound; }
  static bool improves(int e, int w) { return e > w; }
};

struct Black {
  static constexpr s8 K = B_KING, P = B_PAWN, N = B_KNIGHT, B = B_BISHOP, R = B_ROOK, Q = B_QUEEN;
  static constexpr s8 ENEMY_BIT = WHITE_BIT;
  static constexpr s8 ENEMY_KING = W_KING;
  static constexpr s8 ENEMY_PAWN = W_PAWN;
  static constexpr int FORWARD = -10;
  static constexpr int CAPTURE1 = -9, CAPTURE2 = -11;
  static constexpr int LAST_RANK = 1, DOUBLE_STEP_RANK = 7;
  static constexpr int EP_BYTE = 2;
  static constexpr int RIGHTS_BYTE = 1;
  static constexpr int KING_HOME = 85, KS_ROOK = 88, QS_ROOK = 81;
  static constexpr int KING_TAKEN = -KING_CAPTURE_SCORE;
  static constexpr int QUEEN_DIRS[8] = {-11, -9, -10, 1, -1, 11, 9, 10};
  // Not a mirror: the Black queen's capture-only order starts with the file.
  static constexpr int QUEEN_CAPTURE_DIRS[8] = {-10, -11, -9, 1, -1, 11, 9, 10};
  static constexpr int BISHOP_DIRS[4] = {-11, -9, 11, 9};
  static constexpr int ROOK_DIRS[4] = {-10, 1, -1, 10};
  static constexpr int PAWN_DIAGS[2] = {11, 9};
  static constexpr int STRAIGHT_BACK = 10;
  static constexpr int OTHER_DIAGS[2] = {-11, -9};
  static constexpr int STRAIGHT_AHEAD = -10;
  static constexpr std::uint16_t PAWN_DIAG_NEAR = B_PAWN_DIAG_NEAR, DIAG_NEAR = B_DIAG_NEAR, DIAG_FAR = B_DIAG_FAR,
                                 STRAIGHT_NEAR = B_STRAIGHT_NEAR, STRAIGHT_FAR = B_STRAIGHT_FAR;
  static s8 count() { return ILC; }
  // Black minimises.
  static bool reaches(int e, int bound) { return e <= bound; }
  static bool improves(int e, int w) { return e < w; }
};

// ---------------------------------------------------------------- attacks

struct AttackClasses {
  std::uint16_t of[256] = {};
  constexpr AttackClasses() {
    of[W_PAWN] = W_PAWN_DIAG_NEAR;
    of[W_BISHOP] = W_PAWN_DIAG_NEAR | W_DIAG_NEAR | W_DIAG_FAR;
    of[W_ROOK] = W_STRAIGHT_NEAR | W_STRAIGHT_FAR;
    of[W_QUEEN] = W_PAWN_DIAG_NEAR | W_DIAG_NEAR | W_DIAG_FAR | W_STRAIGHT_NEAR | W_STRAIGHT_FAR;
    of[W_KING] = W_PAWN_DIAG_NEAR | W_DIAG_NEAR | W_STRAIGHT_NEAR;
    of[B_PAWN] = B_PAWN_DIAG_NEAR;
    of[B_BISHOP] = B_PAWN_DIAG_NEAR | B_DIAG_NEAR | B_DIAG_FAR;
    of[B_ROOK] = B_STRAIGHT_NEAR | B_STRAIGHT_FAR;
    of[B_QUEEN] = B_PAWN_DIAG_NEAR | B_DIAG_NEAR | B_DIAG_FAR | B_STRAIGHT_NEAR | B_STRAIGHT_FAR;
    of[B_KING] = B_PAWN_DIAG_NEAR | B_DIAG_NEAR | B_STRAIGHT_NEAR;
  }
};
constexpr AttackClasses ATTACK_CLASSES;

inline std::uint16_t attack_class(s8 v) { return ATTACK_CLASSES.of[static_cast<unsigned char>(v)]; }

// True when the square next to a along d holds a piece of class near, or
// the first occupied square beyond empty ones holds one of class far.
// The border is neither empty nor of any class, so it ends every ray.
inline bool line_attacks(const s8* pl, int a, int d, std::uint16_t near, std::uint16_t far) {
  int s = a + d;
  s8 v = pl[s];
  if (attack_class(v) & near) return true;
  if (v != EMPTY) return false;
  do {
    s += d;
    v = pl[s];
  } while (v == EMPTY);
  return (attack_class(v) & far) != 0;
}

// 1 when a piece of side T on pl attacks the playing square a.  The border
// needs no test of its own: it is neither empty nor an attacker.
template <class T>
inline int attacked_by(const s8* pl, int a) {
  if (line_attacks(pl, a, T::PAWN_DIAGS[0], T::PAWN_DIAG_NEAR, T::DIAG_FAR)) return 1;
  if (line_attacks(pl, a, T::PAWN_DIAGS[1], T::PAWN_DIAG_NEAR, T::DIAG_FAR)) return 1;
  if (line_attacks(pl, a, T::STRAIGHT_BACK, T::STRAIGHT_NEAR, T::STRAIGHT_FAR)) return 1;
  if (line_attacks(pl, a, 1, T::STRAIGHT_NEAR, T::STRAIGHT_FAR)) return 1;
  if (line_attacks(pl, a, -1, T::STRAIGHT_NEAR, T::STRAIGHT_FAR)) return 1;
  if (line_attacks(pl, a, T::OTHER_DIAGS[0], T::DIAG_NEAR, T::DIAG_FAR)) return 1;
  if (line_attacks(pl, a, T::OTHER_DIAGS[1], T::DIAG_NEAR, T::DIAG_FAR)) return 1;
  if (line_attacks(pl, a, T::STRAIGHT_AHEAD, T::STRAIGHT_NEAR, T::STRAIGHT_FAR)) return 1;
  const s8* knights = SKO[a];
  for (int i = 0, n = ILS[a]; i < n; ++i)
    if (pl[knights[i]] == T::N) return 1;
  return 0;
}

constexpr s8 MAP_PAWN = 0x01, MAP_KNIGHT = 0x02, MAP_BISHOP = 0x04, MAP_ROOK = 0x08, MAP_QUEEN = 0x10,
             MAP_KING = 0x20;

// ORs bit into every square of the ray from a along d, through empty
// squares and the enemy king, and into the square that stops it.
template <class T>
inline void map_ray(const s8* pl, s8* si, int a, int d, s8 bit) {
  int s = a + d;
  while (pl[s] == EMPTY || pl[s] == T::ENEMY_KING) {
    si[s] |= bit;
    s += d;
  }
  si[s] |= bit;
}

// Zeroes the 100 bytes of a map with plain wide stores (a library call or
// a string instruction costs more than the stores at this size).
inline void clear_map(s8* si) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Written out: as a loop the compiler turns it back into a string store.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(si), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(si + 16), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(si + 32), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(si + 48), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(si + 64), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(si + 80), zero);
  const std::uint32_t zero4 = 0;
  std::memcpy(si + 96, &zero4, 4);
#else
  std::memset(si, 0, 100);
#endif
}

// The rays of one slider, directions in the order of dirs.
template <class T, int N>
inline void map_rays(const s8* pl, s8* si, int a, const int (&dirs)[N], s8 bit) {
  map_ray<T>(pl, si, a, dirs[0], bit);
  map_ray<T>(pl, si, a, dirs[1], bit);
  map_ray<T>(pl, si, a, dirs[2], bit);
  map_ray<T>(pl, si, a, dirs[3], bit);
  if constexpr (N == 8) {
    map_ray<T>(pl, si, a, dirs[4], bit);
    map_ray<T>(pl, si, a, dirs[5], bit);
    map_ray<T>(pl, si, a, dirs[6], bit);
    map_ray<T>(pl, si, a, dirs[7], bit);
  }
}

template <class T>
void attack_map(const s8* pl, s8* si, const s8 (*list)[2]) {
  clear_map(si);
  const int count = T::count();
  for (int n = 0; n < count; ++n) {
    const s8 code = list[n][0];
    const int a = list[n][1];
    if (code == T::P) {
      si[a + T::CAPTURE1] |= MAP_PAWN;
      si[a + T::CAPTURE2] |= MAP_PAWN;
      continue;
    }
    asm("");  // keeps the compiler from folding the tests into a jump table
    if (code == T::N) {
      const s8* t = SKO[a];
      for (int i = 0, k = ILS[a]; i < k; ++i) si[t[i]] |= MAP_KNIGHT;
    } else if (code == T::B) {
      map_rays<T>(pl, si, a, T::BISHOP_DIRS, MAP_BISHOP);
    } else if (code == T::R) {
      map_rays<T>(pl, si, a, T::ROOK_DIRS, MAP_ROOK);
    } else if (code == T::Q) {
      map_rays<T>(pl, si, a, T::QUEEN_DIRS, MAP_QUEEN);
    } else if (code == T::K) {
      const s8* t = KRO[a];
      for (int i = 0, k = ILK[a]; i < k; ++i) si[t[i]] |= MAP_KING;
    }
  }
}

// ------------------------------------------------------------- generators

enum class Gen {
  full,      // RUCHY*: map-filtered king steps, castling
  all,       // SUPERRUCHY*: every king step, no castling
  captures,  // BICIA*: captures and promotions only, one list
};

// Bounded writers of one generator call.  Moves beyond the capacities are
// dropped; the counts stop at the capacities.
struct Lists {
  RUCH* ru;
  RUCH* bi;
  int quiet;
  int captures;
  void add_quiet(int n, int s) {
    if (quiet < QUIET_CAPACITY) ru[quiet++] = RUCH{static_cast<s8>(n), static_cast<s8>(s)};
  }
  void add_capture(int n, int s) {
    if (captures < CAPTURE_CAPACITY) bi[captures++] = RUCH{static_cast<s8>(n), static_cast<s8>(s)};
  }
};

// Slides from a along d: empty squares are quiet moves (not in the capture
// generator), an enemy piece at the end is a capture.  Returns false when
// that piece is the enemy king.
template <class T, Gen G>
inline bool slide(const s8* pl, Lists& out, int n, int a, int d) {
  int s = a + d;
  while (pl[s] == EMPTY) {
    if constexpr (G != Gen::captures) out.add_quiet(n, s);
    s += d;
  }
  const s8 v = pl[s];
  if (v & T::ENEMY_BIT) {
    if (v == T::ENEMY_KING) return false;
    out.add_capture(n, s);
  }
  return true;
}

// One table target of a knight or king: empty is a quiet move, an enemy
// piece a capture.  Returns false on the enemy king.
template <class T, Gen G>
inline bool step(const s8* pl, Lists& out, int n, int t) {
  const s8 v = pl[t];
  if (v == EMPTY) {
    if constexpr (G != Gen::captures) out.add_quiet(n, t);
  } else if (v & T::ENEMY_BIT) {
    if (v == T::ENEMY_KING) return false;
    out.add_capture(n, t);
  }
  return true;
}

// A pawn's diagonal onto s: an enemy piece or the en-passant square.
template <class T>
inline bool pawn_capture(const s8* pl, Lists& out, const s8* wyj, int n, int s) {
  const s8 v = pl[s];
  if (v != BORDER && ((v & T::ENEMY_BIT) || s == wyj[T::EP_BYTE])) {
    if (v == T::ENEMY_KING) return false;
    out.add_capture(n, s);
  }
  return true;
}

// Castling entries for a rook of side T standing on a, king's side first.
template <class T>
inline void castling(const s8* pl, Lists& out, const s8* wyj, const s8* si, int n, int a) {
  constexpr int e = T::KING_HOME;
  if (a == T::KS_ROOK && pl[e] == T::K && (wyj[T::RIGHTS_BYTE] & 1) && si[e] == 0 && si[e + 1] == 0 &&
      si[e + 2] == 0 && pl[e + 1] == EMPTY && pl[e + 2] == EMPTY)
    out.add_quiet(n, KING_SIDE);
  if (a == T::QS_ROOK && pl[e] == T::K && (wyj[T::RIGHTS_BYTE] & 2) && si[e] == 0 && si[e - 1] == 0 &&
      si[e - 2] == 0 && pl[e - 1] == EMPTY && pl[e - 2] == EMPTY && pl[e - 3] == EMPTY)
    out.add_quiet(n, QUEEN_SIDE);
}

// The walk shared by the three generators: pieces in list order, each
// piece's moves in its direction order.  Returns false on a king capture.
template <class T, Gen G>
inline bool walk(const s8* pl, const s8 (*list)[2], Lists& out, const s8* wyj, const s8* si) {
  constexpr const int* queen_dirs = G == Gen::captures ? T::QUEEN_CAPTURE_DIRS : T::QUEEN_DIRS;
  const int count = T::count();
  for (int n = 0; n < count; ++n) {
    const s8 code = list[n][0];
    const int a = list[n][1];
    switch (code) {
      case T::Q:
        for (int i = 0; i < 8; ++i)
          if (!slide<T, G>(pl, out, n, a, queen_dirs[i])) return false;
        break;
      case T::B:
        for (int d : T::BISHOP_DIRS)
          if (!slide<T, G>(pl, out, n, a, d)) return false;
        break;
      case T::R:
        if constexpr (G == Gen::full) castling<T>(pl, out, wyj, si, n, a);
        for (int d : T::ROOK_DIRS)
          if (!slide<T, G>(pl, out, n, a, d)) return false;
        break;
      case T::N: {
        const s8* targets = SKO[a];
        for (int i = 0, k = ILS[a]; i < k; ++i)
          if (!step<T, G>(pl, out, n, targets[i])) return false;
        break;
      }
      case T::P: {
        if (!pawn_capture<T>(pl, out, wyj, n, a + T::CAPTURE1)) return false;
        if (!pawn_capture<T>(pl, out, wyj, n, a + T::CAPTURE2)) return false;
        const int s = a + T::FORWARD;
        if (pl[s] == EMPTY) {
          if (rank_of(s) == T::LAST_RANK) {
            out.add_capture(n, s);
          } else if constexpr (G != Gen::captures) {
            out.add_quiet(n, s);
          }
        }
        if constexpr (G != Gen::captures)
          if (rank_of(a) == T::DOUBLE_STEP_RANK && pl[s] == EMPTY && pl[s + T::FORWARD] == EMPTY)
            out.add_quiet(n, s + T::FORWARD);
        break;
      }
      case T::K: {
        const s8* targets = KRO[a];
        for (int i = 0, k = ILK[a]; i < k; ++i) {
          const int t = targets[i];
          if constexpr (G == Gen::full)
            if (si[t] != 0) continue;
          if (!step<T, G>(pl, out, n, t)) return false;
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

// Quiet list and capture list (RUCHY*, SUPERRUCHY*).
template <class T, Gen G>
s8 generate(const s8* pl, const s8 (*list)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb, const s8* si) {
  Lists out{ru, bi, 0, *ilb};
  const bool ok = walk<T, G>(pl, list, out, wyj, si);
  *ilb = static_cast<s8>(out.captures);
  return ok ? static_cast<s8>(out.quiet) : KING_CAPTURE;
}

// ------------------------------------------------------- capture estimate

// Whether the opponent of side T attacks t on the global board.
template <class T>
inline bool defended(int t);
template <>
inline bool defended<White>(int t) {
  return attacked_by<Black>(PL, t) != 0;
}
template <>
inline bool defended<Black>(int t) {
  return attacked_by<White>(PL, t) != 0;
}

// A knight, bishop, rook, queen (value v) or, with v unused, the king
// takes x on t.  Returns true with *result set when the estimate ends here;
// otherwise raises (White) or lowers (Black) w.
template <class T>
inline bool piece_capture(int d, int v, s8 x, int t, int bound, int& w, int* result) {
  if (x == T::ENEMY_KING) {
    *result = T::KING_TAKEN;
    return true;
  }
  int e = d - WART[x];
  if (T::reaches(e - v, bound)) {
    *result = e;
    return true;
  }
  if (defended<T>(t)) e -= v;
  if (T::reaches(e, bound)) {
    *result = e;
    return true;
  }
  if (T::improves(e, w)) w = e;
  return false;
}

template <class T>
int capture_estimate(const s8* pl, const s8 (*list)[2], const s8* wyj, int bound, int d) {
  int w = d;
  int result;
  const int pawn_value = WART[T::P];
  const int count = T::count();
  for (int n = 0; n < count; ++n) {
    const s8 code = list[n][0];
    const int a = list[n][1];
    switch (code) {
      case T::P: {
        for (int s : {a + T::CAPTURE1, a + T::CAPTURE2}) {
          const s8 x = pl[s];
          if (x == BORDER || !((x & T::ENEMY_BIT) || s == wyj[T::EP_BYTE])) continue;
          if (x == T::ENEMY_KING) return T::KING_TAKEN;
          // The empty en-passant square counts as an enemy pawn.
          const int victim = WART[x] != 0 ? WART[x] : WART[T::ENEMY_PAWN];
          int e = d - victim;
          const bool last_rank = rank_of(s) == T::LAST_RANK;
          // On the last rank the quick test is skipped: the promotion may
          // still add a queen.
          if (!last_rank && T::reaches(e - pawn_value, bound)) return e;
          if (defended<T>(s))
            e -= pawn_value;
          else if (last_rank)
            e += WART[T::Q] - pawn_value;
          if (T::reaches(e, bound)) return e;
          if (T::improves(e, w)) w = e;
        }
        const int s = a + T::FORWARD;
        if (pl[s] == EMPTY && rank_of(s) == T::LAST_RANK) {
          const int e = defended<T>(s) ? d - pawn_value : d + WART[T::Q] - pawn_value;
          if (T::reaches(e, bound)) return e;
          if (T::improves(e, w)) w = e;
        }
        break;
      }
      case T::N: {
        const int v = WART[code];
        for (int i = 0, k = ILS[a]; i < k; ++i) {
          const int t = SKO[a][i];
          const s8 x = pl[t];
          if ((x & T::ENEMY_BIT) && piece_capture<T>(d, v, x, t, bound, w, &result)) return result;
        }
        break;
      }
      case T::B:
      case T::R:
      case T::Q: {
        const int v = WART[code];
        const int* dirs = code == T::B ? T::BISHOP_DIRS : code == T::R ? T::ROOK_DIRS : T::QUEEN_CAPTURE_DIRS;
        const int ndirs = code == T::Q ? 8 : 4;
        for (int i = 0; i < ndirs; ++i) {
          const int dir = dirs[i];
          int t = a + dir;
          while (pl[t] == EMPTY) t += dir;
          const s8 x = pl[t];
          if ((x & T::ENEMY_BIT) && piece_capture<T>(d, v, x, t, bound, w, &result)) return result;
        }
        break;
      }
      case T::K:
        for (int i = 0, k = ILK[a]; i < k; ++i) {
          const int t = KRO[a][i];
          const s8 x = pl[t];
          if (!(x & T::ENEMY_BIT)) continue;
          // The enemy king is taken whether or not its square is defended;
          // any other defended piece is not taken by the king at all.
          if (x == T::ENEMY_KING) return T::KING_TAKEN;
          if (defended<T>(t)) continue;
          const int e = d - WART[x];
          if (T::reaches(e, bound)) return e;
          if (T::improves(e, w)) w = e;
        }
        break;
      default:
        break;
    }
  }
  return w;
}

}  // namespace

int OCENAMAT(const s8* pl) {
  int sum = 0;
  for (int s = 11; s <= 88; ++s)
    if (pl[s] >= 0 && pl[s] < 22) sum += MATERIAL[pl[s]];
  return sum;
}

int ODBICIAB(s8 a) { return attacked_by<White>(PL, a); }
int ODBICIAC(s8 a) { return attacked_by<Black>(PL, a); }

void SIATKAB(const s8* pl, s8* si, const s8 (*bp)[2]) { attack_map<White>(pl, si, bp); }
void SIATKAC(const s8* pl, s8* si, const s8 (*cp)[2]) { attack_map<Black>(pl, si, cp); }

s8 RUCHYB(const s8* pl, const s8 (*bp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb, const s8* si) {
  return generate<White, Gen::full>(pl, bp, ru, bi, wyj, ilb, si);
}
s8 RUCHYC(const s8* pl, const s8 (*cp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb, const s8* si) {
  return generate<Black, Gen::full>(pl, cp, ru, bi, wyj, ilb, si);
}

s8 SUPERRUCHYB(const s8* pl, const s8 (*bp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb) {
  return generate<White, Gen::all>(pl, bp, ru, bi, wyj, ilb, nullptr);
}
s8 SUPERRUCHYC(const s8* pl, const s8 (*cp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb) {
  return generate<Black, Gen::all>(pl, cp, ru, bi, wyj, ilb, nullptr);
}

s8 BICIAB(const s8* pl, const s8 (*bp)[2], RUCH* ru, const s8* wyj) {
  Lists out{ru, ru, 0, 0};
  return walk<White, Gen::captures>(pl, bp, out, wyj, nullptr) ? static_cast<s8>(out.captures) : KING_CAPTURE;
}
s8 BICIAC(const s8* pl, const s8 (*cp)[2], RUCH* ru, const s8* wyj) {
  Lists out{ru, ru, 0, 0};
  return walk<Black, Gen::captures>(pl, cp, out, wyj, nullptr) ? static_cast<s8>(out.captures) : KING_CAPTURE;
}

int TYLKOBICIAB(const s8* pl, const s8 (*bp)[2], const s8* wyj, int beta, int d) {
  return capture_estimate<White>(pl, bp, wyj, beta, d);
}
int TYLKOBICIAC(const s8* pl, const s8 (*cp)[2], const s8* wyj, int alfa, int d) {
  return capture_estimate<Black>(pl, cp, wyj, alfa, d);
}

}  // namespace korvelan
