#include "korvelan/korvelan.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/geometry.h"
#include "core/position_file.h"
#include "core/records.h"
#include "korvelan/gen7.h"
#include "korvelan/oblicz20.h"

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
// PROVISIONAL move choice: plays the first legal move of the root list
// (captures first, then quiet moves, each in generation order) without
// book or search.  To be replaced by the searching move choice.

namespace {

// Largest root list: captures and quiet moves of one position.
constexpr int ROOT_CAPACITY = 120;

// Legal moves of White in the root order: captures, then quiet moves, each
// kept when Black's map of the position after it leaves the king free.
// Returns their number; *in_check tells whether the king is attacked now.
int legal_moves_white(RUCH* root, bool* in_check) {
  s8 si[100];
  RUCH quiet[QUIET_CAPACITY], captures[CAPTURE_CAPACITY];
  s8 ilb = 0;
  SIATKAC(PL, si, CP);
  *in_check = si[BP[KROLB][1]] != 0;
  s8 ilr = RUCHYB(PL, BP, quiet, captures, WYJ, &ilb, si);
  if (ilr < 0) ilr = 0;  // the enemy king en prise: not a reachable position
  RUCH all[CAPTURE_CAPACITY + QUIET_CAPACITY];
  int n = 0;
  for (int i = 0; i < ilb; ++i) all[n++] = captures[i];
  for (int i = 0; i < ilr; ++i) all[n++] = quiet[i];
  int a = 0;
  for (int i = 0; i < n && a < ROOT_CAPACITY; ++i) {
    s8 z[FULL_RECORD];
    ZROBRUCHB(z, all[i].nr, all[i].napole);
    SIATKAC(PL, si, CP);
    if (si[BP[KROLB][1]] == 0) root[a++] = all[i];
    SKASUJRUCHB(z, all[i].nr, all[i].napole);
  }
  return a;
}

int legal_moves_black(RUCH* root, bool* in_check) {
  s8 si[100];
  RUCH quiet[QUIET_CAPACITY], captures[CAPTURE_CAPACITY];
  s8 ilc = 0;
  SIATKAB(PL, si, BP);
  *in_check = si[CP[KROLC][1]] != 0;
  s8 ilr = RUCHYC(PL, CP, quiet, captures, WYJ, &ilc, si);
  if (ilr < 0) ilr = 0;  // the enemy king en prise: not a reachable position
  RUCH all[CAPTURE_CAPACITY + QUIET_CAPACITY];
  int n = 0;
  for (int i = 0; i < ilc; ++i) all[n++] = captures[i];
  for (int i = 0; i < ilr; ++i) all[n++] = quiet[i];
  int a = 0;
  for (int i = 0; i < n && a < ROOT_CAPACITY; ++i) {
    s8 z[FULL_RECORD];
    ZROBRUCHC(z, all[i].nr, all[i].napole);
    SIATKAB(PL, si, BP);
    if (si[CP[KROLC][1]] == 0) root[a++] = all[i];
    SKASUJRUCHC(z, all[i].nr, all[i].napole);
  }
  return a;
}

// Four characters of a root move; castling is written as the king's move.
void move_text(RUCH m, const s8 (*list)[2], char back_rank, char* out) {
  if (m.napole == KING_SIDE || m.napole == QUEEN_SIDE) {
    out[0] = 'e';
    out[1] = back_rank;
    out[2] = m.napole == KING_SIDE ? 'g' : 'c';
    out[3] = back_rank;
    return;
  }
  square_to_text(list[m.nr][1], out);
  square_to_text(m.napole, out + 2);
}

}  // namespace

bool ruchkomputerbiale(char* ruchkomputera) {
  RUCH ru[ROOT_CAPACITY];
  bool in_check = false;
  const int a = legal_moves_white(ru, &in_check);
  if (a == 0) {
    std::printf("%s\n", in_check ? "0-1 {Black mates}" : "1/2-1/2 {Stalemate}");
    return false;
  }
  const RUCH m = ru[0];
  move_text(m, BP, '1', ruchkomputera);
  record("%d %c%c%c%c %d %lu.%lu", 20, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2], ruchkomputera[3], 0,
         0UL, 0UL);
  s8 z[FULL_RECORD];
  ZROBRUCHB(z, m.nr, m.napole);
  return true;
}

bool ruchkomputerczarne(char* ruchkomputera) {
  RUCH ru[ROOT_CAPACITY];
  bool in_check = false;
  const int a = legal_moves_black(ru, &in_check);
  if (a == 0) {
    std::printf("%s\n", in_check ? "1-0 {White mates}" : "1/2-1/2 {Stalemate}");
    return false;
  }
  const RUCH m = ru[0];
  move_text(m, CP, '8', ruchkomputera);
  record("%d %c%c%c%c %d %lu.%lu\n", 20, ruchkomputera[0], ruchkomputera[1], ruchkomputera[2], ruchkomputera[3], 0,
         0UL, 0UL);
  s8 z[FULL_RECORD];
  ZROBRUCHC(z, m.nr, m.napole);
  return true;
}

// ------------------------------------------------------- command loop

