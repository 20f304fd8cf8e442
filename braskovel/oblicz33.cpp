#include "braskovel/oblicz33.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "braskovel/gen15.h"
#include "braskovel/ocenapoz4.h"
#include "core/clock.h"
#include "core/node_lists.h"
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

namespace {

// Key after the move ruch of side S, not yet made, from the key before it.
// It is KLUCZ's sum after the move: the mover's term moves (a promoted
// pawn's becomes the queen's), the victim's term goes (its list entry
// becomes {0, 0}, which adds KEY[0][0] = 0), and castling moves two terms.
// The lists agree with the board, as they do in every search position.
template <class S>
std::int32_t key_after(std::int32_t key, RUCH ruch) {
  std::uint32_t k = static_cast<std::uint32_t>(key);
  auto move_term = [&k](s8 code_from, s8 from, s8 code_to, s8 to) {
    k += static_cast<std::uint32_t>(KEY[code_to][to]) - static_cast<std::uint32_t>(KEY[code_from][from]);
  };
  const s8 nr = ruch.nr, x2 = ruch.napole;
  s8(&own)[16][2] = S::own();
  if (x2 == KING_SIDE || x2 == QUEEN_SIDE) {
    const bool king_side = x2 == KING_SIDE;
    move_term(S::KING, own[S::own_king()][1], S::KING, king_side ? S::KS_KING : S::QS_KING);
    move_term(S::ROOK, own[nr][1], S::ROOK, king_side ? S::KS_ROOK_TO : S::QS_ROOK_TO);
    return static_cast<std::int32_t>(k);
  }
  const s8 code = own[nr][0], from = own[nr][1];
  const bool pawn = code == S::PAWN;
  move_term(code, from, pawn && S::promotes(x2) ? S::QUEEN : code, x2);
  if (pawn && x2 == WYJ[S::ENEMY_EP])
    k -= static_cast<std::uint32_t>(KEY[S::ENEMY_PAWN][x2 - S::FORWARD]);
  else
    k -= static_cast<std::uint32_t>(KEY[PL[x2]][x2]);  // row 0, an empty square's, is zero
  return static_cast<std::int32_t>(k);
}

}  // namespace

std::int32_t key_afterb(std::int32_t key, RUCH ruch) { return key_after<WhiteSide>(key, ruch); }
std::int32_t key_afterc(std::int32_t key, RUCH ruch) { return key_after<BlackSide>(key, ruch); }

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

#ifdef FUZZ_BUILD
// Fuzz builds only: the entries written since the tables were last
// cleared, so that a process running many inputs can start each from empty
// tables at the cost of what the input before wrote.  When more were
// written than the log holds, both tables are cleared whole.
namespace {
constexpr int WRITTEN_CAPACITY = 1 << 16;
std::int32_t* written[WRITTEN_CAPACITY];
int written_count = 0;

void note_written(std::int32_t* entry) {
  if (written_count < WRITTEN_CAPACITY) written[written_count] = entry;
  ++written_count;
}

void clear_written() {
  if (written_count > WRITTEN_CAPACITY) {
    std::memset(HB, 0, HASH_BYTES);
    std::memset(HC, 0, HASH_BYTES);
  } else {
    for (int i = 0; i < written_count; ++i) std::memset(written[i], 0, HASH_WORDS * sizeof(std::int32_t));
  }
  written_count = 0;
}
}  // namespace
#endif

bool allocate_hash_tables() {
#ifdef FUZZ_BUILD
  if (HB != nullptr && HC != nullptr) {  // fuzz builds only: the pair is kept and emptied
    clear_written();
    return true;
  }
#endif
  std::free(HB);
  std::free(HC);
  // calloc of a block this large maps fresh zero pages: they cost no
  // resident memory until the search writes them.
  HB = static_cast<std::int32_t*>(std::calloc(1, HASH_BYTES));
  HC = static_cast<std::int32_t*>(std::calloc(1, HASH_BYTES));
  for (void* t : {static_cast<void*>(HB), static_cast<void*>(HC)}) {
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(t) + 4095) & ~std::uintptr_t{4095};
    madvise(reinterpret_cast<void*>(start), HASH_BYTES - (start - reinterpret_cast<std::uintptr_t>(t)), MADV_HUGEPAGE);
  }
  return HB != nullptr && HC != nullptr;
}


