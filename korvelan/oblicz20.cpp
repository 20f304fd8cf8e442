#include "korvelan/oblicz20.h"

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
  own[nr][0] = z[0];
  own[nr][1] = z[1];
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
