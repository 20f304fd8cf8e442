// The move-list helpers of both searches: the first match wherever it
// falls (in a block of eight, in the tail, behind an earlier copy), no
// match at all, and the capacity limit when lists are joined.
#include <gtest/gtest.h>

#include <vector>

#include "core/node_lists.h"

namespace {

// Moves {i, 30 + i} for i = 0 .. n-1.
std::vector<RUCH> numbered(int n) {
  std::vector<RUCH> v;
  for (int i = 0; i < n; ++i) v.push_back(RUCH{static_cast<s8>(i), static_cast<s8>(30 + i)});
  return v;
}

TEST(NodeLists, FindMoveGivesTheFirstMatchFromTheStartOnward) {
  std::vector<RUCH> list = numbered(40);
  list[33] = list[21];  // a later copy of move 21
  const struct {
    int from, n, wanted, expected;
  } cases[] = {
      {0, 40, 0, 0},    // first entry
      {0, 40, 7, 7},    // last of the first block of eight
      {0, 40, 8, 8},    // first of the second block
      {0, 40, 21, 21},  // the first of two copies
      {22, 40, 21, 33}, // only the later copy lies at or after from
      {3, 40, 39, 39},  // in the tail behind the last full block
      {5, 9, 7, 7},     // fewer than eight entries in all
      {0, 40, 2, 2},
      {3, 40, 2, 40},   // before from: not found
      {0, 12, 12, 12},  // at index n: outside the list
      {0, 0, 0, 0},     // empty list
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_move(list.data(), c.from, c.n, numbered(40)[c.wanted]), c.expected)
        << "from " << c.from << " n " << c.n << " move " << c.wanted;
  // Both bytes must match: same index, other target, and the reverse.
  EXPECT_EQ(find_move(list.data(), 0, 40, RUCH{5, 31}), 40);
  EXPECT_EQ(find_move(list.data(), 0, 40, RUCH{6, 35}), 40);
}

TEST(NodeLists, AppendMovesStopsAtTheCapacity) {
  const std::vector<RUCH> more = numbered(10);
  RUCH list[12] = {};
  EXPECT_EQ(append_moves(list, 4, 12, more.data(), 10), 12);
  EXPECT_EQ(list[4], more[0]);
  EXPECT_EQ(list[11], more[7]);
  EXPECT_EQ(append_moves(list, 12, 12, more.data(), 10), 12);
  EXPECT_EQ(append_moves(list, 2, 12, more.data(), 0), 2);
  EXPECT_EQ(append_moves(list, 2, 12, more.data(), 3), 5);
  EXPECT_EQ(list[4], more[2]);
}

}  // namespace
