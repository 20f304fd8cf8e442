#include "braskovel/braskovel.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "braskovel/bib4.h"
#include "braskovel/gen15.h"
#include "braskovel/ocenapoz4.h"
#include "braskovel/oblicz33.h"
#include "core/book.h"
#include "core/clock.h"
#include "core/geometry.h"
#include "core/move_lists.h"
#include "core/position_file.h"
#include "core/protocol.h"
#include "core/random.h"
#include "core/records.h"

namespace braskovel {

int R;
s8 PLZAP[HISTORY][100];
s8 WYJZAP[HISTORY][4];
std::int32_t TRASA[TRASA_SIZE];
long TB, TC;

// ---- List rebuild --------------------------------------------------------

namespace {

// Material units of each piece code for the value scaling (kings 0); the
// full starting set adds up to FULL_MATERIAL.
constexpr int material_units(s8 code) {
  switch (code & 7) {
    case 1: return 1;   // pawn
    case 2: return 3;   // knight
    case 3: return 3;   // bishop
    case 4: return 6;   // rook
    case 5: return 11;  // queen
    default: return 0;  // king
  }
}
constexpr int FULL_MATERIAL = 86;

}  // namespace

void skroctablice() {
  std::memset(BP, LIST_FILLER, sizeof BP);
  std::memset(CP, LIST_FILLER, sizeof CP);
  for (int s = 0; s < 100; ++s)
    if (rank_of(s) == 0 || rank_of(s) == 9 || file_of(s) == 0 || file_of(s) == 9) PL[s] = BORDER;

  int material = 0;
  ILB = 0;
  for (int k = 0; k < 64; ++k) {
    const s8 s = TAB[k], code = PL[s];
    if (!is_white_piece(code)) continue;
    material += material_units(code);
    if (ILB == 16) continue;  // a 17th piece cannot be listed
    if (code == W_KING) KROLB = ILB;
    BP[ILB][0] = code;
    BP[ILB][1] = s;
    ++ILB;
  }
  ILC = 0;
  for (int k = 63; k >= 0; --k) {
    const s8 s = TAB[k], code = PL[s];
    if (!is_black_piece(code)) continue;
    material += material_units(code);
    if (ILC == 16) continue;
    if (code == B_KING) KROLC = ILC;
    CP[ILC][0] = code;
    CP[ILC][1] = s;
    ++ILC;
  }

  const float m = static_cast<float>(material) / FULL_MATERIAL;
  WART[0] = 0;
  WART[W_KING] = 10000;
  WART[W_PAWN] = static_cast<int>(100 - 20 * m);
  WART[W_KNIGHT] = static_cast<int>(290 + 50 * m);
  WART[W_BISHOP] = static_cast<int>(320 + 30 * m);
  WART[W_ROOK] = 500;
  WART[W_QUEEN] = 950;
  WART[B_KING] = -10000;
  WART[B_PAWN] = static_cast<int>(20 * m - 100);
  WART[B_KNIGHT] = static_cast<int>(-290 - 50 * m);
  WART[B_BISHOP] = static_cast<int>(-320 - 30 * m);
  WART[B_ROOK] = -500;
  WART[B_QUEEN] = -950;

  // Rights: value 1 needs the rook on h1 (h8), value 2 the rook on a1 (a8).
  if (PL[85] != B_KING) WYJ[1] = 0;
  if (PL[81] != B_ROOK) WYJ[1] &= 1;
  if (PL[88] != B_ROOK) WYJ[1] &= 2;
  if (PL[15] != W_KING) WYJ[0] = 0;
  if (PL[11] != W_ROOK) WYJ[0] &= 1;
  if (PL[18] != W_ROOK) WYJ[0] &= 2;
}

// ---- History and key window ----------------------------------------------

void after_move() {
  ++R;
  TRASA[0] = 0;
  TRASA[1] = 0;
  for (int k = 3; k <= TRASA_NOW; ++k) TRASA[k - 1] = TRASA[k];
  TRASA[TRASA_NOW] = KLUCZ();
  if (R < HISTORY) {
    std::memcpy(PLZAP[R], PL, sizeof PL);
    std::memcpy(WYJZAP[R], WYJ, sizeof WYJ);
  }
}

void rebuild_key_window() {
  // Only positions reached by a move enter the window, never the one a
  // game started from, so plies 1 .. R fill it from entry 40 backwards.
  for (int k = 0; k <= TRASA_NOW; ++k) TRASA[k] = 0;
  for (int k = 0; k + 2 <= TRASA_NOW; ++k) {
    const int ply = R - k;
    if (ply < 1) break;
    TRASA[TRASA_NOW - k] = board_key(PLZAP[ply]);
  }
}

// ---- Move choice ---------------------------------------------------------

long time_budget(long clock, int r) { return r < 40 ? clock / 40 : clock / 35; }

namespace {

// Legal root moves at most; a position with more keeps the first ones.
constexpr int ROOT_CAPACITY = 128;
// The book is asked while fewer plies than this have been played, and it
// has nothing to offer after ply BOOK_LAST.
constexpr int BOOK_PLIES = 40, BOOK_LAST = 30;
constexpr int BOOK_CAPACITY = 100000;
// Depths 2 .. MIN_DEPTH - 1 are always searched; MAX_DEPTH is never reached.
constexpr int FIRST_DEPTH = 2, MIN_DEPTH = 6, MAX_DEPTH = 20;
// A score this large for the engine is a mate found: no deeper search.
constexpr int MATE_FOUND = 9000;
// The full-pass limit is this part of the budget.
constexpr long FULL_PASS_PART = 20;
// First record field after a search.
constexpr int SEARCHED = 19;

template <bool W>
struct Root {
  static constexpr s8 KING_HOME = W ? 15 : 85;
  static s8 (&own())[16][2] { if constexpr (W) return BP; else return CP; }
  static int make(s8* z, RUCH m) { if constexpr (W) return ZROBRUCHB(z, m); else return ZROBRUCHC(z, m); }
  static void unmake(const s8* z, RUCH m) { if constexpr (W) SKASUJRUCHB(z, m); else SKASUJRUCHC(z, m); }
  static bool own_king_attacked() {
    if constexpr (W) return ODBICIAC(PL, BP[KROLB][1]); else return ODBICIAB(PL, CP[KROLC][1]);
  }
  // The child search of a root move: the other colour to move.
  static int search(int d, int alfa, int beta, s8 (*droga)[2]) {
    const FLAGA flaga{};
    if constexpr (W) return OBLICZC(PLY, d, alfa, beta, flaga, droga, &TRASA[TRASA_SEARCH]);
    else return OBLICZB(PLY, d, alfa, beta, flaga, droga, &TRASA[TRASA_SEARCH]);
  }
};

// Legal moves of the side to move into ru (at most `most`): captures then
// quiet moves, each in generation order, each made, kept when the own king
// is not attacked, and unmade.  The surplus is dropped only after that
// test, so a side with a legal move always has one here.  Returns their
// number.
template <bool W>
int legal_root_moves(RUCH* ru, int most) {
  RUCH all[MOST_MOVES];
  const int n = every_move(Root<W>::own(), W ? ILB : ILC, all,
                           [](const s8 (*one)[2], RUCH* ciche, RUCH* bicia, int* ilb) {
                             if constexpr (W) return SUPERRUCHYB(PL, one, ciche, bicia, WYJ, ilb);
                             else return SUPERRUCHYC(PL, one, ciche, bicia, WYJ, ilb);
                           });
  int a = 0;
  for (int k = 0; k < n && a < most; ++k) {
    const RUCH m = all[k];
    s8 zap[ZAP_SIZE];
    Root<W>::make(zap, m);
    const bool safe = !Root<W>::own_king_attacked();
    Root<W>::unmake(zap, m);
    if (safe) ru[a++] = m;
  }
  return a;
}

// Index in ru of the book's move, or -1 when the book has none that is
// legal here.  Castling is matched by its target alone.
template <bool W>
int book_move(const RUCH* ru, int a) {
  char ruch[4];
  if (R >= BOOK_PLIES || R > BOOK_LAST || !ksiazka2(ruch, R, BOOK_CAPACITY)) return -1;
  const s8 from = square_of_text(ruch[0], ruch[1]);
  s8 to = square_of_text(ruch[2], ruch[3]);
  if (from == Root<W>::KING_HOME && to == Root<W>::KING_HOME + 2) to = KING_SIDE;
  if (from == Root<W>::KING_HOME && to == Root<W>::KING_HOME - 2) to = QUEEN_SIDE;
  const bool castling = to == KING_SIDE || to == QUEEN_SIDE;
  for (int i = 0; i < a; ++i)
    if ((Root<W>::own()[ru[i].nr][1] == from && ru[i].napole == to) || (castling && ru[i].napole == to)) return i;
  return -1;
}

// Iterative deepening over the a legal moves in ru, reordered after every
// iteration; leaves the best move in ru[0] and returns its score, the
// thinking lines printed on the way.  t (hundredths used) and the killer
// rows are carried as the root's state.  When the clock guard trips, the
// iteration under way is dropped: ru and the score stay those of the last
// finished iteration (ru as generated and score 0 when none finished).
template <bool W>
int deepen(RUCH* ru, int a, long t1, long t2, long& t, char* ruchkomputera) {
  int wart[ROOT_CAPACITY] = {};
  s8 droga[DROGA][2], ndroga[DROGA][2];
  char sc[SCIEZKA_TEXT];
  bool tensam = true;
  RUCH najlepszy{0, 0};
  long since = 0;  // time of this iteration so far, for the thinking lines
  int best;
  int finished = 0;  // score of the last finished iteration
  if constexpr (W) ILOSCPOLB = a; else ILOSCPOLC = a;
  L = 0;
  PLY = FIRST_DEPTH;
  std::fflush(stdout);
  do {
    std::memset(droga, 0, sizeof droga);
    best = W ? -OKNO : OKNO;
    int w = 0;
    const bool full = t < t2;
    for (int b = 0; b < a; ++b) {
      const int okno = b == 0 ? 2 * OKNO : 1;
      std::memset(ndroga, 0, sizeof ndroga);
      const s8 from = Root<W>::own()[ru[b].nr][1];
      s8 zap[ZAP_SIZE];
      int h = OCENAMAT(PL);
      h += Root<W>::make(zap, ru[b]);
      int e;
      // Each move first with a one-point window beyond the best so far
      // (the first with the whole window); during a full pass the far end
      // stays open so that every move gets a true score for the ordering.
      if constexpr (W) {
        e = Root<W>::search(h, full ? -OKNO : best, best + okno, ndroga);
        if (!guard_tripped() && e >= best + okno) {
          std::memset(ndroga, 0, sizeof ndroga);
          e = Root<W>::search(h, best, OKNO, ndroga);
        }
      } else {
        e = Root<W>::search(h, best - okno, full ? OKNO : best, ndroga);
        if (!guard_tripped() && e <= best - okno) {
          std::memset(ndroga, 0, sizeof ndroga);
          e = Root<W>::search(h, -OKNO, best, ndroga);
        }
      }
      Root<W>::unmake(zap, ru[b]);
      if (guard_tripped()) break;
      wart[b] = full ? e : 0;
      if (W ? e > best : e < best) {
        best = e;
        w += W ? 1 : -1;
        if (!full) wart[b] = w;
        droga[0][0] = from;
        droga[0][1] = ru[b].napole;
        std::memcpy(droga + 1, ndroga, sizeof(ndroga[0]) * DROGA_KOPIA);
        sciezka(PL, sc, droga, ruchkomputera);
        since += CZAS();
        std::printf("%d %d %lu %lu %d ", PLY, W ? best : -best, static_cast<unsigned long>(t + since),
                    static_cast<unsigned long>(L), b);
        if (t <= t2) std::printf("x");
        std::printf("%s\n", sc);
        std::fflush(stdout);
      }
    }
    if (guard_tripped()) {
      t += since + CZAS();
      break;
    }
    finished = best;
    // Best first for the side to move; equal values keep their order.
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (int i = 0; i + 1 < a; ++i)
        if (W ? wart[i + 1] > wart[i] : wart[i + 1] < wart[i]) {
          std::swap(wart[i], wart[i + 1]);
          std::swap(ru[i], ru[i + 1]);
          swapped = true;
        }
    }
    if (PLY == FIRST_DEPTH) najlepszy = ru[0];
    if (!(ru[0] == najlepszy)) tensam = false;
    ++PLY;
    przesun_killery(PLY);
    t += since + CZAS();
    since = 0;
#ifdef FUZZ_SHALLOW_SEARCH
    if (PLY > FIRST_DEPTH) break;  // fuzz builds only: no deepening past depth 2, so inputs run fast
#endif
  } while (PLY < MIN_DEPTH || (t <= t1 && PLY < MAX_DEPTH && (W ? best < MATE_FOUND : best > -MATE_FOUND) &&
                               (t < t1 / 2 || !tensam)));
  return finished;
}

template <bool W>
bool ruchkomputer(char* ruchkomputera) {
  CZAS();
  arm_guard(W ? TB : TC);
  long t = 0;
  RUCH ru[ROOT_CAPACITY];
  const int a = legal_root_moves<W>(ru, ROOT_CAPACITY);
  // No legal move: the game is over, and the result is said instead of a move.
  if (a == 0) {
    if constexpr (W) std::printf(ODBICIAC(PL, BP[KROLB][1]) ? "0-1 {Black mates}\n" : "1/2-1/2 {Stalemate}\n");
    else std::printf(ODBICIAB(PL, CP[KROLC][1]) ? "1-0 {White mates}\n" : "1/2-1/2 {Stalemate}\n");
    disarm_guard();
    return false;
  }
  const int zksiazki = book_move<W>(ru, a);
  const long t1 = time_budget(W ? TB : TC, R);
  const long t2 = t1 / FULL_PASS_PART;

  int p = 0, first = SEARCHED, score = 0;
  if (a > 1 && zksiazki >= 0) {
    p = zksiazki;
    first = zksiazki;
  } else if (a > 1) {
    const int best = deepen<W>(ru, a, t1, t2, t, ruchkomputera);
    score = W ? best : -best;
  }

  s8 droga[DROGA][2] = {};
  char sc[SCIEZKA_TEXT];
  droga[0][0] = Root<W>::own()[ru[p].nr][1];
  droga[0][1] = ru[p].napole;
  sciezka(PL, sc, droga, ruchkomputera);
  const unsigned long whole = static_cast<unsigned long>(t / 100), tenths = static_cast<unsigned long>((t / 10) % 10);
  if constexpr (W)
    record("%d %c%c%c%c %d %lu.%lu %lu", first, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2],
           ruchkomputera[3], score, whole, tenths, static_cast<unsigned long>(L));
  else
    record("%d %c%c%c%c %d %lu.%lu\n", first, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2],
           ruchkomputera[3], score, whole, tenths);
  s8 zap[ZAP_SIZE];
  Root<W>::make(zap, ru[p]);
  disarm_guard();
  return true;
}

}  // namespace

