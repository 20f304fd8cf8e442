// The two hash tables: their size, zero start, and that allocating them
// costs no resident memory until entries are written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "braskovel/oblicz33.h"

namespace {

using namespace braskovel;

// Resident memory of this process in bytes, from /proc/self/statm.
long resident_bytes() {
  long pages_total = 0, pages_resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = -1;
  std::fclose(f);
  return pages_resident * sysconf(_SC_PAGESIZE);
}

TEST(BraskovelHash, TablesAreZeroAndStayUnbackedUntilWritten) {
  static_assert(HASH_BYTES == 100663304);
  static_assert(static_cast<std::size_t>(HASH_ENTRIES) * HASH_WORDS * 4 + 8 == HASH_BYTES);
  const long before = resident_bytes();
  ASSERT_GT(before, 0);
  ASSERT_TRUE(allocate_hash_tables());
  const long after = resident_bytes();
  EXPECT_LT(after - before, 16l << 20) << "the tables became resident at allocation";

  // A few entries across both tables read as never written.
  for (std::uint32_t t : {0u, 1u, 4194304u, HASH_ENTRIES - 1}) {
    for (int w = 0; w < HASH_WORDS; ++w) {
      EXPECT_EQ(HB[HASH_WORDS * t + w], 0);
      EXPECT_EQ(HC[HASH_WORDS * t + w], 0);
    }
  }
  // The last entry and the two extra words are inside the block.
  HB[HASH_WORDS * HASH_ENTRIES + 1] = 1;
  HC[HASH_WORDS * HASH_ENTRIES + 1] = 1;
  EXPECT_LT(resident_bytes() - before, 16l << 20);
}

}  // namespace
