#include "korvelan/korvelan.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/book.h"
#include "core/clock.h"
#include "core/geometry.h"
#include "core/move_lists.h"
#include "core/position_file.h"
#include "core/protocol.h"
#include "core/records.h"
#include "korvelan/gen7.h"
#include "korvelan/oblicz20.h"
#include "korvelan/ocenapoz4.h"

namespace korvelan {

int R = 0;
s8 PLZAP[HISTORY_MOVES][2][100];
long TB = 0, TC = 0;
s8 OSTRUCHB[2], OSTRUCHC[2];

namespace {

// True for the indices of the border ring around the playing squares.
constexpr bool is_border(int s) { return s / 10 == 0 || s / 10 == 9 || s % 10 == 0 || s % 10 == 9; }

// Sets WART for the material balance m (in pawns, positive when White is
// ahead): the side ahead values its own pieces lower.
void set_piece_values(int m) {
  WART[W_KING] = 10000;
  WART[W_PAWN] = 100 - m;
  WART[W_KNIGHT] = 300 - 2 * m;
  WART[W_BISHOP] = 310 - 2 * m;
  WART[W_ROOK] = 500 - 3 * m;
  WART[W_QUEEN] = 900 - 5 * m;
  WART[B_KING] = -10000;
  WART[B_PAWN] = -100 - m;
  WART[B_KNIGHT] = -300 - 2 * m;
  WART[B_BISHOP] = -310 - 2 * m;
  WART[B_ROOK] = -500 - 3 * m;
  WART[B_QUEEN] = -900 - 5 * m;
}

// Lowers the castling rights byte of one side: no king on its square
// clears it, no rook on a corner removes that corner's value.
void lower_rights(s8& rights, int king_square, s8 king, int rook_a, int rook_h, s8 rook) {
  if (PL[king_square] != king) rights = 0;
  if (PL[rook_a] != rook) rights = static_cast<s8>(rights & ~2);
  if (PL[rook_h] != rook) rights = static_cast<s8>(rights & ~1);
}

}  // namespace

void skroctablice() {
  std::memset(BP, LIST_FILLER, sizeof BP);
  std::memset(CP, LIST_FILLER, sizeof CP);
  for (int s = 0; s < 100; ++s)
    if (is_border(s)) PL[s] = BORDER;
  set_piece_values(OCENAMAT(PL) / 100);
  // Lists are bounded at 16 entries; a loaded position never holds more.
  int white = 0;
  for (int k = 0; k < 64 && white < 16; ++k) {
    const s8 s = TAB[k];
    if (!is_white_piece(PL[s])) continue;
    if (PL[s] == W_KING) KROLB = static_cast<s8>(white);
    BP[white][0] = PL[s];
    BP[white][1] = s;
    ++white;
  }
  int black = 0;
  for (int k = 63; k >= 0 && black < 16; --k) {
    const s8 s = TAB[k];
    if (!is_black_piece(PL[s])) continue;
    if (PL[s] == B_KING) KROLC = static_cast<s8>(black);
    CP[black][0] = PL[s];
    CP[black][1] = s;
    ++black;
  }
  ILB = static_cast<s8>(white);
  ILC = static_cast<s8>(black);
  lower_rights(WYJ[1], 85, B_KING, 81, 88, B_ROOK);
  lower_rights(WYJ[0], 15, W_KING, 11, 18, W_ROOK);
}

void wstawstan() {
  STANB = 1;
  for (int s = 11; s <= 18; ++s)
    if (PL[s] == W_KNIGHT || PL[s] == W_BISHOP) STANB = 0;
  STANC = 1;
  for (int s = 81; s <= 88; ++s)
    if (PL[s] == B_KNIGHT || PL[s] == B_BISHOP) STANC = 0;
  if (R < 6) STANB = STANC = 0;
  if (R > 11) STANB = STANC = 1;
  int x = 0;
  for (int s = 11; s <= 88; ++s) {
    const s8 code = PL[s];
    if (code >= W_KNIGHT && code <= W_QUEEN) x += WART[code];
    if (code >= B_KNIGHT && code <= B_QUEEN) x -= WART[code];
  }
  if (x < 2200) STANB = STANC = 2;
}

s8 czypotrojne() {
  const int stored = R < HISTORY_MOVES ? R : HISTORY_MOVES;
  int count = 0;
  for (int r = 0; r < stored; ++r)
    for (int s = 0; s < 2; ++s)
      if (std::memcmp(PLZAP[r][s], PL, sizeof PL) == 0) ++count;
  // A char holds the count; clamp so a long game cannot wrap it negative.
  return static_cast<s8>(count < 127 ? count : 127);
}

void store_history(int r, int slot) {
  if (r >= 0 && r < HISTORY_MOVES) std::memcpy(PLZAP[r][slot], PL, sizeof PL);
}

// ------------------------------------------------------- move choice
//
// Legal root list, book, ordering by the stored tree and a shallow search,
// the root search with a principal-variation window, the depth adjustment
// by the clock and the tables kept for the next call.

namespace {

constexpr int ROOT_MOVES = 120;         // root list, like a tree node
constexpr int NO_BOOK = 120;            // book index when there is no book move
constexpr int BOOK_CAPACITY = 14000;    // book candidates collected per call
constexpr int BOOK_FULL_MOVES = 20;     // book asked only while R is below this
constexpr int ROOT_ALFA = 12000;        // first window (-12000, 12000)
constexpr int OPEN_BOUND = 32000;       // best-so-far start, re-search bound
constexpr int REPETITION_SCORE = 20;    // a third repetition, against the engine
constexpr int RECORD_DEPTH_UNSEARCHED = 20;  // depth shown for a book or only move
constexpr int MIN_DEPTH = 4, MAX_DEPTH = 19;
#ifdef FUZZ_SHALLOW_SEARCH
// Fuzz builds search below the engine's own minimum, and without the
// ordering search of the root list: either costs more than all the rest of
// a fuzz input.
constexpr int FUZZ_DEPTH = 2;
constexpr bool ROOT_SORT = false;
#else
constexpr bool ROOT_SORT = true;
#endif
constexpr int LATE_FULL_MOVES = 30;     // after this the time target is TB / 80
constexpr int SLOW_FACTOR = 7;          // slower than 7 targets: one ply less

// Start depth of a game by the remaining clock.
s8 first_depth(long clock) {
  s8 n = 7;
  if (clock > 12000) n = 8;
  if (clock > 60000) n = 9;
  return n;
}

// Depth of the shallow ordering search of the root list for nominal depth n.
s8 root_sort_depth(int n) {
  if (n <= 4) return 2;
  if (n == 5) return 3;
  if (n <= 8) return 4;
  if (n <= 11) return 5;
  return static_cast<s8>(n - 6);
}

// Next depth after a search of n plies that took t hundredths with clock
// hundredths left before it: one more when the move took at most the target
// share of the clock, one less when it took more than seven targets.
s8 adjusted_depth(int n, long t, long clock) {
  const long target = (R > LATE_FULL_MOVES ? (clock - t) / 80 : (clock - t) / 100) + 1;
  if (t > SLOW_FACTOR * target) --n;
  if (t <= target) ++n;
  if (n < MIN_DEPTH) n = MIN_DEPTH;
  if (n > MAX_DEPTH) n = MAX_DEPTH;
  return static_cast<s8>(n);
}

// Legal moves of White: captures then quiet moves in generation order, each
// kept when Black's map after it leaves the White king unattacked.  Returns
// the count (at most `most`: the surplus is dropped only after the test, so
// a side with a legal move always has one here); sets in_check.
int legal_moves_b(RUCH* ru, int most, bool& in_check) {
  s8 si[100];
  SIATKAC(PL, si, CP);
  in_check = si[BP[KROLB][1]] != 0;
  RUCH all[MOST_MOVES];
  const int n = every_move(BP, ILB, all, [&si](const s8 (*one)[2], RUCH* ciche, RUCH* bicia, int* nbic) {
    s8 ilb = 0;
    const s8 nciche = RUCHYB(PL, one, ciche, bicia, WYJ, &ilb, si);
    *nbic = ilb;
    return static_cast<int>(nciche);
  });
  int a = 0;
  s8 zap[FULL_RECORD];
  for (int i = 0; i < n && a < most; ++i) {
    const RUCH m = all[i];
    ZROBRUCHB(zap, m.nr, m.napole);
    SIATKAC(PL, si, CP);
    if (si[BP[KROLB][1]] == 0) ru[a++] = m;
    SKASUJRUCHB(zap, m.nr, m.napole);
  }
  return a;
}

int legal_moves_c(RUCH* ru, int most, bool& in_check) {
  s8 si[100];
  SIATKAB(PL, si, BP);
  in_check = si[CP[KROLC][1]] != 0;
  RUCH all[MOST_MOVES];
  const int n = every_move(CP, ILC, all, [&si](const s8 (*one)[2], RUCH* ciche, RUCH* bicia, int* nbic) {
    s8 ilb = 0;
    const s8 nciche = RUCHYC(PL, one, ciche, bicia, WYJ, &ilb, si);
    *nbic = ilb;
    return static_cast<int>(nciche);
  });
  int a = 0;
  s8 zap[FULL_RECORD];
  for (int i = 0; i < n && a < most; ++i) {
    const RUCH m = all[i];
    ZROBRUCHC(zap, m.nr, m.napole);
    SIATKAB(PL, si, BP);
    if (si[CP[KROLC][1]] == 0) ru[a++] = m;
    SKASUJRUCHC(zap, m.nr, m.napole);
  }
  return a;
}

// Index in ru of the book's move for the side whose list is own, or
// NO_BOOK.  The king's two-square move from king_square is castling.
int book_move(const RUCH* ru, int a, int ply, s8 (*own)[2], s8 king_square) {
  char c[4];
  if (ksiazka2(c, ply, BOOK_CAPACITY) == 0) return NO_BOOK;
  const s8 from = square_of_text(c[0], c[1]);
  s8 to = square_of_text(c[2], c[3]);
  if (from == king_square && to == king_square + 2) to = KING_SIDE;
  if (from == king_square && to == king_square - 2) to = QUEEN_SIDE;
  for (int b = 0; b < a; ++b) {
    if (own[ru[b].nr][1] == from && ru[b].napole == to) return b;
    if (to == KING_SIDE && ru[b].napole == KING_SIDE) return b;
    if (to == QUEEN_SIDE && ru[b].napole == QUEEN_SIDE) return b;
  }
  return NO_BOOK;
}

// Brings the answers that the previous search expected after the
// opponent's move `last` to the front of ru, in the tree's order.  Returns
// how many were placed.
int expected_first(RUCH* ru, int a, const stan_korzenia& st, const s8* last, s8 (*own)[2]) {
  int i = -1;
  for (int j = 0; j < a; ++j) {
    if (st.tablica1[j][0] == last[0] && st.tablica1[j][1] == last[1]) {
      i = j;
      break;
    }
  }
  if (i < 0) return 0;
  int g = 0;
  for (int d = 0; d < a; ++d)
    for (int b = 0; b < a; ++b)
      if (st.tablica2[i][d][0] == own[ru[b].nr][1] && st.tablica2[i][d][1] == ru[b].napole) {
        std::swap(ru[g], ru[b]);
        ++g;
      }
  return g;
}

// Four characters of a move of the side whose list is own; castling as the
// king's move from king_square.
void move_text(RUCH m, s8 (*own)[2], s8 king_square, char* out) {
  if (m.napole == KING_SIDE || m.napole == QUEEN_SIDE) {
    square_to_text(king_square, out);
    square_to_text(m.napole == KING_SIDE ? king_square + 2 : king_square - 2, out + 2);
    return;
  }
  square_to_text(own[m.nr][1], out);
  square_to_text(m.napole, out + 2);
}

// Clears the expected replies and answers: the next call orders its list
// by the shallow search alone.
void forget_expected(stan_korzenia& st) {
  std::memset(st.tablica1, 0, sizeof st.tablica1);
  std::memset(st.tablica2, 0, sizeof st.tablica2);
}

// Copies the expected line out of the sorted tree: the opponent's replies
// to the chosen move and the engine's answers to each, as squares of the
// lists after the chosen move has been made.
void keep_expected(stan_korzenia& st, s8 (*opp)[2], s8 (*own)[2]) {
  forget_expected(st);
  const wezel* N = st.korzen.nast[0];
  if (N == nullptr) return;
  for (int i = 0; i < N->ile1; ++i) {
    st.tablica1[i][0] = opp[N->ruch[i].nr][1];
    st.tablica1[i][1] = N->ruch[i].napole;
    const wezel* M = N->nast[i];
    if (M == nullptr) continue;
    for (int j = 0; j < M->ile1; ++j) {
      st.tablica2[i][j][0] = own[M->ruch[j].nr][1];
      st.tablica2[i][j][1] = M->ruch[j].napole;
    }
  }
}

// With no legal move: the protocol's result line instead of a move.
void print_result(bool in_check, bool white_to_move) {
  if (white_to_move)
    std::printf("%s\n", in_check ? "0-1 {Black mates}" : "1/2-1/2 {Stalemate}");
  else
    std::printf("%s\n", in_check ? "1-0 {White mates}" : "1/2-1/2 {Stalemate}");
  std::fflush(stdout);
}

}  // namespace

stan_korzenia KORZENB, KORZENC;

bool ruchkomputerbiale(char* ruchkomputera) {
  stan_korzenia& st = KORZENB;
  if (R == 0) st.n = first_depth(TB);
#ifdef FUZZ_SHALLOW_SEARCH
  st.n = FUZZ_DEPTH;  // fuzz builds only: every search two plies deep, so inputs run fast
#endif
  CZAS();
  arm_guard(TB);
  st.korzen.inic();
  s8 kopia[100];
  std::memcpy(kopia, PL, sizeof kopia);

  RUCH ru[ROOT_MOVES];
  bool in_check = false;
  const int a = legal_moves_b(ru, ROOT_MOVES, in_check);
  if (a == 0) {
    print_result(in_check, true);
    disarm_guard();
    return false;
  }
  const int book = R < BOOK_FULL_MOVES ? book_move(ru, a, 2 * R, BP, 15) : NO_BOOK;

  int g = 0;
  if (R > 0 && book == NO_BOOK) g = expected_first(ru, a, st, OSTRUCHC, BP);
  if (ROOT_SORT && g < a && book == NO_BOOK) ITERACJASORTB(root_sort_depth(st.n), ru + g, a - g, 0);

  int best = -OPEN_BOUND, alfa = -ROOT_ALFA, okno = 2 * ROOT_ALFA;
  PLY = st.n;
  st.korzen.ile1 = st.korzen.ile2 = static_cast<s8>(a);
  int p = 0;
  int finished = 0;  // root moves searched to the end
  const bool searched = a > 1 && book == NO_BOOK;
  s8 zap[FULL_RECORD];
  if (searched) {
    ILOSCPOLB = static_cast<s8>(a);
    for (int b = 0; b < a; ++b) {
      std::printf("%d %d 1 1 (%d/%d) KORVELAN\n", st.n, alfa, b + 1, a);
      std::fflush(stdout);
      st.korzen.ruch[b] = ru[b];
      wezel* node = new wezel;
      node->inic();
      st.korzen.nast[b] = node;
      const int h = ZROBRUCHB(zap, ru[b].nr, ru[b].napole) + OCENAMAT(kopia);
      int e;
      if (czypotrojne() >= 2) {
        e = -REPETITION_SCORE;
      } else {
        e = OBLICZC(st.n, h, alfa, alfa + okno, 0, node, 1);
        if (!guard_tripped() && e >= alfa + okno) {
          std::printf("%d %d 1 1 (%d/%d) !KORVELAN\n", st.n, alfa, b + 1, a);
          std::fflush(stdout);
          node->zwolnij();
          node->inic();
          e = OBLICZC(st.n, h, alfa, OPEN_BOUND, 0, node, 1);
        }
      }
      SKASUJRUCHB(zap, ru[b].nr, ru[b].napole);
      if (guard_tripped()) break;  // move b unfinished: the best finished one is played
      ++finished;
      if (b == 0) okno = 1;
      st.korzen.wart[b] = e;
      if (e > alfa) alfa = e;
      if (e > best) {
        best = e;
        p = b;
      }
    }
  } else if (a > 1) {
    p = book;
  }

  int depth = RECORD_DEPTH_UNSEARCHED;
  long t = 0;
  if (searched) {
    depth = st.n;
    t = CZAS();
    st.n = adjusted_depth(st.n, t, TB);
  }
  move_text(ru[p], BP, 15, ruchkomputera);
  record("%d %c%c%c%c %d %lu.%lu", depth, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2],
         ruchkomputera[3], finished > 0 ? st.korzen.wart[p] : 0, static_cast<unsigned long>(t / 100),
         static_cast<unsigned long>((t / 10) % 10));
  ZROBRUCHB(zap, ru[p].nr, ru[p].napole);
  if (searched && guard_tripped()) {
    forget_expected(st);  // a tree cut short holds no expected line
  } else if (searched) {
    st.korzen.posortuj(SORT_WHITE);
    keep_expected(st, CP, BP);
  }
  st.korzen.zwolnij();
  disarm_guard();
  return true;
}