// ---- Search ----------------------------------------------------------------

const int REDUKCJA[20] = {500,  550,  600,  650,  700,  750,  800,  850,  900,  950,
                          1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350, 1400, 1450};
RUCH KILB[KILLER_ROWS][KILLER_SLOTS];
RUCH KILC[KILLER_ROWS][KILLER_SLOTS];
long L;

namespace {

// Margins of the search, in the units of WART.
constexpr int NULL_MARGIN = 30;        // static score this close to the bound tries a null move
constexpr int RENEW_MARGIN = 150;      // pawn structure renewed within this of the bound
constexpr int FUTILITY_MARGIN = 110;   // last-but-one ply prunes this far outside the bound
constexpr int EVEN_EXCHANGE = 50;      // mover and victim this close in value: even exchange
constexpr int GOOD_CAPTURE = -50;      // capture-sort scores above this are tried before killers
constexpr unsigned EXTENSION_POINTS = 5;  // extensions only while fewer points are spent
constexpr int KING_CAPTURE_LAST = 10001;  // king capture found at the last ply
constexpr int ORDERING_PATH = 32;      // key path of an ordering search
constexpr int KILLER_SHIFT = 19;       // killer slots moved between iterations

// Everything in which the two colours' searches differ but the rule.
template <bool W>
struct Strona {
  static constexpr s8 PAWN = W ? W_PAWN : B_PAWN;
  static constexpr s8 KING = W ? W_KING : B_KING;
  static constexpr s8 ENEMY_PAWN = W ? B_PAWN : W_PAWN;
  static s8 (&own())[16][2] { if constexpr (W) return BP; else return CP; }
  static std::int32_t* table() { if constexpr (W) return HB; else return HC; }
  static RUCH (&killers())[KILLER_ROWS][KILLER_SLOTS] { if constexpr (W) return KILB; else return KILC; }
  // The mover attacks the enemy king (the enemy is in check, or the move
  // into this node left the own king en prise for the side to move).
  static bool attacks_enemy_king() {
    if constexpr (W) return ODBICIAB(PL, CP[KROLC][1]); else return ODBICIAC(PL, BP[KROLB][1]);
  }
  static bool own_king_attacked() {
    if constexpr (W) return ODBICIAC(PL, BP[KROLB][1]); else return ODBICIAB(PL, CP[KROLC][1]);
  }
  static bool enemy_attacks(s8 square) {
    if constexpr (W) return ODBICIAC(PL, square); else return ODBICIAB(PL, square);
  }
  static int generate(RUCH* ru, RUCH* bi, int* ilb) {
    if constexpr (W) return SUPERRUCHYB(PL, BP, ru, bi, WYJ, ilb); else return SUPERRUCHYC(PL, CP, ru, bi, WYJ, ilb);
  }
  static int make(s8* z, RUCH m) { if constexpr (W) return ZROBRUCHB(z, m); else return ZROBRUCHC(z, m); }
  static void unmake(const s8* z, RUCH m) { if constexpr (W) SKASUJRUCHB(z, m); else SKASUJRUCHC(z, m); }
  static void set_move_count(int n) { if constexpr (W) ILOSCPOLB = n; else ILOSCPOLC = n; }
  static std::int32_t key_after_move(std::int32_t key, RUCH m) {
    if constexpr (W) return key_after<WhiteSide>(key, m); else return key_after<BlackSide>(key, m);
  }
  // a is better than b for this side.
  static bool better(int a, int b) { return W ? a > b : a < b; }
};

inline bool is_castling(RUCH m) { return m.napole == KING_SIDE || m.napole == QUEEN_SIDE; }

inline void mark(s8 (*path)[2], s8 marker) {
  path[0][0] = marker;
  path[0][1] = marker;
}

// Hash entry of a key in a table: the low 23 bits of the key pick it.
inline std::int32_t* hash_entry(std::int32_t* table, std::int32_t key) {
  return table + HASH_WORDS * (static_cast<std::uint32_t>(key) & (HASH_ENTRIES - 1));
}

// Writes an entry unless it holds this position from a deeper search
// (depth is the stored depth read when the node was entered).
inline void hash_store(std::int32_t* entry, std::int32_t key, s8 ply, int depth, int value,
                       std::uint32_t bound, std::uint32_t move_bits) {
  if (entry[0] != key || ply >= depth) {
#ifdef FUZZ_BUILD
    note_written(entry);
#endif
    entry[0] = key;
    entry[1] = value;
    entry[2] = static_cast<std::int32_t>(static_cast<std::uint8_t>(ply) | bound | move_bits);
  }
}

// Bits 16-31 of word 2 for a move from square from to target to.
inline std::uint32_t move_bits(s8 from, s8 to) {
  return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(from)) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(to)) << 24);
}

