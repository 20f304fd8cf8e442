#include "braskovel/oblicz33.h"

#include <cstdlib>
#include <cstring>

#include "core/random.h"

namespace braskovel {

// ---- Making and unmaking moves -------------------------------------------

namespace {

// Everything in which White's and Black's make and unmake differ.
struct WhiteSide {
  static constexpr s8 KING = W_KING, PAWN = W_PAWN, ROOK = W_ROOK, QUEEN = W_QUEEN;
  static constexpr s8 ENEMY_PAWN = B_PAWN;
  static constexpr s8 ENEMY_BIT = BLACK_BIT;
  static constexpr int RIGHTS = 0;       // own castling byte of WYJ
  static constexpr int OWN_EP = 2;       // en-passant byte the own double step sets
  static constexpr int ENEMY_EP = 3;     // en-passant byte open to this side
  static constexpr s8 KING_HOME = 15;
  static constexpr s8 KS_KING = 17, KS_ROOK_FROM = 18, KS_ROOK_TO = 16;
  static constexpr s8 QS_KING = 13, QS_ROOK_FROM = 11, QS_ROOK_TO = 14;
  static constexpr int START_RANK = 2, DOUBLE_RANK = 4;
  static constexpr s8 FORWARD = 10;      // a step of this side's pawn
  static s8 (&own())[16][2] { return BP; }
  static s8 (&enemy())[16][2] { return CP; }
  static s8 own_king() { return KROLB; }
  static s8 enemy_count() { return ILC; }
  static bool promotes(s8 square) { return square >= 81; }
};

struct BlackSide {
  static constexpr s8 KING = B_KING, PAWN = B_PAWN, ROOK = B_ROOK, QUEEN = B_QUEEN;
  static constexpr s8 ENEMY_PAWN = W_PAWN;
  static constexpr s8 ENEMY_BIT = WHITE_BIT;
  static constexpr int RIGHTS = 1;
  static constexpr int OWN_EP = 3;
  static constexpr int ENEMY_EP = 2;
  static constexpr s8 KING_HOME = 85;
  static constexpr s8 KS_KING = 87, KS_ROOK_FROM = 88, KS_ROOK_TO = 86;
  static constexpr s8 QS_KING = 83, QS_ROOK_FROM = 81, QS_ROOK_TO = 84;
  static constexpr int START_RANK = 7, DOUBLE_RANK = 5;
  static constexpr s8 FORWARD = -10;
  static s8 (&own())[16][2] { return CP; }
  static s8 (&enemy())[16][2] { return BP; }
  static s8 own_king() { return KROLC; }
  static s8 enemy_count() { return ILB; }
  static bool promotes(s8 square) { return square <= 18; }
};

// Index of the opponent's list entry standing on square, or NO_VICTIM when
// none does (the lists then disagree with the board; nothing is written).
template <class S>
inline s8 find_victim(s8 square) {
  s8 (&list)[16][2] = S::enemy();
  const s8 count = S::enemy_count();
  for (s8 i = 0; i < count; ++i)
    if (list[i][1] == square) return i;
  return NO_VICTIM;
}

// Moves king and rook for castling and clears the side's rights and both
// en-passant squares.
template <class S>
inline void castle(s8 rook, s8 king_to, s8 rook_from, s8 rook_to) {
  s8(&own)[16][2] = S::own();
  own[S::own_king()][1] = king_to;
  own[rook][1] = rook_to;
  PL[king_to] = S::KING;
  PL[S::KING_HOME] = 0;
  PL[rook_to] = S::ROOK;
  PL[rook_from] = 0;
  WYJ[S::RIGHTS] = 0;
  WYJ[2] = 0;
  WYJ[3] = 0;
}

template <class S>
inline void uncastle(s8 rook, s8 king_to, s8 rook_from, s8 rook_to) {
  s8(&own)[16][2] = S::own();
  own[S::own_king()][1] = S::KING_HOME;
  own[rook][1] = rook_from;
  PL[S::KING_HOME] = S::KING;
  PL[king_to] = 0;
  PL[rook_to] = 0;
  PL[rook_from] = S::ROOK;
}

template <class S>
int make(s8* z, RUCH ruch) {
  const s8 nr = ruch.nr, x2 = ruch.napole;
  std::memcpy(z + 4, WYJ, 4);
  if (x2 == KING_SIDE) {
    castle<S>(nr, S::KS_KING, S::KS_ROOK_FROM, S::KS_ROOK_TO);
    return 0;
  }
  if (x2 == QUEEN_SIDE) {
    castle<S>(nr, S::QS_KING, S::QS_ROOK_FROM, S::QS_ROOK_TO);
    return 0;
  }
  s8(&own)[16][2] = S::own();
  const s8 code = own[nr][0], from = own[nr][1];
  z[0] = code;
  z[1] = from;
  z[2] = PL[x2];
  z[3] = NO_VICTIM;
  WYJ[2] = 0;
  WYJ[3] = 0;
  PL[from] = 0;
  PL[x2] = code;
  own[nr][1] = x2;
  if (code != S::PAWN) {
    if (z[2] & S::ENEMY_BIT) {
      const s8 v = find_victim<S>(x2);
      if (v != NO_VICTIM) {
        z[3] = v;
        S::enemy()[v][0] = 0;
        S::enemy()[v][1] = 0;
      }
      return -WART[z[2]];
    }
    return 0;
  }
  if (rank_of(from) == S::START_RANK && rank_of(x2) == S::DOUBLE_RANK)
    WYJ[S::OWN_EP] = static_cast<s8>(x2 - S::FORWARD);
  if (x2 == z[4 + S::ENEMY_EP]) {
    const s8 passed = static_cast<s8>(x2 - S::FORWARD);
    const s8 v = find_victim<S>(passed);
    // A victim missing from the list leaves the move an ordinary step, so
    // that no entry is written that was never found.
    if (v != NO_VICTIM) {
      z[3] = v;
      PL[passed] = 0;
      S::enemy()[v][0] = 0;
      S::enemy()[v][1] = 0;
      return -WART[S::ENEMY_PAWN];
    }
  }
  int gain = 0;
  if (z[2] & S::ENEMY_BIT) {
    const s8 v = find_victim<S>(x2);
    if (v != NO_VICTIM) {
      z[3] = v;
      S::enemy()[v][0] = 0;
      S::enemy()[v][1] = 0;
    }
    gain = -WART[z[2]];
  }
  if (S::promotes(x2)) {
    own[nr][0] = S::QUEEN;
    PL[x2] = S::QUEEN;
    gain += WART[S::QUEEN] - WART[S::PAWN];
  }
  return gain;
}

template <class S>
void unmake(const s8* z, RUCH ruch) {
  const s8 nr = ruch.nr, x2 = ruch.napole;
  std::memcpy(WYJ, z + 4, 4);
  if (x2 == KING_SIDE) {
    uncastle<S>(nr, S::KS_KING, S::KS_ROOK_FROM, S::KS_ROOK_TO);
    return;
  }
  if (x2 == QUEEN_SIDE) {
    uncastle<S>(nr, S::QS_KING, S::QS_ROOK_FROM, S::QS_ROOK_TO);
    return;
  }
  s8(&own)[16][2] = S::own();
  PL[z[1]] = z[0];
  own[nr][0] = z[0];
  own[nr][1] = z[1];
  PL[x2] = z[2];
  if (z[3] == NO_VICTIM) return;
  s8(&enemy)[16][2] = S::enemy();
  if (x2 == z[4 + S::ENEMY_EP] && z[0] == S::PAWN) {
    const s8 passed = static_cast<s8>(x2 - S::FORWARD);
    enemy[z[3]][0] = S::ENEMY_PAWN;
    enemy[z[3]][1] = passed;
    PL[passed] = S::ENEMY_PAWN;
  } else {
    enemy[z[3]][0] = z[2];
    enemy[z[3]][1] = x2;
  }
}

}  // namespace

int ZROBRUCHB(s8* z, RUCH ruch) { return make<WhiteSide>(z, ruch); }
void SKASUJRUCHB(const s8* z, RUCH ruch) { unmake<WhiteSide>(z, ruch); }
int ZROBRUCHC(s8* z, RUCH ruch) { return make<BlackSide>(z, ruch); }
void SKASUJRUCHC(const s8* z, RUCH ruch) { unmake<BlackSide>(z, ruch); }

// ---- Position keys and draw tests ----------------------------------------

std::int32_t KEY[32][100];

void fill_key_table() {
  static constexpr s8 rows[12] = {W_PAWN, W_KNIGHT, W_BISHOP, W_ROOK, W_QUEEN, W_KING,
                                  B_PAWN, B_KNIGHT, B_BISHOP, B_ROOK, B_QUEEN, B_KING};
  std::memset(KEY, 0, sizeof KEY);
  for (int s = 0; s < 100; ++s)
    for (s8 row : rows) {
      const std::uint32_t r1 = static_cast<std::uint32_t>(rng_next());
      const std::uint32_t r2 = static_cast<std::uint32_t>(rng_next());
      KEY[row][s] = static_cast<std::int32_t>((r1 % (1u << 24)) + (r2 % 255) * (1u << 24));
    }
}

std::int32_t KLUCZ() {
  std::uint32_t key = 0;
  for (int i = 0; i < ILB; ++i) key += static_cast<std::uint32_t>(KEY[BP[i][0]][BP[i][1]]);
  for (int i = 0; i < ILC; ++i) key += static_cast<std::uint32_t>(KEY[CP[i][0]][CP[i][1]]);
  return static_cast<std::int32_t>(key);
}

std::int32_t board_key(const s8* plansza) {
  std::uint32_t key = 0;
  for (s8 s : TAB) {
    const s8 code = plansza[s];
    if (is_white_piece(code) || is_black_piece(code)) key += static_cast<std::uint32_t>(KEY[code][s]);
  }
  return static_cast<std::int32_t>(key);
}

bool czypotrojne(const std::int32_t* trasa, int c) {
  int count = 0;
  for (const std::int32_t* p = trasa - 2; *p != 0; p -= 2)
    if (*p == trasa[0]) ++count;
  return count >= c;
}

// Shared body of remisb / remisc: false on a pawn, rook or queen or on a
// second minor piece.
static bool cannot_win(const s8 (*list)[2], s8 count, s8 pawn, s8 knight, s8 bishop, s8 rook, s8 queen) {
  int minors = 0;
  for (int i = 0; i < count; ++i) {
    const s8 code = list[i][0];
    if (code == pawn || code == rook || code == queen) return false;
    if (code == knight || code == bishop)
      if (++minors > 1) return false;
  }
  return true;
}

bool remisb() { return cannot_win(BP, ILB, W_PAWN, W_KNIGHT, W_BISHOP, W_ROOK, W_QUEEN); }
bool remisc() { return cannot_win(CP, ILC, B_PAWN, B_KNIGHT, B_BISHOP, B_ROOK, B_QUEEN); }

// ---- Hash tables ---------------------------------------------------------

std::int32_t* HB = nullptr;
std::int32_t* HC = nullptr;

bool allocate_hash_tables() {
  std::free(HB);
  std::free(HC);
  // calloc of a block this large maps fresh zero pages: they cost no
  // resident memory until the search writes them.
  HB = static_cast<std::int32_t*>(std::calloc(1, HASH_BYTES));
  HC = static_cast<std::int32_t*>(std::calloc(1, HASH_BYTES));
  return HB != nullptr && HC != nullptr;
}

}  // namespace braskovel
