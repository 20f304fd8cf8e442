// Engine A move generation: attack tests and maps, move lists, capture
// estimate, and the material count.
#pragma once

#include "core/board.h"

namespace korvelan {

// White's material minus Black's on squares 11 .. 88 at fixed values:
// pawn 100, knight 300, bishop 310, rook 500, queen 900.
int OCENAMAT(const s8* pl);

}  // namespace korvelan