// Repeated passes over neighbouring pairs until none swaps; a later entry
// passes an earlier one only when strictly better (higher, or lower when
// lowest_first), so equal scores keep their order.
void bubble_sort(RUCH* ru, int* score, int a, bool lowest_first) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < a; ++i)
      if (lowest_first ? score[i + 1] < score[i] : score[i + 1] > score[i]) {
        std::swap(score[i], score[i + 1]);
        std::swap(ru[i], ru[i + 1]);
        swapped = true;
      }
  }
}

// Depth of the ordering search of a node at ply >= 7 without a hash move.
constexpr s8 ordering_depth(s8 ply) {
  return ply >= 14 ? 6 : ply >= 12 ? 5 : ply >= 10 ? 4 : ply >= 8 ? 3 : 2;
}

// Piece-square table of a White / Black piece code for the current phase
// (the king has none here).
inline const s8* white_table(s8 code) {
  switch (code) {
    case W_PAWN: return OCPIONB;
    case W_KNIGHT: return OCSKOCB;
    case W_BISHOP: return OCGONCB;
    case W_ROOK: return OCWIEZB;
    case W_QUEEN: return OCHETMB;
    default: return nullptr;
  }
}
inline const s8* black_table(s8 code) {
  switch (code) {
    case B_PAWN: return OCPIONC;
    case B_KNIGHT: return OCSKOCC;
    case B_BISHOP: return OCGONCC;
    case B_ROOK: return OCWIEZC;
    case B_QUEEN: return OCHETMC;
    default: return nullptr;
  }
}

template <bool W>
int oblicz(s8 ply, int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], std::int32_t* trasa,
           std::int32_t key);

template <bool W>
int oblicz_ply1(int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], int przedluz);

template <bool W>
int iteracjasort(s8 depth, RUCH* ru, int a, int rodzaj) {
  using S = Strona<W>;
  FLAGA flaga{};
  flaga.iteracyjne = true;
  std::int32_t trasa[ORDERING_PATH] = {};
  s8 droga[DROGA][2];
  int score[ROZMIARLISTY];
  if (a > ROZMIARLISTY) a = ROZMIARLISTY;
  int best = W ? -OKNO : OKNO;
  const std::int32_t key = KLUCZ();
  for (int b = 0; b < a; ++b) {
    const std::int32_t child = S::key_after_move(key, ru[b]);
    s8 zap[ZAP_SIZE];
    int e = S::make(zap, ru[b]);
    if constexpr (W)
      e = oblicz<false>(depth, e, rodzaj ? best : -OKNO, OKNO, flaga, droga, trasa + 1, child);
    else
      e = oblicz<true>(depth, e, -OKNO, rodzaj ? best : OKNO, flaga, droga, trasa + 1, child);
    S::unmake(zap, ru[b]);
    if (guard_tripped()) return best;  // out of time: the list stays in its order
    score[b] = e;
    if (S::better(e, best)) best = e;
  }
  bubble_sort(ru, score, a, !W);
  return score[0];
}

