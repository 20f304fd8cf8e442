// King and knight target tables and the distance tables, built once at
// start-up.  The order of the targets is the order in which king and knight
// moves are generated and tested.
#pragma once

#include "core/board.h"

extern s8 KRO[100][8];  // king targets of each square, generation order
extern s8 ILK[100];     // number of valid KRO entries
extern s8 SKO[100][8];  // knight targets of each square, generation order
extern s8 ILS[100];     // number of valid SKO entries
extern s8 ODLKROL[100][100];  // engine A: truncated Euclidean distance
extern s8 ODL[100][100];      // engine B: 10 - 2 x truncated distance

// Builds all five tables for every index 0 .. 99.
void build_geometry();