bool ruchkomputerbiale(char* ruchkomputera) { return ruchkomputer<true>(ruchkomputera); }
bool ruchkomputerczarne(char* ruchkomputera) { return ruchkomputer<false>(ruchkomputera); }

namespace {

// True when m is one of the legal moves of White (white) or Black here.
bool in_legal_list(RUCH m, bool white) {
  RUCH all[MOST_MOVES];
  const int n = white ? legal_root_moves<true>(all, MOST_MOVES) : legal_root_moves<false>(all, MOST_MOVES);
  return std::find(all, all + n, m) != all + n;
}

}  // namespace

// ---- Command loop --------------------------------------------------------

namespace {

constexpr char ENGINE = 'k', USER = 'c';

// Who plays which colour: ENGINE or USER, 0 until the first "white",
// "black" or "new".
char biale, czarne;
// "time" is the engine's own clock: the last value since "new" goes to the
// colour that "white" or "black" gives the engine afterwards, since xboard
// sends "time" before it says which colour the engine plays.
constexpr long NO_CLOCK = -1;
long own_clock;

// Stores the position on the board as the one after R plies.
void store_position() {
  if (R >= HISTORY) return;
  std::memcpy(PLZAP[R], PL, sizeof PL);
  std::memcpy(WYJZAP[R], WYJ, sizeof WYJ);
}

// Index of the entry of list standing on square, -1 when none does.
s8 index_on(const s8 (*list)[2], s8 count, s8 square) {
  for (s8 i = 0; i < count; ++i)
    if (list[i][1] == square) return i;
  return -1;
}

// Prints the engine's move and keeps the books after it, when it had one.
// A pawn that reached the last rank is printed with its queen's letter.
void engine_move(bool white) {
  if (play_engine_move(white ? ruchkomputerbiale : ruchkomputerczarne)) after_move();
}

// True when the side of the user's colour is to move: the game starts with
// White, and R plies have been played since.
bool users_turn() { return (biale == USER) == (R % 2 == 0); }

// Checks the text of a user's move on the board as it stands: four square
// characters and a plausible move of the user's side.  length is the
// line's length as read: bytes beyond it are left over from longer lines
// before and are no part of this one.
bool acceptable(const char* line, int length, bool white) {
  if (length < 13) return false;
  for (int i = 9; i <= 12; ++i)
    if (line[i] == '\0') return false;
  if (!is_square_text(line[9], line[10]) || !is_square_text(line[11], line[12])) return false;
  return plausible_user_move(square_of_text(line[9], line[10]), square_of_text(line[11], line[12]), white);
}

// The rest of a usermove line after "usermove ", without its line end.
void print_illegal(const char* line) {
  const std::size_t text_length = std::strlen(line);
  std::size_t end = text_length < 9 ? text_length : 9;
  const std::size_t start = end;
  while (end < text_length && line[end] != '\n' && line[end] != '\r') ++end;
  std::printf("Illegal move: %.*s\n", static_cast<int>(end - start), line + start);
}

// The user's move from..to as a move of its side's list, looked up after
// the refresh between moves: the king's two-square text is castling while
// the right is there.  Returns nr -1 when it is none of the side's legal
// moves; the piece values are then put back as they were, since the next
// phase routine reads them from the last refresh, and a refused move
// leaves the game as it found it.
RUCH legal_user_move(s8 from, s8 to, bool white) {
  int wart[22];
  std::memcpy(wart, WART, sizeof wart);
  wstawstan();
  skroctablice();
  const s8 rights = white ? WYJ[0] : WYJ[1];
  const s8 king_home = white ? 15 : 85;
  const s8(*list)[2] = white ? BP : CP;
  const s8 count = white ? ILB : ILC;
  RUCH m;
  if (from == king_home && to == king_home + 2 && (rights & 1))
    m = RUCH{index_on(list, count, static_cast<s8>(king_home + 3)), KING_SIDE};
  else if (from == king_home && to == king_home - 2 && (rights & 2))
    m = RUCH{index_on(list, count, static_cast<s8>(king_home - 4)), QUEEN_SIDE};
  else
    m = RUCH{index_on(list, count, from), to};
  if (m.nr >= 0 && in_legal_list(m, white)) return m;
  std::memcpy(WART, wart, sizeof WART);
  return RUCH{-1, 0};
}

// "usermove": applies the user's move, records it, and lets the engine
// answer.  A move that is none of the user's legal moves, or comes while
// the engine is to move, is refused unchanged.
void usermove(const char* line, int length) {
  const bool white = biale == USER;
  if (!users_turn() || !acceptable(line, length, white)) {
    print_illegal(line);
    return;
  }
  const s8 to = square_of_text(line[11], line[12]);
  const RUCH m = legal_user_move(square_of_text(line[9], line[10]), to, white);
  if (m.nr < 0) {
    print_illegal(line);
    return;
  }
  s8 zap[ZAP_SIZE];
  if (white) {
    ZROBRUCHB(zap, m);
    if (to >= 81 && zap[0] == W_PAWN) BP[m.nr][0] = PL[to] = promotion_piece(line[13]);
  } else {
    ZROBRUCHC(zap, m);
    if (to <= 18 && zap[0] == B_PAWN) CP[m.nr][0] = PL[to] = static_cast<s8>(promotion_piece(line[13]) + 8);
  }
  record("%c%c%c%c ", line[9], line[10], line[11], line[12]);
  after_move();
  wstawstan();
  skroctablice();
  if (biale == ENGINE) engine_move(true);
  if (czarne == ENGINE) engine_move(false);
}

// "remove": takes back two plies from the stored boards, rebuilds the lists
// and the key window.  Beyond the stored history nothing can be restored
// and the command is ignored.
void remove_two() {
  const int back = R > 1 ? R - 2 : R;
  if (back >= HISTORY) return;
  R = back;
  std::memcpy(PL, PLZAP[R], sizeof PL);
  std::memcpy(WYJ, WYJZAP[R], sizeof WYJ);
  skroctablice();
  rebuild_key_window();
}

// "new": the engine plays Black from the position file; a fresh record,
// ply 0 stored, and no key of an earlier game left in the window.
void new_game() {
  biale = USER;
  czarne = ENGINE;
  load("plansza1.txt");
  open_game_record();
  R = 0;
  store_position();
  std::memset(TRASA, 0, (TRASA_NOW + 1) * sizeof TRASA[0]);
  own_clock = NO_CLOCK;
}

}  // namespace