template <bool W>
int sortbic(RUCH* ru, int a) {
  using S = Strona<W>;
  if (a > SORTBIC_MAX) a = SORTBIC_MAX;
  int score[SORTBIC_MAX];
  for (int i = 0; i < a; ++i) {
    const s8 to = ru[i].napole;
    // A castling move can reach this range behind a hash move: it has no
    // target square to look at and scores as a quiet move.
    if (is_castling(ru[i])) {
      score[i] = 0;
      continue;
    }
    const int victim = WART[PL[to]];
    const int mover = WART[S::own()[ru[i].nr][0]];
    score[i] = W ? -victim : victim;
    if (S::enemy_attacks(to)) score[i] += W ? -mover : mover;
  }
  bubble_sort(ru, score, a, false);
  int good = 0;
  for (int i = 0; i < a; ++i)
    if (score[i] > GOOD_CAPTURE) ++good;
  return good;
}

template <bool W>
void wstawkillers(RUCH ruch, int ilk, s8 ply) {
  RUCH* row = Strona<W>::killers()[static_cast<std::uint8_t>(ply)];
  int j = 0;
  while (j <= ilk - 2 && !(row[j] == ruch)) ++j;
  for (int i = j <= ilk - 2 ? j : ilk - 1; i > 0; --i) row[i] = row[i - 1];
  row[0] = ruch;
}

template <bool W>
int przedluzenie(s8 ply, int b, const FLAGA& flaga, FLAGA& flaga2, s8 mover, s8 victim, s8 to,
                 int estimate, int bound) {
  using S = Strona<W>;
  const bool capture = victim != EMPTY;
  const int sum = WART[mover] + WART[victim];
  flaga2.ostatniebicie = capture && sum > -EVEN_EXCHANGE && sum < EVEN_EXCHANGE ? static_cast<std::uint8_t>(to) : 0;
  int przedluz = 0;
  if (flaga.przedluzenia < EXTENSION_POINTS && !flaga.iteracyjne && S::attacks_enemy_king()) {
    przedluz = 1;
    flaga2.przedluzenia += 1;
  }
  if (ply > 3 && przedluz == 0 && !flaga.redukcja && b > 0 &&
      (W ? estimate + REDUKCJA[ply - 4] < bound : estimate - REDUKCJA[ply - 4] > bound)) {
    flaga2.redukcja = true;
    przedluz = -1;
  } else if (przedluz == 0 && capture && flaga.przedluzenia < EXTENSION_POINTS &&
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(to)) == flaga.ostatniebicie) {
    // A recapture that does not give away material (values compared as
    // sizes), or one the enemy cannot answer on the square.
    const bool cheap = W ? WART[mover] < -WART[victim] + EVEN_EXCHANGE
                         : -WART[mover] < WART[victim] + EVEN_EXCHANGE;
    if (cheap || !S::enemy_attacks(to)) {
      flaga2.przedluzenia += 2;
      przedluz = 1;
    }
  }
  if (mover == S::PAWN && przedluz <= 0 && rank_of(to) == (W ? 6 : 3) &&
      (ply == 3 || (ply == 4 && flaga.przedluzenia < EXTENSION_POINTS))) {
    flaga2.przedluzenia += 2;
    przedluz = 1;
  }
  return przedluz;
}

