#include <cstdio>

#include "tools/perft.h"

// Engine B's half is not written yet.
int perft_braskovel(const char*, const char*, std::size_t, int, bool) {
  std::fputs("braskovel: not built yet\n", stderr);
  return 2;
}
