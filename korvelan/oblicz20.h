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

namespace korvelan {

struct wezel;

// ---------------------------------------------------------------------------
// Alpha-beta search: interior nodes, ordering, killers, the last ply.
// Every score is from White's point of view; the White routines (B)
// maximise, the Black ones (C) minimise, and each calls the other colour's
// routine for the next ply.  Results are fail-soft.
// ---------------------------------------------------------------------------


// Killer moves, row = plies left (0 .. 19), 20 slots {piece index, target}
// per row, most recent first.  Zero at start-up and never cleared.
constexpr int KILLER_ROWS = 20;
constexpr int KILLER_SLOTS = 20;
extern RUCH KILB[KILLER_ROWS][KILLER_SLOTS];
extern RUCH KILC[KILLER_ROWS][KILLER_SLOTS];

// Interior and last-ply nodes entered since start-up (one per call of
// OBLICZB / OBLICZC / OBLICZBPLY1 / OBLICZCPLY1); read by the benchmark.
extern unsigned long long LICZWEZLY;

// Interior node with ply >= 2 plies left, White / Black to move.  d is the
// material balance; pusty is 1 inside a null-move search; where flaga is 1
// and ply >= PLY - 1 the moves and their scores are recorded in dowpisania
// (and at ply == PLY a node is allocated for each move).  Returns the score;
// once the clock guard has tripped it returns at once with a meaningless
// one, the position restored and no killer inserted.
int OBLICZB(s8 ply, int d, int alfa, int beta, s8 pusty, wezel* dowpisania, s8 flaga);
int OBLICZC(s8 ply, int d, int alfa, int beta, s8 pusty, wezel* dowpisania, s8 flaga);

// Orders the n moves of ru in place by a search of depth plies after each
// (rodzaj 1: later moves searched only beyond the best so far; 0: full
// window), best first for the side to move.  Returns the first score.
// A tripped clock guard leaves the list unsorted.
int ITERACJASORTB(s8 depth, RUCH* ru, int n, s8 rodzaj);
int ITERACJASORTC(s8 depth, RUCH* ru, int n, s8 rodzaj);

// Moves {r0, r1} to the front of the first ilk killer slots of row ply.
void WSTAWKILLERSB(s8 r0, s8 r1, int ilk, s8 ply);
void WSTAWKILLERSC(s8 r0, s8 r1, int ilk, s8 ply);

// Last ply: d is the full static score.  Stand pat and captures, or every
// move when in check, each followed by the capture estimate.
int OBLICZBPLY1(int d, int alfa, int beta);
int OBLICZCPLY1(int d, int alfa, int beta);

// Orders moves 0 .. a1-1 of ru as captures and a1 .. a2-1 as quiet moves
// by exchange and attack heuristics (quiet ones also by the evaluation
// after the move); si is the opponent's attack map.
void POSORTUJB(RUCH* ru, int a1, int a2, const s8* si);
void POSORTUJC(RUCH* ru, int a1, int a2, const s8* si);

// Step of the interior node: captures 0 .. g-1 of a piece worth more than
// 50 above its victim onto a square the opponent covers change place with
// the last untested capture; returns g, the number of good captures left
// in front.  Used below 7 plies.
int losing_captures_back_b(RUCH* lista, int nbic);
int losing_captures_back_c(RUCH* lista, int nbic);

}  // namespace korvelan
