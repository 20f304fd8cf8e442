// Engine B's material count and the text of a principal line.
#pragma once

#include "core/board.h"

namespace braskovel {

// Sum of WART over squares 11 .. 88 for pawns, knights, bishops, rooks
// and queens of both colours (kings and other bytes count nothing).
int OCENAMAT(const s8* pl);

// Size of the text buffer that callers of sciezka give.
constexpr int SCIEZKA_TEXT = 256;
// sciezka renders at most this many moves of a path.
constexpr int SCIEZKA_MOVES = 21;

// Renders the path dr (pairs {from square, target}; castling {rook square,
// 255 or 254}; markers {-k, -k} for k = 1 .. 6; any other pair ends it) as
// text into c (SCIEZKA_TEXT bytes), playing it on a copy of plansza: piece
// letters, ":" before a captured piece's square, "H" / "h" for a
// promotion, "+" after a check and a blank after any other move.  When the
// first pair is a move, its four characters (from file, from rank, to
// file, to rank; castling as the king's move) go to move[0..3].  Returns
// the number of moves written.
int sciezka(const s8* plansza, char* c, const s8 (*dr)[2], char* move);

}  // namespace braskovel