// key is the position's KLUCZ, passed down from the parent.
template <bool W>
int oblicz(s8 ply, int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], std::int32_t* trasa,
           std::int32_t key) {
  using S = Strona<W>;
  if (guard_poll()) return 0;  // the move choice is out of time: its caller unwinds
  if (S::attacks_enemy_king()) {
    mark(sdroga, ZNAK_MAT);
    return W ? MAT + ply : -MAT - ply;
  }

  std::int32_t* entry = hash_entry(S::table(), key);
  const int depth = entry[2] & 0xFF;
  std::uint32_t bound = W ? H_UPPER : H_LOWER;
  const bool recording = flaga.pusty == 0 && !flaga.iteracyjne;

  if (recording) {
    trasa[0] = key;
    if (czypotrojne(trasa, 1)) {
      mark(sdroga, ZNAK_REMIS);
      return 0;
    }
  }

  if constexpr (W) {
    if (remisb()) {
      if (alfa >= 0) {
        mark(sdroga, ZNAK_REMIS);
        return 0;
      }
      beta = 0;
    }
  } else {
    if (remisc()) {
      if (beta <= 0) {
        mark(sdroga, ZNAK_REMIS);
        return 0;
      }
      alfa = 0;
    }
  }

  if (entry[0] == key && ply <= depth) {
    const int value = entry[1];
    const std::uint32_t stored = static_cast<std::uint32_t>(entry[2]);
    if (stored & H_EXACT) {
      mark(sdroga, ZNAK_HT);
      return value;
    }
    if ((stored & H_UPPER) && value <= alfa) {
      mark(sdroga, ZNAK_HT);
      return alfa;
    }
    if ((stored & H_LOWER) && value >= beta) {
      mark(sdroga, ZNAK_HT);
      return beta;
    }
    if ((stored & H_LOWER) && value > alfa) alfa = value;
    if ((stored & H_UPPER) && value < beta) beta = value;
  }

  int w = W ? -OKNO : OKNO;
  s8 pionb[8], pionc[8];
  const int ocpion = OCPION(PL, pionb, pionc);
  const int le = OCPOZ(PL, BP, CP, pionb, pionc);

  // Null move: the side to move passes, and a reduced search with a
  // one-point window at the bound decides whether the node is already
  // good enough.  Each side passes only when the other has not, or when
  // the other's pass lies above its own.
  if constexpr (W) {
    if ((flaga.pusty == 0 || flaga.pusty == 2) && ILC > 3) {
      int e = d + le + ocpion;
      if (e >= beta - NULL_MARGIN) {
        FLAGA flaga2 = flaga;
        flaga2.pusty = 1;
        if (ply == 2) {
          if (e >= beta) e = TYLKOBICIAC(PL, CP, WYJ, beta - 1, e);
        } else if (ply == 3) {
          if (e >= beta) e = oblicz_ply1<false>(e, beta - 1, beta, flaga2, sdroga, 0);
        } else {
          e = oblicz<false>(static_cast<s8>(ply == 4 ? 2 : ply - 3), d, beta - 1, beta, flaga2, sdroga, trasa + 1, key);
        }
        if (e >= beta) {
          std::memset(sdroga, 0, 2 * static_cast<std::size_t>(ply));
          return e;
        }
      }
    }
  } else {
    if ((flaga.pusty == 0 || flaga.pusty == 1) && ILB > 3) {
      int e = d + le + ocpion;
      if (e <= alfa + NULL_MARGIN) {
        FLAGA flaga2 = flaga;
        flaga2.pusty = 2;
        if (ply == 2) {
          if (e <= alfa) e = TYLKOBICIAB(PL, BP, WYJ, alfa + 1, e);
        } else if (ply == 3) {
          if (e <= alfa) e = oblicz_ply1<true>(e, alfa, alfa + 1, flaga2, sdroga, 0);
        } else {
          e = oblicz<true>(static_cast<s8>(ply == 4 ? 2 : ply - 3), d, alfa, alfa + 1, flaga2, sdroga, trasa + 1, key);
        }
        if (e <= alfa) {
          std::memset(sdroga, 0, 2 * static_cast<std::size_t>(ply));
          return e;
        }
      }
    }
  }

  const int ilk = ply > 7 ? 20 : 3 * ply + 2;
  int k = 0;

  RUCH lista[ROZMIARLISTY], ciche[ROZMIARLISTY];
  int m = 0;
  const int quiet = S::generate(ciche, lista, &m);
  if (quiet < 0) {
    if (recording) mark(sdroga, ZNAK_MAT);
    return W ? MAT + ply : -MAT - ply;
  }
  const int n = append_moves(lista, m, ROZMIARLISTY, ciche, quiet);
  if (n == 0) {
    if (recording) mark(sdroga, ZNAK_PAT);
    return 0;
  }
  S::set_move_count(n);

  s8(&own)[16][2] = S::own();
  int g = 0;
  std::uint32_t hash_move = 0;  // the entry's move bits, stored again when nothing improves
  if (n > 1) {
    if (entry[0] == key) {
      hash_move = static_cast<std::uint32_t>(entry[2]) & 0xFFFF0000u;
      const std::uint8_t from = static_cast<std::uint8_t>(hash_move >> 16);
      const std::uint8_t to = static_cast<std::uint8_t>(hash_move >> 24);
      for (int i = 0; i < n; ++i)
        if (static_cast<std::uint8_t>(own[lista[i].nr][1]) == from &&
            static_cast<std::uint8_t>(lista[i].napole) == to) {
          const RUCH first = lista[i];
          for (int j = i; j > 0; --j) lista[j] = lista[j - 1];
          lista[0] = first;
          g = 1;
          break;
        }
    } else if (ply >= 7) {
      iteracjasort<W>(ordering_depth(ply), lista, n, 1);
      g = 1;
    }
  }
  if (ply < 7 && m > 0) g += sortbic<W>(lista + g, m == n ? n - g : m);

  RUCH (&kil)[KILLER_ROWS][KILLER_SLOTS] = S::killers();
  std::uint32_t best_move = hash_move;
  s8 droga[DROGA][2];
  for (int b = 0; b < n; ++b) {
    ++L;
    if (b >= g) {
      while (k < ilk) {
        const RUCH killer = kil[ply][k];
        ++k;
        if (killer.napole == 0) continue;  // an empty slot matches no move
        const int i = find_move(lista, b, n, killer);
        if (i < n) {
          std::swap(lista[i], lista[b]);
          break;
        }
      }
      if (k == ilk) {
        if (ply == PLY && ply > 7) iteracjasort<W>(static_cast<s8>(ply - 5), lista + b, n - b, 0);
        ++k;
      }
    }

    const RUCH ruch = lista[b];
    const bool castling = is_castling(ruch);
    const s8 from = own[ruch.nr][1];
    const s8 mover = own[ruch.nr][0];
    const s8 to = ruch.napole;
    const s8 victim = castling ? EMPTY : PL[to];
    // The child's key; the last-but-one ply's children have no hash entry.
    const std::int32_t child = ply > 2 ? S::key_after_move(key, ruch) : 0;
    s8 zap[ZAP_SIZE];
    const int h = d + S::make(zap, ruch);
    FLAGA flaga2 = flaga;
    droga[0][0] = droga[0][1] = 0;  // a pruned move has no continuation
    int e;
    if (ply == 2) {
      // Two plies from the horizon: the evaluation is renewed only as far
      // as the move can change it, and hopeless moves are not searched.
      int przedluz = 0;
      if (mover == S::PAWN && (W ? to >= 71 : to <= 28))
        przedluz = 1;
      else if (S::attacks_enemy_king())
        przedluz = 1;
      const s8* pb = pionb;
      const s8* pc = pionc;
      int ocp = ocpion;
      s8 pionbb[8], pioncc[8];
      if (!castling && (mover == S::PAWN || mover == S::KING || victim == S::ENEMY_PAWN) &&
          ((W ? le + h + ocp > alfa - RENEW_MARGIN : le + h + ocp < beta + RENEW_MARGIN) || przedluz == 1)) {
        ocp = OCPION(PL, pionbb, pioncc);
        pb = pionbb;
        pc = pioncc;
      }
      e = le + h + ocp;
      if (!((W ? e <= alfa - FUTILITY_MARGIN : e >= beta + FUTILITY_MARGIN) && przedluz == 0)) {
        e = OCPOZ(PL, BP, CP, pb, pc) + h + ocp;
        if (przedluz == 1 || (W ? e > alfa : e < beta)) e = oblicz_ply1<!W>(e, alfa, beta, flaga2, droga, przedluz);
      }
    } else {
      // The child will look up its hash entry first thing: start loading it.
      __builtin_prefetch(hash_entry(Strona<!W>::table(), child));
      const int przedluz = przedluzenie<W>(ply, b, flaga, flaga2, mover, victim, to, le + h + ocpion, W ? alfa : beta);
      if (przedluz == -1) {
        if constexpr (W) {
          e = oblicz<false>(static_cast<s8>(ply - 2), h, alfa, alfa + 1, flaga2, droga, trasa + 1, child);
          if (e > alfa) e = oblicz<false>(static_cast<s8>(ply - 1), h, alfa, beta, flaga2, droga, trasa + 1, child);
        } else {
          e = oblicz<true>(static_cast<s8>(ply - 2), h, beta - 1, beta, flaga2, droga, trasa + 1, child);
          if (e < beta) e = oblicz<true>(static_cast<s8>(ply - 1), h, alfa, beta, flaga2, droga, trasa + 1, child);
        }
      } else {
        e = oblicz<!W>(static_cast<s8>(ply - 1 + przedluz), h, alfa, beta, flaga2, droga, trasa + 1, child);
      }
    }
    S::unmake(zap, ruch);
    if (guard_tripped()) return 0;  // out of time: nothing stored, no killer

    if (S::better(e, w)) {
      w = e;
      if (recording) {
        sdroga[0][0] = from;
        sdroga[0][1] = to;
        std::memcpy(sdroga + 1, droga, sizeof(droga[0]) * DROGA_KOPIA);
      }
    }
    if (W ? e >= beta : e <= alfa) {
      if (!flaga.iteracyjne) hash_store(entry, key, ply, depth, W ? beta : alfa, W ? H_LOWER : H_UPPER, move_bits(from, to));
      if (b >= g || ply > 6) wstawkillers<W>(ruch, ilk, ply);
      return e;
    }
    if (W ? e > alfa : e < beta) {
      if constexpr (W) alfa = e; else beta = e;
      bound = H_EXACT;
      best_move = move_bits(from, to);
    }
  }

  // Every move lost the king: mate when the king stands attacked now,
  // otherwise stalemate.
  if (w == (W ? -(MAT + ply - 1) : MAT + ply - 1) && !S::own_king_attacked()) {
    if (recording) mark(sdroga, ZNAK_PAT);
    return 0;
  }
  if (!flaga.iteracyjne) hash_store(entry, key, ply, depth, W ? alfa : beta, bound, best_move);
  return w;
}

