// Engine B's evaluation: game phase and weights (wstawstan), pawn
// structure (OCPION) and piece placement (OCPOZ).  Scores are from White's
// point of view in the units of WART.
#pragma once

#include "core/board.h"

namespace braskovel {

// Weights, chosen by wstawstan from White's phase and used for both colours.
extern int DUBEL;                // each pawn beyond the first on a file
extern int SAMOTNY;              // isolated pawn file
extern int SLABY;                // isolated pawn with no enemy pawn on its file
extern int KRYCIE;               // pawn defended by a pawn
extern int ODLKROLPION;          // pawn near the enemy king, per ODL point
extern int ODLKROLWOLNY;         // passed pawn near the enemy king, per ODL point
extern int WOLNY[8];             // passed pawn by rank counted from its own side
extern int CHRONIKROLA1;         // own pawn beside the king or one rank ahead
extern int CHRONIKROLA2;         // own pawn two ranks ahead of the king
extern int BKWOLNALINIA;         // White king's file without own / enemy pawns
extern int CKWOLNALINIA;         // Black king's file, likewise
extern int BLOKADASWOJEGO;       // piece right in front of an own pawn
extern int BLOKADAOBCEGO;        // piece right in front of an enemy pawn
extern int KRYCIESKOCZKAPIONEM;  // knight defended by a pawn
extern int KRYCIEGONCAPIONEM;    // bishop defended by a pawn
extern int PARAGONCOW;           // second and further bishop
extern int WWOLNALINIA;          // rook's file without own / enemy pawns
extern int WIEZAZDWOJENIE;       // rook on the file of the rook before it
extern int ODLKROLSKOCZEK;       // knight near the enemy king, per ODL point
extern int ODLKROLGONIEC;        // bishop, likewise
extern int ODLKROLWIEZA;         // rook, likewise
extern int ODLKROLHETMAN;        // queen, likewise

// Piece-square tables for the current phases: White's follow STANB,
// Black's follow STANC.
extern const s8* OCPIONB;
extern const s8* OCSKOCB;
extern const s8* OCGONCB;
extern const s8* OCWIEZB;
extern const s8* OCHETMB;
extern const s8* OCKROLB;
extern const s8* OCPIONC;
extern const s8* OCSKOCC;
extern const s8* OCGONCC;
extern const s8* OCWIEZC;
extern const s8* OCHETMC;
extern const s8* OCKROLC;

// Move counts of White and Black as last stored by the root or the
// search; the mobility term reads them.  Held as int so that a count above
// 127 keeps its value.
extern int ILOSCPOLB, ILOSCPOLC;

// Sets STANB and STANC from the back ranks, the plies played (R) and the
// pieces' values in WART (those of the previous list rebuild), then the
// weights from STANB and the table pointers from each side's phase.
// Runs between moves of the game, never inside a search.
void wstawstan();

// Pawn structure of pl: doubled, defended, isolated and passed pawns,
// pawn tables and closeness to the enemy king (kings found through BP /
// CP and KROLB / KROLC).  Fills pionb[f] with the square of White's most
// advanced pawn on file f (0 = file a) and pionc[f] with Black's, 0 where
// there is none.  Returns the score.
int OCPION(const s8* pl, s8 pionb[8], s8 pionc[8]);

// Piece score of pl with the lists bp (ILB entries) and cp (ILC entries):
// tables, king shelter and open files, blockades, defended minor pieces,
// bishop pair, rooks on open and doubled files, closeness to the enemy
// king, and mobility in the middle game and endgame.  pionb / pionc are
// the arrays OCPION filled for the same position.
int OCPOZ(const s8* pl, const s8 (*bp)[2], const s8 (*cp)[2], const s8 pionb[8],
          const s8 pionc[8]);

}  // namespace braskovel
