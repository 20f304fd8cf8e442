// Engine B: command loop, list rebuild and move choice.
#pragma once

#include <cstdint>

#include "core/board.h"

namespace braskovel {

// Capacity of the game history: boards after plies 0 .. HISTORY - 1.
constexpr int HISTORY = 512;
// Entries of the key window: 0 and 1 stay 0 (they end every backward
// walk), 2 .. 40 hold the last 39 game positions with the current one in
// 40, and the search writes its own path from 41 on.
constexpr int TRASA_SIZE = 255;
constexpr int TRASA_NOW = 40;
constexpr int TRASA_SEARCH = 41;

// Plies played since "new" (it goes on counting past the history).
extern int R;
// Board and WYJ bytes after each ply; index r holds the position after r
// plies.  Nothing is stored beyond HISTORY - 1.
extern s8 PLZAP[HISTORY][100];
extern s8 WYJZAP[HISTORY][4];
// Position keys of the game and of the current search path (see above).
extern std::int32_t TRASA[TRASA_SIZE];
// Remaining clock of White and of Black in hundredths, as sent by "time".
extern long TB, TC;

// Rebuilds both piece lists from PL (White in board reading order from a8,
// Black in the reverse order from h1; unused entries 253), the king
// indices, the piece values WART scaled by the material left on the board,
// and lowers the castling rights where king or rook has left home.
void skroctablice();

// Advances the key window by the position now on the board (keys from the
// piece lists) and stores the board after ply R + 1.
void after_move();

// Puts the window of game keys back in line with the stored boards for
// the plies up to R, as if the game had reached ply R without take-backs.
void rebuild_key_window();

// The engine's move for White / Black: chooses a legal move, writes its
// record entry, makes it and puts its four characters in ruchkomputera.
// Returns false, with a result line printed and nothing made, when the
// side to move has no legal move.
bool ruchkomputerbiale(char* ruchkomputera);
bool ruchkomputerczarne(char* ruchkomputera);

// Time budget of one move choice in hundredths: the side's clock over 40
// while fewer than 40 plies have been played, over 35 after.
long time_budget(long clock, int r);

// The whole program: start-up, then the protocol loop on stdin / stdout.
// Returns the exit status.
int run();

}  // namespace braskovel
