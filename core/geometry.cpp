#include "core/geometry.h"

#include <cmath>

s8 KRO[100][8];
s8 ILK[100];
s8 SKO[100][8];
s8 ILS[100];
s8 ODLKROL[100][100];
s8 ODL[100][100];

namespace {

// Appends target to a row of KRO or SKO and advances its count.
void append(s8 row[8], s8& count, int target) { row[count++] = static_cast<s8>(target); }

// King targets of index i: north, north-east, east, south-east, south,
// south-west, west, north-west, each kept only when it stays on the board.
void build_king_row(int i) {
  const int f = i % 10;
  s8& n = ILK[i];
  n = 0;
  if (i + 10 <= 88) append(KRO[i], n, i + 10);
  if (f != 8) {
    if (i + 11 <= 88) append(KRO[i], n, i + 11);
    if (i + 1 <= 88) append(KRO[i], n, i + 1);
    if (i - 9 >= 12) append(KRO[i], n, i - 9);
  }
  if (i - 10 >= 11) append(KRO[i], n, i - 10);
  if (f != 1) {
    if (i - 11 >= 11) append(KRO[i], n, i - 11);
    if (i - 1 >= 11) append(KRO[i], n, i - 1);
    if (i + 9 <= 87) append(KRO[i], n, i + 9);
  }
}

// Knight targets of index i, in the fixed order of the eight jumps.
void build_knight_row(int i) {
  const int f = i % 10;
  s8& n = ILS[i];
  n = 0;
  if (i + 21 <= 88 && f != 8) append(SKO[i], n, i + 21);
  if (i + 12 <= 88 && f != 7 && f != 8) append(SKO[i], n, i + 12);
  if (i + 19 <= 88 && f != 1) append(SKO[i], n, i + 19);
  if (i + 8 <= 88 && f != 1 && f != 2) append(SKO[i], n, i + 8);
  if (i - 12 >= 11 && f != 1 && f != 2) append(SKO[i], n, i - 12);
  if (i - 21 >= 11 && f != 1) append(SKO[i], n, i - 21);
  if (i - 19 >= 11 && f != 8) append(SKO[i], n, i - 19);
  if (i - 8 >= 11 && f != 7 && f != 8) append(SKO[i], n, i - 8);
}

// Euclidean distance of two indices by file and rank, truncated.
int distance(int i, int j) {
  const int df = i % 10 - j % 10;
  const int dr = i / 10 - j / 10;
  return static_cast<int>(std::sqrt(static_cast<double>(df * df + dr * dr)));
}

}  // namespace

void build_geometry() {
  for (int i = 0; i < 100; ++i) {
    build_king_row(i);
    build_knight_row(i);
    for (int j = 0; j < 100; ++j) {
      const int d = distance(i, j);
      ODLKROL[i][j] = static_cast<s8>(d);
      ODL[i][j] = static_cast<s8>(10 - 2 * d);
    }
  }
}
