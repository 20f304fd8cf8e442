// Engine B move generation: the attack test on a given board, the full
// move list with castling, and the capture estimate at the horizon.
#pragma once

#include "core/board.h"

namespace braskovel {

// Room of one move list.  The search hands each generator call a quiet
// list and a capture list of this many entries; a generator that finds
// more moves of one kind drops the surplus instead of writing past the
// end (the king-capture result is still found and returned).  Counts and
// results are int, since a full list of 128 does not fit a signed byte.
constexpr int ROZMIARLISTY = 128;

// Results of the capture estimate when the side to move can take the
// enemy king: out of reach of any position score.
constexpr int BICIEKROLAB = 9997;
constexpr int BICIEKROLAC = -9997;

// 1 if a White piece on plansza attacks square a, else 0.  Directions are
// examined in the order -11, -9, -10, +1, -1, +11, +9, +10, then knights;
// the first attacker found ends the test.  a must be a playing square.
int ODBICIAB(const s8* plansza, s8 a);
// 1 if a Black piece on plansza attacks square a, else 0.  Directions in
// the order +11, +9, +10, +1, -1, -11, -9, -10, then knights.
int ODBICIAC(const s8* plansza, s8 a);

// Pseudo-legal moves of White: walks the first ILB entries of bp and
// writes quiet moves (castling included) to ru and captures, en-passant
// captures and every pawn move onto rank 8 to bi, each list holding at
// most ROZMIARLISTY entries.  *ilb counts the capture entries written
// (the caller sets it to 0).  Returns the number of quiet moves, or -1 as
// soon as a target holds the Black king (the lists are then partial).
int SUPERRUCHYB(const s8* pl, const s8 (*bp)[2], RUCH* ru, RUCH* bi, const s8* wyj, int* ilb);
// The same for Black over the first ILC entries of cp; returns -1 when the
// White king can be captured.
int SUPERRUCHYC(const s8* pl, const s8 (*cp)[2], RUCH* ru, RUCH* bi, const s8* wyj, int* ilb);

// Capture estimate of White to move: the larger of d (standing pat) and
// the best capture scored by material, the capturing piece lifted off the
// board while its target is tested for recapture.  Returns at the first
// capture reaching beta, and BICIEKROLAB when the Black king can be taken.
// pl is written while the routine runs and left as it was found.
int TYLKOBICIAB(s8* pl, const s8 (*bp)[2], const s8* wyj, int beta, int d);
// Black to move: the smaller of d and the best capture, returning at the
// first capture reaching alfa (downwards); BICIEKROLAC when the White king
// can be taken.
int TYLKOBICIAC(s8* pl, const s8 (*cp)[2], const s8* wyj, int alfa, int d);

}  // namespace braskovel
