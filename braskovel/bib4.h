// Engine B's material count and the text of a principal line.
#pragma once

#include "core/board.h"

namespace braskovel {

// Sum of WART over squares 11 .. 88 for pawns, knights, bishops, rooks
// and queens of both colours (kings and other bytes count nothing).
int OCENAMAT(const s8* pl);

}  // namespace braskovel
