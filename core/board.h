// The one game position shared by both engines: a 10 x 10 mailbox board,
// one piece list per side, castling and en-passant bytes, phases and
// piece values.  All of it is global and single, as the engines are.
#pragma once

#include <cstdint>

// Squares and piece codes are signed bytes throughout; 253, 254 and 255
// read back as -3, -2 and -1.
using s8 = signed char;

// Piece codes: White king 8 ... queen 13, Black = White + 8.
constexpr s8 EMPTY = 0;
constexpr s8 W_KING = 8, W_PAWN = 9, W_KNIGHT = 10, W_BISHOP = 11, W_ROOK = 12, W_QUEEN = 13;
constexpr s8 B_KING = 16, B_PAWN = 17, B_KNIGHT = 18, B_BISHOP = 19, B_ROOK = 20, B_QUEEN = 21;
constexpr s8 BORDER = 64;
constexpr s8 WHITE_BIT = 0x08, BLACK_BIT = 0x10;

// Castling targets in a move's napole byte (255 and 254 as unsigned).
constexpr s8 KING_SIDE = -1, QUEEN_SIDE = -2;
// Filler of unused piece-list entries: equals no code and no square.
constexpr s8 LIST_FILLER = -3;

// A move: index of the moving piece in its side's list and its target
// square (or KING_SIDE / QUEEN_SIDE with the castling rook's index).
struct RUCH {
  s8 nr;
  s8 napole;
};
inline bool operator==(RUCH a, RUCH b) { return a.nr == b.nr && a.napole == b.napole; }

// Board: square = 10 x rank + file (a1 = 11, h8 = 88); the ring around the
// 64 playing squares always holds BORDER.
extern s8 PL[100];
// The 64 playing squares in diagram reading order: a8 .. h8, a7 .. h1.
extern const s8 TAB[64];

// Piece lists {code, square}; ILB / ILC entries in use, at most 16.
// A captured piece's entry is {0, 0} until the next rebuild.
extern s8 BP[16][2];
extern s8 CP[16][2];
extern s8 ILB, ILC;
// Index (not square) of each king's entry in its list.
extern s8 KROLB, KROLC;

// WYJ[0], WYJ[1]: White's / Black's castling rights (1 king side, 2 queen
// side); WYJ[2]: square White's last double step passed over (open to
// Black), WYJ[3]: the same for Black's last double step (open to White).
extern s8 WYJ[4];

// Game phase per colour: 0 opening, 1 middle game, 2 endgame.
extern s8 STANB, STANC;
// Nominal depth of the root search now running.
extern s8 PLY;
// Piece values by code: White positive, Black negative, kings +-10000.
extern int WART[22];

// Rank and file of a square.
constexpr int rank_of(int square) { return square / 10; }
constexpr int file_of(int square) { return square % 10; }
constexpr bool is_white_piece(s8 code) { return code >= W_KING && code <= W_QUEEN; }
constexpr bool is_black_piece(s8 code) { return code >= B_KING && code <= B_QUEEN; }

// Piece code of a letter of the position file (K P S G W H, k p s g w h);
// 0 for any other character.
s8 piece_of_letter(char letter);

// Square named by a file letter and a rank digit, computed as the engines
// do it in 8-bit arithmetic: 10 x digit + letter - 64.
inline s8 square_of_text(char file_letter, char rank_digit) {
  return static_cast<s8>(10 * rank_digit + file_letter - 64);
}
// True for the two characters of a real square, a..h and 1..8.
inline bool is_square_text(char file_letter, char rank_digit) {
  return file_letter >= 'a' && file_letter <= 'h' && rank_digit >= '1' && rank_digit <= '8';
}
// Writes the two characters of a playing square (file letter, rank digit).
inline void square_to_text(int square, char* out) {
  out[0] = static_cast<char>('a' + file_of(square) - 1);
  out[1] = static_cast<char>('0' + rank_of(square));
}

// True when a move received from the front end can be one of the side's:
// a piece of its own on the from-square, and on the target neither one of
// its own pieces nor the enemy king (taking a king would leave a board that
// no routine can search).
inline bool plausible_user_move(s8 from, s8 to, bool white) {
  const s8 piece = PL[from], victim = PL[to];
  if (white) return is_white_piece(piece) && !is_white_piece(victim) && victim != B_KING;
  return is_black_piece(piece) && !is_black_piece(victim) && victim != W_KING;
}

// Fills PL with BORDER everywhere (start-up state before loading).
void clear_board();
// Puts the standard initial position on the playing squares and sets WYJ
// to 3 3 0 0.
void set_initial_position();
// True when the board border is intact and both lists agree with the board
// (every live entry stands on its square, kings where KROLB / KROLC say).
bool position_is_ok();
