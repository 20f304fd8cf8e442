// Engine A: command loop, move choice and position bookkeeping.
#pragma once

#include "core/board.h"
#include "korvelan/inic11.h"

namespace korvelan {

// Capacity of the game history in full moves.
constexpr int HISTORY_MOVES = 150;

// Full moves (a White move and the Black reply) completed since "new".
extern int R;
// PLZAP[r][0]: board with White to move before White's move r + 1;
// PLZAP[r][1]: board after that White move.  Only r < HISTORY_MOVES is
// stored; later positions of a longer game are not kept.
extern s8 PLZAP[HISTORY_MOVES][2][100];
// The engine's remaining clock in hundredths, as last sent by "time":
// TB while the engine plays White, TC otherwise.
extern long TB, TC;
// The opponent's last move as {from-square, target} when it played White
// (OSTRUCHB) or Black (OSTRUCHC); castling as {rook square, -1 or -2}.
extern s8 OSTRUCHB[2], OSTRUCHC[2];

// Rebuilds both piece lists from PL in square order, resets the border,
// recomputes WART from the material balance and lowers castling rights
// whose king or rook has left its square.
void skroctablice();
// Sets the game phases STANB / STANC from R, undeveloped minor pieces and
// the value of the pieces other than kings and pawns.
void wstawstan();
// Counts the stored boards (both slots of every full move below R) equal
// to PL.
s8 czypotrojne();
// Stores PL in PLZAP[r][slot] when r is inside the history; beyond it the
// position is not kept.
void store_history(int r, int slot);

// The engine's move as White / Black: chooses a legal move, writes its
// record entry, makes it on the board and puts its four characters in
// ruchkomputera.  With no legal move it prints the result line instead and
// returns false.  The clock guard, armed with the engine's clock for the
// call, may cut the search short: the best root move searched to the end
// is then played, or the first of the ordered list when none is.
bool ruchkomputerbiale(char* ruchkomputera);
bool ruchkomputerczarne(char* ruchkomputera);

// What the move choice of one colour keeps between its calls: the depth of
// its next search, its tree (alive only within one call) and, as squares,
// the opponent's replies the last search expected with the engine's
// answers to each.
struct stan_korzenia {
  s8 n = 7;                  // nominal depth, 4 .. 19
  wezel korzen;              // root node of the current call
  s8 tablica1[120][2];       // expected replies {square, target}
  s8 tablica2[120][120][2];  // for reply i, the engine's answers
};
extern stan_korzenia KORZENB, KORZENC;

// The whole program: start-up, then the protocol loop on stdin / stdout.
// Returns the exit status.
int run();

}  // namespace korvelan
