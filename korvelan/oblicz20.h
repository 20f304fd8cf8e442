// Engine A: making and unmaking moves on the global position, and the
// search built on them.
#pragma once

#include "core/board.h"

namespace korvelan {

// ------------------------------------------------------- making moves
//
// Make routines apply a generated move {nr, x2} of the side to move to PL,
// BP / CP and WYJ and return the material change it causes, from White's
// point of view: minus the victim's WART value for a capture, +-100 for en
// passant and +-800 for a promotion (always to a queen), both fixed, and
// 0 for castling and quiet moves.  nr indexes the mover's list (the rook
// for castling, x2 = KING_SIDE / QUEEN_SIDE).  A captured piece's list
// entry becomes {0, 0} in place; the counts ILB / ILC never change.
// Unmake routines take the same record and arguments, in strict
// last-in-first-out order, and restore the position byte for byte.

// Size of the undo record of the full pair (castling included): the
// mover's code and from-square, the target's old contents, the captured
// entry's index (-1 for none), then all four WYJ bytes.
constexpr int FULL_RECORD = 8;
// Size of the undo record of the light pair (no castling): the same first
// four bytes, then WYJ[2] and WYJ[3] only.
constexpr int LIGHT_RECORD = 6;

int ZROBRUCHB(s8* z, s8 nr, s8 x2);
void SKASUJRUCHB(const s8* z, s8 nr, s8 x2);
int ZROBRUCHC(s8* z, s8 nr, s8 x2);
void SKASUJRUCHC(const s8* z, s8 nr, s8 x2);

int MAKEMOVEB(s8* z, s8 nr, s8 x2);
void UNMAKEMOVEB(const s8* z, s8 nr, s8 x2);
int MAKEMOVEC(s8* z, s8 nr, s8 x2);
void UNMAKEMOVEC(const s8* z, s8 nr, s8 x2);

}  // namespace korvelan