template <bool W>
int oblicz_ply1(int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], int przedluz) {
  using S = Strona<W>;
  const bool recording = flaga.pusty == 0 && !flaga.iteracyjne;
  if (recording) mark(sdroga, 0);
  if ((W ? d >= beta : d <= alfa) && przedluz == 0) return d;
  if (recording) mark(sdroga, ZNAK_ZLEBICIA);
  int w = W ? -OKNO : OKNO;

  RUCH lista[ROZMIARLISTY], ciche[ROZMIARLISTY];
  int m = 0;
  const int quiet = S::generate(ciche, lista, &m);
  if (quiet < 0) {
    if (recording) mark(sdroga, ZNAK_MAT);
    return W ? KING_CAPTURE_LAST : -KING_CAPTURE_LAST;
  }
  const int n = append_moves(lista, m, ROZMIARLISTY, ciche, quiet);
  if (n == 0) {
    if (recording) mark(sdroga, ZNAK_PAT);
    return 0;
  }
  // Even a queen won would not reach the bound.
  if constexpr (W) {
    if (alfa + WART[B_QUEEN] > d) return alfa - 1;
  } else {
    if (beta + WART[W_QUEEN] < d) return beta + 1;
  }

  s8(&own)[16][2] = S::own();
  for (int b = 0; b < n; ++b) {
    // Quiet moves only when no capture reached the static score.  White
    // counts the move before this test, Black after it.
    if constexpr (W) {
      ++L;
      if (b >= m && w >= d) return w;
    } else {
      if (b >= m && w <= d) return w;
      ++L;
    }
    const RUCH ruch = lista[b];
    const bool castling = is_castling(ruch);
    const s8 from = own[ruch.nr][1];
    const s8 mover = own[ruch.nr][0];
    const s8 to = ruch.napole;
    const s8 victim = castling ? EMPTY : PL[to];
    s8 zap[ZAP_SIZE];
    int e = d + S::make(zap, ruch);
    if constexpr (W) {
      if (const s8* t = black_table(victim)) e += t[to];
      if (!castling)
        if (const s8* t = white_table(mover)) e += t[to] - t[from];
      if (e > alfa) e = TYLKOBICIAC(PL, CP, WYJ, alfa, e);
    } else {
      if (const s8* t = white_table(victim)) e -= t[to];
      if (!castling)
        if (const s8* t = black_table(mover)) e -= t[to] - t[from];
      if (e < beta) e = TYLKOBICIAB(PL, BP, WYJ, beta, e);
    }
    S::unmake(zap, ruch);
    if (S::better(e, w)) {
      w = e;
      if (recording) {
        sdroga[0][0] = from;
        sdroga[0][1] = to;
        sdroga[1][0] = sdroga[1][1] = 0;
      }
    }
    if constexpr (W) {
      if (e >= beta) return e;
      if (e > alfa) alfa = e;
    } else {
      if (e <= alfa) return e;
      if (e < beta) beta = e;
    }
  }
  return w;
}

}  // namespace