bool ruchkomputerczarne(char* ruchkomputera) {
  stan_korzenia& st = KORZENC;
  if (R == 0) st.n = first_depth(TC);
#ifdef FUZZ_SHALLOW_SEARCH
  st.n = FUZZ_DEPTH;  // fuzz builds only: every search two plies deep, so inputs run fast
#endif
  CZAS();
  arm_guard(TC);
  st.korzen.inic();
  s8 kopia[100];
  std::memcpy(kopia, PL, sizeof kopia);

  RUCH ru[ROOT_MOVES];
  bool in_check = false;
  const int a = legal_moves_c(ru, ROOT_MOVES, in_check);
  if (a == 0) {
    print_result(in_check, false);
    disarm_guard();
    return false;
  }
  const int book = R < BOOK_FULL_MOVES ? book_move(ru, a, 2 * R + 1, CP, 85) : NO_BOOK;

  int g = 0;
  if (R > 0 && book == NO_BOOK) g = expected_first(ru, a, st, OSTRUCHB, CP);
  if (ROOT_SORT && g < a && book == NO_BOOK) ITERACJASORTC(root_sort_depth(st.n), ru + g, a - g, 0);

  int best = OPEN_BOUND, beta = ROOT_ALFA, okno = 2 * ROOT_ALFA;
  PLY = st.n;
  st.korzen.ile1 = st.korzen.ile2 = static_cast<s8>(a);
  int p = 0;
  int finished = 0;  // root moves searched to the end
  const bool searched = a > 1 && book == NO_BOOK;
  s8 zap[FULL_RECORD];
  if (searched) {
    ILOSCPOLC = static_cast<s8>(a);
    for (int b = 0; b < a; ++b) {
      // Black's thinking lines have no blank before the parenthesis.
      std::printf("%d %d 1 1(%d/%d) KORVELAN\n", st.n, -beta, b + 1, a);
      std::fflush(stdout);
      st.korzen.ruch[b] = ru[b];
      wezel* node = new wezel;
      node->inic();
      st.korzen.nast[b] = node;
      const int h = ZROBRUCHC(zap, ru[b].nr, ru[b].napole) + OCENAMAT(kopia);
      int e;
      if (czypotrojne() >= 2) {
        e = REPETITION_SCORE;
      } else {
        e = OBLICZB(st.n, h, beta - okno, beta, 0, node, 1);
        if (!guard_tripped() && e <= beta - okno) {
          std::printf("%d %d 1 1(%d/%d) !KORVELAN\n", st.n, -beta, b + 1, a);
          std::fflush(stdout);
          node->zwolnij();
          node->inic();
          e = OBLICZB(st.n, h, -OPEN_BOUND, beta, 0, node, 1);
        }
      }
      SKASUJRUCHC(zap, ru[b].nr, ru[b].napole);
      if (guard_tripped()) break;  // move b unfinished: the best finished one is played
      ++finished;
      if (b == 0) okno = 1;
      st.korzen.wart[b] = e;
      if (e < beta) beta = e;
      if (e < best) {
        best = e;
        p = b;
      }
    }
  } else if (a > 1) {
    p = book;
  }

  int depth = RECORD_DEPTH_UNSEARCHED;
  long t = 0;
  if (searched) {
    depth = st.n;
    t = CZAS();
    st.n = adjusted_depth(st.n, t, TC);
  }
  move_text(ru[p], CP, 85, ruchkomputera);
  // Black's entry ends the record line.
  record("%d %c%c%c%c %d %lu.%lu\n", depth, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2],
         ruchkomputera[3], finished > 0 ? st.korzen.wart[p] : 0, static_cast<unsigned long>(t / 100),
         static_cast<unsigned long>((t / 10) % 10));
  ZROBRUCHC(zap, ru[p].nr, ru[p].napole);
  if (searched && guard_tripped()) {
    forget_expected(st);  // a tree cut short holds no expected line
  } else if (searched) {
    st.korzen.posortuj(SORT_BLACK);
    keep_expected(st, BP, CP);
  }
  st.korzen.zwolnij();
  disarm_guard();
  return true;
}

