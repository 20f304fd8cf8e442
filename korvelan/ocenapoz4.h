// Engine A's positional evaluation: piece-square tables by phase, pawn
// structure, king shelter, rook files and pairs, closeness to the kings,
// blockades and mobility.  Material is counted apart by OCENAMAT (gen7.h).
#pragma once

#include "core/board.h"

namespace korvelan {

// Mobility counts the evaluation reads: White's and Black's number of
// moves as last stored by the root move choice or the search.
extern s8 ILOSCPOLB, ILOSCPOLC;

// True when ranks 1 to 7 of file f (1..8) hold no pawn of either colour.
bool otwartalinia(const s8* pl, int f);

// Positional score of the position from White's point of view, in
// hundredths of a pawn.  pl, bp and cp are PL, BP and CP; the counts, the
// king indices, the phases STANB / STANC and the mobility counts are read
// from the globals.  Changes nothing outside its locals.
int OCPOZ(const s8* pl, const s8 bp[][2], const s8 cp[][2]);

}  // namespace korvelan