int run() {
  if (!allocate_hash_tables()) {
    std::fprintf(stderr, "braskovel: cannot allocate the hash tables\n");
    return 1;
  }
  biale = czarne = 0;
  TB = TC = 0;
  own_clock = NO_CLOCK;
  rng_seed(static_cast<unsigned>(std::time(nullptr)));
  std::memset(TRASA, 0, sizeof TRASA);
  fill_key_table();
  build_geometry();
  std::memset(WART, 0, sizeof WART);
  clear_board();
  load("plansza1.txt");
  R = 0;
  store_position();  // so that "remove" before "new" finds a board
  skroctablice();
  wstawstan();
  std::signal(SIGINT, SIG_IGN);
  std::FILE* log = open_command_log();
  std::printf("feature usermove=1\n");
  std::printf("feature reuse=0\n");
  std::fflush(stdout);

  char line[LINE_CAPACITY], command[LINE_CAPACITY];
  for (;;) {
    std::fflush(stdout);
    const int length = read_line(stdin, line);
    if (length < 0) break;
    if (line[0] == '\n') continue;
    command[0] = '\0';
    std::sscanf(line, "%255s", command);
    if (std::strcmp(command, "xboard") == 0) continue;
    log_command(log, line, length);

    if (std::strcmp(command, "white") == 0) {
      biale = ENGINE;
      czarne = USER;
      if (own_clock != NO_CLOCK) TB = own_clock;
    } else if (std::strcmp(command, "black") == 0) {
      biale = USER;
      czarne = ENGINE;
      if (own_clock != NO_CLOCK) TC = own_clock;
    } else if (std::strcmp(command, "time") == 0) {
      if (parse_time(line, &own_clock)) (biale == ENGINE ? TB : TC) = own_clock;
    } else if (std::strcmp(command, "new") == 0) {
      new_game();
    } else if (std::strcmp(command, "go") == 0 && biale == ENGINE) {
      wstawstan();
      skroctablice();
      engine_move(true);
    } else if (std::strncmp(line, "usermove", 8) == 0) {
      if (biale != 0) usermove(line, length);  // ignored until the sides are known
    } else if (std::strcmp(command, "remove") == 0) {
      remove_two();
    } else if (std::strcmp(command, "quit") == 0) {
      break;
    }
  }
  if (log != nullptr) std::fclose(log);
  close_game_record();
  return 0;
}

}  // namespace braskovel