namespace {

// Who plays a colour: the engine, the opponent, or nobody yet.
constexpr char ENGINE = 'k', OPPONENT = 'c', UNSET = 0;

// A received move: its text, squares and promotion piece (a White code).
struct UserMove {
  const char* text;  // the four move characters, line + 9
  s8 from, to;
  s8 promotion;      // W_QUEEN unless the fifth letter says n, b or r
};

// Promotion piece named by a fifth move letter, 0 when it names none.
s8 promotion_of(char letter) {
  switch (letter) {
    case 'q': return W_QUEEN;
    case 'r': return W_ROOK;
    case 'b': return W_BISHOP;
    case 'n': return W_KNIGHT;
    default: return 0;
  }
}

// Reads the move of a "usermove" line: four characters a-h / 1-8 directly
// after "usermove ", an optional promotion letter, then only white space.
bool parse_user_move(const char* line, int length, UserMove* m) {
  if (length < 13) return false;
  const char* t = line + 9;
  int n = length - 9;
  while (n > 0 && (t[n - 1] == '\n' || t[n - 1] == '\r' || t[n - 1] == ' ' || t[n - 1] == '\t')) --n;
  if (n != 4 && n != 5) return false;
  if (!is_square_text(t[0], t[1]) || !is_square_text(t[2], t[3])) return false;
  m->promotion = W_QUEEN;
  if (n == 5 && (m->promotion = promotion_of(t[4])) == 0) return false;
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

// A move the opponent can have played: a piece of its own on the from-square
// and neither one of its own pieces nor the enemy king on the target.
bool plausible(const UserMove& m, bool white) {
  const s8 piece = PL[m.from], victim = PL[m.to];
  if (white) return is_white_piece(piece) && !is_white_piece(victim) && victim != B_KING;
  return is_black_piece(piece) && !is_black_piece(victim) && victim != W_KING;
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

// The opponent's White move, then the engine's Black reply.
void opponent_white_move(const UserMove& um) {
  const bool was_pawn = PL[um.from] == W_PAWN;
  between_moves();
  s8 from = um.from, to = um.to;
  if (from == 15 && to == 17 && (WYJ[0] & 1)) from = 18, to = KING_SIDE;
  else if (from == 15 && to == 13 && (WYJ[0] & 2)) from = 11, to = QUEEN_SIDE;
  OSTRUCHB[0] = from;
  OSTRUCHB[1] = to;
  const int i = find_piece(BP, ILB, from);
  if (i < 0) return;  // cannot happen after the checks; never index the list with it
  s8 z[FULL_RECORD];
  ZROBRUCHB(z, static_cast<s8>(i), to);
  if (was_pawn && to >= 81) set_promotion(BP, i, to, um.promotion);
  record("%c%c%c%c ", um.text[0], um.text[1], um.text[2], um.text[3]);
  store_history(R, 1);
  between_moves();
  char ruchkomputera[4];
  if (ruchkomputerczarne(ruchkomputera))
    std::printf("move %c%c%c%c\n", ruchkomputera[0], ruchkomputera[1], ruchkomputera[2], ruchkomputera[3]);
  ++R;
  store_history(R, 0);
}

// The opponent's Black move, then the engine's White reply.
void opponent_black_move(const UserMove& um) {
  const bool was_pawn = PL[um.from] == B_PAWN;
  between_moves();
  s8 from = um.from, to = um.to;
  if (from == 85 && to == 87 && (WYJ[1] & 1)) from = 88, to = KING_SIDE;
  else if (from == 85 && to == 83 && (WYJ[1] & 2)) from = 81, to = QUEEN_SIDE;
  OSTRUCHC[0] = from;
  OSTRUCHC[1] = to;
  const int i = find_piece(CP, ILC, from);
  if (i < 0) return;  // cannot happen after the checks; never index the list with it
  s8 z[FULL_RECORD];
  ZROBRUCHC(z, static_cast<s8>(i), to);
  if (was_pawn && to >= 11 && to <= 18) set_promotion(CP, i, to, um.promotion);
  record(" %c%c%c%c \n", um.text[0], um.text[1], um.text[2], um.text[3]);
  ++R;
  store_history(R, 0);
  between_moves();
  char ruchkomputera[4];
  if (ruchkomputerbiale(ruchkomputera))
    std::printf("move %c%c%c%c\n", ruchkomputera[0], ruchkomputera[1], ruchkomputera[2], ruchkomputera[3]);
  store_history(R, 1);
}

// A usermove line: checked first, so that a move the opponent cannot have
// made is answered "Illegal move" and changes nothing.
void user_move(const char* line, int length, bool white) {
  UserMove um;
  if (!parse_user_move(line, length, &um) || !plausible(um, white)) {
    print_illegal(line, length);
    return;
  }
  if (white) opponent_white_move(um);
  else opponent_black_move(um);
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
  char biale = UNSET, czarne = UNSET;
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
    } else if (std::strcmp(command, "white") == 0) {
      biale = ENGINE;
      czarne = OPPONENT;
      between_moves();
      char ruchkomputera[4];
      if (ruchkomputerbiale(ruchkomputera))
        std::printf("move %c%c%c%c\n", ruchkomputera[0], ruchkomputera[1], ruchkomputera[2], ruchkomputera[3]);
      store_history(R, 1);
    } else if (std::strcmp(command, "black") == 0) {
      biale = OPPONENT;
      czarne = ENGINE;
    } else if (std::strcmp(command, "time") == 0) {
      long value;
      if (length > 5 && std::sscanf(line + 5, "%ld", &value) == 1) (biale == ENGINE ? TB : TC) = value;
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
