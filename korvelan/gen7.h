// Engine A move generation: attack tests and maps, move lists, capture
// estimate, and the material count.
//
// Every routine reads the position it is given (all callers pass the global
// PL, BP / CP and WYJ) and changes nothing but its output arrays.  Piece
// lists are {code, square} pairs; an entry whose code is not a piece of the
// list's side (a captured piece's {0, 0}) is skipped everywhere.
#pragma once

#include "core/board.h"

namespace korvelan {

// Room the generators rely on in the caller's move lists.  A generator never
// writes past these counts: moves found beyond them are dropped (a real
// position never comes near them; only composed positions can).
//   quiet list (ru of RUCHY* / SUPERRUCHY*):          100 entries
//   capture list (bi of RUCHY* / SUPERRUCHY*, and
//   the single list of BICIA*):                        120 entries
// The capture list is bounded by its absolute index, so a call that starts
// with *ilb > 0 has correspondingly less room.  The search gives 100 quiet
// and 120 capture entries, the last ply 128-entry arrays: both fit.
constexpr int QUIET_CAPACITY = 100;
constexpr int CAPTURE_CAPACITY = 120;

// Result of a generator when the side to move can capture the enemy king.
constexpr s8 KING_CAPTURE = -1;
// Result of the capture estimate when White / Black can take the enemy king.
constexpr int KING_CAPTURE_SCORE = 10000;

// White's material minus Black's on squares 11 .. 88 at fixed values:
// pawn 100, knight 300, bishop 310, rook 500, queen 900.
int OCENAMAT(const s8* pl);

// Attack tests on the global board PL: 1 when at least one White (Black)
// piece attacks the playing square a, else 0.  En passant and castling play
// no part.
int ODBICIAB(s8 a);
int ODBICIAC(s8 a);

// Attack maps: si[s] gets one bit per kind of the side's piece attacking s
// (0x01 pawn, 0x02 knight, 0x04 bishop, 0x08 rook, 0x10 queen, 0x20 king),
// from the first ILB (ILC) entries of the list.  Rays run on through the
// enemy king, so the squares behind it on a checking line are marked too.
// Bytes of own pieces' squares and border squares carry no meaning.
void SIATKAB(const s8* pl, s8* si, const s8 (*bp)[2]);
void SIATKAC(const s8* pl, s8* si, const s8 (*cp)[2]);

// Full generators: quiet moves (castling included, as {rook index, 255 /
// 254}) into ru, captures, en passant and every pawn move onto the last
// rank into bi from index *ilb on, *ilb counting them (the caller zeroes
// it).  King steps only onto squares that the opponent's map si shows free.
// Returns the number of quiet moves, or KING_CAPTURE as soon as a target
// holds the enemy king (the lists then hold a partial result).
s8 RUCHYB(const s8* pl, const s8 (*bp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb, const s8* si);
s8 RUCHYC(const s8* pl, const s8 (*cp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb, const s8* si);

// As RUCHYB / RUCHYC without the map: every king step, no castling.
s8 SUPERRUCHYB(const s8* pl, const s8 (*bp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb);
s8 SUPERRUCHYC(const s8* pl, const s8 (*cp)[2], RUCH* ru, RUCH* bi, const s8* wyj, s8* ilb);

// Captures, en passant and pawn moves onto the last rank only, into the one
// list ru.  Returns the number written, or KING_CAPTURE.
s8 BICIAB(const s8* pl, const s8 (*bp)[2], RUCH* ru, const s8* wyj);
s8 BICIAC(const s8* pl, const s8 (*cp)[2], RUCH* ru, const s8* wyj);

// Capture estimate at the horizon: the better of standing pat (d) and the
// best capture of the side to move scored by material, the capturing piece
// counted lost when the opponent attacks the target square.  Returns at the
// first capture reaching beta (White) / alfa (Black), and +10000 / -10000
// when the side to move can take the enemy king.  Scores are White's view.
int TYLKOBICIAB(const s8* pl, const s8 (*bp)[2], const s8* wyj, int beta, int d);
int TYLKOBICIAC(const s8* pl, const s8 (*cp)[2], const s8* wyj, int alfa, int d);

}  // namespace korvelan