int OBLICZB(s8 ply, int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], std::int32_t* trasa) {
  return oblicz<true>(ply, d, alfa, beta, flaga, sdroga, trasa, KLUCZ());
}
int OBLICZC(s8 ply, int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], std::int32_t* trasa) {
  return oblicz<false>(ply, d, alfa, beta, flaga, sdroga, trasa, KLUCZ());
}
int OBLICZBPLY1(int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], int przedluz) {
  return oblicz_ply1<true>(d, alfa, beta, flaga, sdroga, przedluz);
}
int OBLICZCPLY1(int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], int przedluz) {
  return oblicz_ply1<false>(d, alfa, beta, flaga, sdroga, przedluz);
}
int ITERACJASORTB(s8 depth, RUCH* ru, int a, int rodzaj) { return iteracjasort<true>(depth, ru, a, rodzaj); }
int ITERACJASORTC(s8 depth, RUCH* ru, int a, int rodzaj) { return iteracjasort<false>(depth, ru, a, rodzaj); }
int SORTBICB(RUCH* ru, int a) { return sortbic<true>(ru, a); }
int SORTBICC(RUCH* ru, int a) { return sortbic<false>(ru, a); }
void WSTAWKILLERSB(RUCH ruch, int ilk, s8 ply) { wstawkillers<true>(ruch, ilk, ply); }
void WSTAWKILLERSC(RUCH ruch, int ilk, s8 ply) { wstawkillers<false>(ruch, ilk, ply); }
int przedluzenieb(s8 ply, int b, const FLAGA& flaga, FLAGA& flaga2, s8 mover, s8 victim, s8 to,
                  int estimate, int bound) {
  return przedluzenie<true>(ply, b, flaga, flaga2, mover, victim, to, estimate, bound);
}
int przedluzeniec(s8 ply, int b, const FLAGA& flaga, FLAGA& flaga2, s8 mover, s8 victim, s8 to,
                  int estimate, int bound) {
  return przedluzenie<false>(ply, b, flaga, flaga2, mover, victim, to, estimate, bound);
}

void przesun_killery(int ply) {
  for (int g = ply < KILLER_ROWS - 1 ? ply : KILLER_ROWS - 1; g >= 3; --g)
    for (int i = 0; i < KILLER_SHIFT; ++i) {
      KILB[g][i] = KILB[g - 1][i];
      KILC[g][i] = KILC[g - 1][i];
    }
}

}  // namespace braskovel
