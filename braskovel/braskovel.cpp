#include "braskovel/braskovel.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "braskovel/gen15.h"
#include "braskovel/ocenapoz4.h"
#include "braskovel/oblicz33.h"
#include "core/geometry.h"
#include "core/position_file.h"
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

// ---- Provisional move choice ---------------------------------------------
// PROVISIONAL: plays the first legal move (captures first, each list in
// generation order) until the iterative-deepening search replaces these
// two routines.  The record entry carries depth 19, score 0, time 0.0 and,
// for White, node count 0.

namespace {

// The four characters of move m of the given side: from- and to-square,
// castling written as the king's move.
void move_text(RUCH m, const s8 (*list)[2], s8 king_home, char* out) {
  s8 from = list[m.nr][1], to = m.napole;
  if (to == KING_SIDE || to == QUEEN_SIDE) {
    from = king_home;
    to = static_cast<s8>(king_home + (to == KING_SIDE ? 2 : -2));
  }
  square_to_text(from, out);
  square_to_text(to, out + 2);
}

// Legal moves of the side to move into out (at most `capacity`): captures
// then quiet moves, each made, kept when the own king is not attacked, and
// unmade.  Returns their number.
int legal_root_moves(bool white, RUCH* out, int capacity) {
  RUCH ru[ROZMIARLISTY], bi[ROZMIARLISTY];
  int ilb = 0;
  int quiet = white ? SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb) : SUPERRUCHYC(PL, CP, ru, bi, WYJ, &ilb);
  if (quiet < 0) quiet = 0;  // the enemy king hangs: only a broken position gets here
  int a = 0;
  for (int k = 0; k < ilb + quiet && a < capacity; ++k) {
    const RUCH m = k < ilb ? bi[k] : ru[k - ilb];
    s8 zap[ZAP_SIZE];
    bool safe;
    if (white) {
      ZROBRUCHB(zap, m);
      safe = ODBICIAC(PL, BP[KROLB][1]) == 0;
      SKASUJRUCHB(zap, m);
    } else {
      ZROBRUCHC(zap, m);
      safe = ODBICIAB(PL, CP[KROLC][1]) == 0;
      SKASUJRUCHC(zap, m);
    }
    if (safe) out[a++] = m;
  }
  return a;
}

constexpr int ROOT_CAPACITY = 128;

}  // namespace

bool ruchkomputerbiale(char* ruchkomputera) {
  RUCH ru[ROOT_CAPACITY];
  if (legal_root_moves(true, ru, ROOT_CAPACITY) == 0) {
    std::printf(ODBICIAC(PL, BP[KROLB][1]) ? "0-1 {Black mates}\n" : "1/2-1/2 {Stalemate}\n");
    return false;
  }
  move_text(ru[0], BP, 15, ruchkomputera);
  record("%d %c%c%c%c %d %lu.%lu %lu", 19, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2],
         ruchkomputera[3], 0, 0ul, 0ul, 0ul);
  s8 zap[ZAP_SIZE];
  ZROBRUCHB(zap, ru[0]);
  return true;
}

bool ruchkomputerczarne(char* ruchkomputera) {
  RUCH ru[ROOT_CAPACITY];
  if (legal_root_moves(false, ru, ROOT_CAPACITY) == 0) {
    std::printf(ODBICIAB(PL, CP[KROLC][1]) ? "1-0 {White mates}\n" : "1/2-1/2 {Stalemate}\n");
    return false;
  }
  move_text(ru[0], CP, 85, ruchkomputera);
  record("%d %c%c%c%c %d %lu.%lu\n", 19, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2],
         ruchkomputera[3], 0, 0ul, 0ul);
  s8 zap[ZAP_SIZE];
  ZROBRUCHC(zap, ru[0]);
  return true;
}

// ---- Command loop --------------------------------------------------------

