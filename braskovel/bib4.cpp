#include "braskovel/bib4.h"

namespace braskovel {

int OCENAMAT(const s8* pl) {
  int sum = 0;
  for (int s = 11; s <= 88; ++s) {
    const s8 code = pl[s];
    if ((code >= W_PAWN && code <= W_QUEEN) || (code >= B_PAWN && code <= B_QUEEN))
      sum += WART[code];
  }
  return sum;
}

}  // namespace braskovel
