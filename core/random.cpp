#include "core/random.h"

#include <cstdint>

namespace {
// State of a 64-bit mixing generator; any seed gives a well-spread sequence,
// so seeds one second apart give unrelated first values.
std::uint64_t state = 0;
}  // namespace

void rng_seed(unsigned seed) { state = seed; }

int rng_next() {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<int>(z >> 33);
}
