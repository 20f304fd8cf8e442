#include "korvelan/gen7.h"

namespace korvelan {

namespace {
// Fixed material values by piece code, Black negative.
constexpr int MATERIAL[22] = {
    0, 0, 0, 0, 0, 0, 0, 0,           //
    0, 100, 300, 310, 500, 900, 0, 0,  // White: king, pawn, knight, bishop, rook, queen
    0, -100, -300, -310, -500, -900,  // Black
};
}  // namespace

int OCENAMAT(const s8* pl) {
  int sum = 0;
  for (int s = 11; s <= 88; ++s)
    if (pl[s] >= 0 && pl[s] < 22) sum += MATERIAL[pl[s]];
  return sum;
}

}  // namespace korvelan