// ------------------------------------------------------- command loop

namespace {

// Who plays a colour: the engine, the opponent, or nobody yet.
constexpr char ENGINE = 'k', OPPONENT = 'c', UNSET = 0;
// No "time" received since "new".
constexpr long NO_CLOCK = -1;

// A received move: its text, squares and promotion piece (a White code).
struct UserMove {
  const char* text;  // the four move characters, line + 9
  s8 from, to;
  s8 promotion;      // W_QUEEN unless the fifth letter names r, b or n
};

// Reads the move of a "usermove" line: four characters a-h / 1-8 directly
// after "usermove ", then a promotion letter q, r, b or n in either case;
// anything after the move text is ignored.
bool parse_user_move(const char* line, int length, UserMove* m) {
  if (length < 13) return false;
  const char* t = line + 9;
  if (!is_square_text(t[0], t[1]) || !is_square_text(t[2], t[3])) return false;
  m->promotion = promotion_piece(t[4]);  // t[4] is at most the terminating zero
  m->text = t;
  m->from = square_of_text(t[0], t[1]);
  m->to = square_of_text(t[2], t[3]);
  return true;
}

// The rest of a usermove line as received, without its line end.
void print_illegal(const char* line, int length) {
  const char* t = length > 9 ? line + 9 : line + length;
  int n = length > 9 ? length - 9 : 0;
  while (n > 0 && (t[n - 1] == '\n' || t[n - 1] == '\r')) --n;
  std::printf("Illegal move: %.*s\n", n, t);
}

// Index of the first list entry on square, or -1.
int find_piece(const s8 (*list)[2], int count, s8 square) {
  for (int i = 0; i < count; ++i)
    if (list[i][1] == square) return i;
  return -1;
}

// After the make routine has queened a pawn, puts the piece the opponent
// asked for instead.
void set_promotion(s8 (*list)[2], int i, s8 to, s8 piece) {
  if (piece == W_QUEEN) return;
  if (list[i][0] != W_QUEEN && list[i][0] != B_QUEEN) return;
  const s8 code = static_cast<s8>(list[i][0] == B_QUEEN ? piece + 8 : piece);
  list[i][0] = code;
  PL[to] = code;
}

// Between moves of the game: phases, then compact lists and values.
void between_moves() {
  wstawstan();
  skroctablice();
}

// Set when the engine had no move to play (mate or stalemate): the game is
// over until "new", and the opponent's moves are refused.
bool game_over = false;

// The engine's move as White or Black, printed with a promotion letter
// when a pawn reached the last rank; nothing when the engine had no move
// (the move choice printed the result instead, and the game is over).
void engine_move(bool white) {
  if (!play_engine_move(white ? ruchkomputerbiale : ruchkomputerczarne)) game_over = true;
}

// True when m is one of the legal moves of White (white) or Black here.
bool in_legal_list(RUCH m, bool white) {
  RUCH all[MOST_MOVES];
  bool in_check = false;
  const int n = white ? legal_moves_b(all, MOST_MOVES, in_check) : legal_moves_c(all, MOST_MOVES, in_check);
  return std::find(all, all + n, m) != all + n;
}

// The opponent's move from..to as a move of its side's list, looked up
// after the rebuild between moves: the king's two-square text is castling
// while the right is there.  Returns nr -1 when it is none of the side's
// legal moves; the piece values are then put back as they were, since the
// next phase reading takes them from the last rebuild, and a refused move
// leaves the game as it found it.
RUCH legal_user_move(s8 from, s8 to, bool white) {
  int wart[22];
  std::memcpy(wart, WART, sizeof wart);
  between_moves();
  const s8 king = white ? 15 : 85;
  const s8 rights = white ? WYJ[0] : WYJ[1];
  if (from == king && to == king + 2 && (rights & 1)) from = static_cast<s8>(king + 3), to = KING_SIDE;
  else if (from == king && to == king - 2 && (rights & 2)) from = static_cast<s8>(king - 4), to = QUEEN_SIDE;
  const RUCH m{static_cast<s8>(white ? find_piece(BP, ILB, from) : find_piece(CP, ILC, from)), to};
  if (m.nr >= 0 && in_legal_list(m, white)) return m;
  std::memcpy(WART, wart, sizeof WART);
  return RUCH{-1, 0};
}

// The opponent's White move, then the engine's Black reply.  False, with
// nothing changed, when the move is not one of White's legal moves.
bool opponent_white_move(const UserMove& um) {
  const bool was_pawn = PL[um.from] == W_PAWN;
  const RUCH m = legal_user_move(um.from, um.to, true);
  if (m.nr < 0) return false;
  OSTRUCHB[0] = BP[m.nr][1];
  OSTRUCHB[1] = m.napole;
  s8 z[FULL_RECORD];
  ZROBRUCHB(z, m.nr, m.napole);
  if (was_pawn && m.napole >= 81) set_promotion(BP, m.nr, m.napole, um.promotion);
  record("%c%c%c%c ", um.text[0], um.text[1], um.text[2], um.text[3]);
  store_history(R, 1);
  between_moves();
  engine_move(false);
  ++R;
  store_history(R, 0);
  return true;
}

// The opponent's Black move, then the engine's White reply.
bool opponent_black_move(const UserMove& um) {
  const bool was_pawn = PL[um.from] == B_PAWN;
  const RUCH m = legal_user_move(um.from, um.to, false);
  if (m.nr < 0) return false;
  OSTRUCHC[0] = CP[m.nr][1];
  OSTRUCHC[1] = m.napole;
  s8 z[FULL_RECORD];
  ZROBRUCHC(z, m.nr, m.napole);
  if (was_pawn && m.napole >= 11 && m.napole <= 18) set_promotion(CP, m.nr, m.napole, um.promotion);
  record(" %c%c%c%c \n", um.text[0], um.text[1], um.text[2], um.text[3]);
  ++R;
  store_history(R, 0);
  between_moves();
  engine_move(true);
  store_history(R, 1);
  return true;
}

// A usermove line: a move the opponent cannot make here, or any move once
// the game is over, is answered "Illegal move" and changes nothing.
void user_move(const char* line, int length, bool white) {
  UserMove um;
  const bool made = !game_over && parse_user_move(line, length, &um) &&
                    plausible_user_move(um.from, um.to, white) &&
                    (white ? opponent_white_move(um) : opponent_black_move(um));
  if (!made) print_illegal(line, length);
}

// Start-up: tables, position, lists and phases; returns the command log.
std::FILE* start_up() {
  build_geometry();
  std::memset(WART, 0, sizeof WART);
  clear_board();
  load("plansza1.txt");
  R = 0;
  skroctablice();
  wstawstan();
  std::signal(SIGINT, SIG_IGN);
  std::FILE* log = open_command_log();
  std::printf("feature usermove=1\n");
  std::fflush(stdout);
  std::printf("feature reuse=0\n");
  std::fflush(stdout);
  return log;
}

}  // namespace