namespace {

constexpr char ENGINE = 'k', USER = 'c';

// Who plays which colour: ENGINE or USER, 0 until the first "white",
// "black" or "new".
char biale, czarne;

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

// Code of the piece a pawn of the side becomes for promotion letter c:
// n, b and r give that piece, anything else a queen (already made).
s8 promoted_code(char c, bool white) {
  const s8 base = white ? 0 : 8;
  switch (c) {
    case 'n': return static_cast<s8>(W_KNIGHT + base);
    case 'b': return static_cast<s8>(W_BISHOP + base);
    case 'r': return static_cast<s8>(W_ROOK + base);
    default: return static_cast<s8>(W_QUEEN + base);
  }
}

// Prints the engine's move and keeps the books after it, when it had one.
void engine_move(bool white) {
  char ruchkomputera[4];
  const bool moved = white ? ruchkomputerbiale(ruchkomputera) : ruchkomputerczarne(ruchkomputera);
  if (!moved) return;
  std::printf("move %c%c%c%c\n", ruchkomputera[0], ruchkomputera[1], ruchkomputera[2],
              ruchkomputera[3]);
  after_move();
}

// Checks the text of a user's move on the board as it stands: four square
// characters, the from-square holding one of the user's pieces and the
// target none of them.
bool acceptable(const char* line, bool white) {
  for (int i = 9; i <= 12; ++i)
    if (line[i] == '\0') return false;
  if (!is_square_text(line[9], line[10]) || !is_square_text(line[11], line[12])) return false;
  const s8 from = square_of_text(line[9], line[10]), to = square_of_text(line[11], line[12]);
  if (white) return is_white_piece(PL[from]) && !is_white_piece(PL[to]);
  return is_black_piece(PL[from]) && !is_black_piece(PL[to]);
}

// "usermove": applies the user's move, records it, and lets the engine
// answer.  A move that cannot be one of the user's is refused unchanged.
void usermove(const char* line) {
  const bool white = biale == USER;
  if (!acceptable(line, white)) {
    const std::size_t length = std::strlen(line);
    std::size_t end = length < 9 ? length : 9;
    const std::size_t start = end;
    while (end < length && line[end] != '\n' && line[end] != '\r') ++end;
    std::printf("Illegal move: %.*s\n", static_cast<int>(end - start), line + start);
    return;
  }
  wstawstan();
  skroctablice();
  const s8 from = square_of_text(line[9], line[10]), to = square_of_text(line[11], line[12]);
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
  if (m.nr < 0) {  // a piece the lists could not hold
    std::printf("Illegal move: %c%c%c%c\n", line[9], line[10], line[11], line[12]);
    return;
  }
  s8 zap[ZAP_SIZE];
  if (white) {
    ZROBRUCHB(zap, m);
    if (to >= 81 && zap[0] == W_PAWN) BP[m.nr][0] = PL[to] = promoted_code(line[13], true);
  } else {
    ZROBRUCHC(zap, m);
    if (to <= 18 && zap[0] == B_PAWN) CP[m.nr][0] = PL[to] = promoted_code(line[13], false);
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
}

}  // namespace

int run() {
  if (!allocate_hash_tables()) {
    std::fprintf(stderr, "braskovel: cannot allocate the hash tables\n");
    return 1;
  }
  biale = czarne = 0;
  TB = TC = 0;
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
    } else if (std::strcmp(command, "black") == 0) {
      biale = USER;
      czarne = ENGINE;
    } else if (std::strcmp(command, "time") == 0) {
      long n;
      if (std::strlen(line) > 5 && std::sscanf(line + 5, "%ld", &n) == 1) (biale == ENGINE ? TB : TC) = n;
    } else if (std::strcmp(command, "new") == 0) {
      new_game();
    } else if (std::strcmp(command, "go") == 0 && biale == ENGINE) {
      wstawstan();
      skroctablice();
      engine_move(true);
    } else if (std::strncmp(line, "usermove", 8) == 0) {
      if (biale != 0) usermove(line);  // ignored until the sides are known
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
