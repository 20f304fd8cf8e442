// The adapter's own model of the game: a position with either side to
// move, its legal moves (taken from engine B's generator and make routines,
// the project's one set of rules), and the notations front ends use:
// FEN, coordinate moves with any promotion spelling, and SAN.
#pragma once

#include <string>
#include <vector>

#include "core/board.h"

namespace adapter {

// The largest move counter kept (a FEN's larger ones are clamped to it).
constexpr int MOST_MOVE_COUNT = 1000000;

// A position as the board model holds it, plus the side to move and the
// move counters of FEN.
struct Position {
  s8 pl[100];
  s8 wyj[4];  // as WYJ: castling rights of White, Black; en-passant squares
  bool white = true;  // White to move
  int halfmove = 0;
  int fullmove = 1;
};
bool same_position(const Position& a, const Position& b);

// A move of the side to move: from and to squares (castling as the king's
// move) and the promotion piece letter 'q', 'r', 'b', 'n' or 0.
struct Move {
  s8 from = 0, to = 0;
  char promotion = 0;
};
inline bool operator==(Move a, Move b) {
  return a.from == b.from && a.to == b.to && a.promotion == b.promotion;
}

// The standard initial position.
Position initial_position();
// Reads a FEN (board, side, castling, en passant; the counters may be
// missing).  On failure returns false with *error set and p unchanged.
// Positions the piece lists cannot hold (more than 16 pieces of a side)
// and impossible ones (no king, a pawn on the back rank, the side not on
// move in check) are refused.
bool parse_fen(const std::string& fen, Position& p, std::string* error);

// Every legal move, promotions once for each of the four pieces.
std::vector<Move> legal_moves(const Position& p);
// The position after a legal move.
Position after(const Position& p, Move m);
// Whether the side to move is in check.
bool in_check(const Position& p);

// Coordinate text: e2e4, e7e8q.
std::string move_text(Move m);
// Reads a move of the side to move in coordinate form (e7e8q, e7e8Q,
// e7e8=Q; a pawn reaching the last rank without a letter becomes a queen)
// or in SAN (Nf3, exd5, e8=Q+, O-O); true with *m set when it is legal.
bool parse_move(const Position& p, const std::string& text, Move* m);
// SAN of a legal move: Nbd7, exd6, e8=Q+, O-O-O, Qh7#.
std::string san(const Position& p, Move m);

// Colours and ranks swapped, castling rights and en-passant squares with
// them: the same game seen with the other side to move as White.
Position mirrored(const Position& p);
Move mirrored_move(Move m);

// Text of the start-position file for a position with White to move:
// eight lines of piece letters, then the four WYJ numbers.
std::string position_file_text(const Position& p);

}  // namespace adapter