int run() {
  std::FILE* zapiswinbord = start_up();
  game_over = false;
  char biale = UNSET, czarne = UNSET;
  // "time" is the engine's own clock: the last value since "new" goes to
  // the colour that "white" or "black" gives the engine afterwards, since
  // xboard sends "time" before it says which colour the engine plays.
  long own_clock = NO_CLOCK;
  char line[LINE_CAPACITY];
  char command[LINE_CAPACITY];
  for (;;) {
    std::fflush(stdout);
    const int length = read_line(stdin, line);
    if (length < 0) break;
    if (length == 0 || line[0] == '\n') continue;
    command[0] = '\0';
    if (std::sscanf(line, "%255s", command) == 1 && std::strcmp(command, "xboard") == 0) continue;
    log_command(zapiswinbord, line, length);
    if (command[0] == '\0') continue;
    if (std::strcmp(command, "new") == 0) {
      biale = OPPONENT;
      czarne = ENGINE;
      load("plansza1.txt");
      open_game_record();
      R = 0;
      store_history(0, 0);
      own_clock = NO_CLOCK;
      game_over = false;
    } else if (std::strcmp(command, "white") == 0) {
      biale = ENGINE;
      czarne = OPPONENT;
      if (own_clock != NO_CLOCK) TB = own_clock;
      between_moves();
      engine_move(true);
      store_history(R, 1);
    } else if (std::strcmp(command, "black") == 0) {
      biale = OPPONENT;
      czarne = ENGINE;
      if (own_clock != NO_CLOCK) TC = own_clock;
    } else if (std::strcmp(command, "time") == 0) {
      if (parse_time(line, &own_clock)) (biale == ENGINE ? TB : TC) = own_clock;
    } else if (std::strncmp(line, "usermove", 8) == 0 && czarne == ENGINE) {
      user_move(line, length, true);
    } else if (std::strncmp(line, "usermove", 8) == 0 && biale == ENGINE) {
      user_move(line, length, false);
    } else if (std::strcmp(command, "quit") == 0) {
      break;
    }
  }
  if (zapiswinbord != nullptr) std::fclose(zapiswinbord);
  close_game_record();
  std::fflush(stdout);
  return 0;
}

}  // namespace korvelan
