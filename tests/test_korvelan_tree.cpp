// Search-tree nodes: emptying, freeing a whole subtree, sorting with ties.
#include <gtest/gtest.h>

#include <vector>

#include "korvelan/inic11.h"

using korvelan::wezel;

namespace {

// Fills node with moves {i, 11 + i} scored by values, children null.
void fill(wezel& node, const std::vector<int>& values) {
  node.inic();
  for (size_t i = 0; i < values.size(); ++i) {
    node.ruch[i] = RUCH{static_cast<s8>(i), static_cast<s8>(11 + i)};
    node.wart[i] = values[i];
  }
  node.ile1 = node.ile2 = static_cast<s8>(values.size());
}

std::vector<int> scores(const wezel& node) {
  return std::vector<int>(node.wart, node.wart + node.ile1);
}

std::vector<int> move_ids(const wezel& node) {
  std::vector<int> ids;
  for (int i = 0; i < node.ile1; ++i) ids.push_back(node.ruch[i].nr);
  return ids;
}

}  // namespace

TEST(Tree, InicEmptiesCountsAndChildrenOnly) {
  wezel node;
  fill(node, {4, 7});
  wezel stale;  // a pointer value the node must forget, never dereferenced
  node.nast[119] = &stale;
  node.inic();
  EXPECT_EQ(node.ile1, 0);
  EXPECT_EQ(node.ile2, 0);
  for (wezel* child : node.nast) EXPECT_EQ(child, nullptr);
  EXPECT_EQ(node.wart[1], 7);  // moves and scores are left as they were
  EXPECT_EQ(node.ruch[1].napole, 12);
}

TEST(Tree, ZwolnijFreesTheWholeSubtreeButNotTheNode) {
  const long before = wezel::zywe;
  wezel root;
  fill(root, {1, 2, 3});
  for (int i = 0; i < 3; ++i) {
    wezel* child = new wezel;
    fill(*child, {5, 6});
    if (i != 1) {  // one child without grandchildren, the others with two
      for (int j = 0; j < 2; ++j) {
        child->nast[j] = new wezel;
        child->nast[j]->inic();
      }
    }
    root.nast[i] = child;
  }
  EXPECT_EQ(wezel::zywe - before, 3 + 2 * 2);
  root.zwolnij();
  EXPECT_EQ(wezel::zywe, before);
  EXPECT_EQ(root.ile1, 3);
  for (wezel* child : root.nast) EXPECT_EQ(child, nullptr);
}

// Children beyond ile1 are not the node's: zwolnij must leave them alone.
TEST(Tree, ZwolnijLooksOnlyAtEntriesInUse) {
  wezel root;
  fill(root, {1});
  wezel outside;
  outside.inic();
  root.nast[1] = &outside;
  root.zwolnij();
  EXPECT_EQ(root.nast[1], &outside);
}

TEST(Tree, PosortujOrdersEachLevelForItsSideAndKeepsTies) {
  struct Case {
    char kto;
    std::vector<int> values;
    std::vector<int> sorted;
    std::vector<int> ids;  // original positions in sorted order
  };
  const Case cases[] = {
      {korvelan::SORT_WHITE, {5, 9, 9, 1}, {9, 9, 5, 1}, {1, 2, 0, 3}},
      {korvelan::SORT_BLACK, {5, 9, 9, 1}, {1, 5, 9, 9}, {3, 0, 1, 2}},
      {korvelan::SORT_WHITE, {-3, -3, -3}, {-3, -3, -3}, {0, 1, 2}},
      {korvelan::SORT_BLACK, {2, 0, 2, 0, 1}, {0, 0, 1, 2, 2}, {1, 3, 4, 0, 2}},
  };
  for (const Case& c : cases) {
    wezel node;
    fill(node, c.values);
    node.posortuj(c.kto);
    EXPECT_EQ(scores(node), c.sorted);
    EXPECT_EQ(move_ids(node), c.ids);
  }
}

TEST(Tree, PosortujSortsChildrenWithTheOtherLetterAndMovesThemWithTheirEntry) {
  wezel root;
  fill(root, {5, 9, 9, 1});
  wezel* child = new wezel;     // under entry 2 (the second 9)
  fill(*child, {3, 1, 2});      // Black's moves: lowest first
  wezel* grandchild = new wezel;
  fill(*grandchild, {1, 4});    // White's moves again: highest first
  child->nast[0] = grandchild;  // under the child's score 3
  root.nast[2] = child;

  root.posortuj(korvelan::SORT_WHITE);
  EXPECT_EQ(root.nast[1], child);  // the second 9 stays behind the first
  EXPECT_EQ(root.ruch[1].nr, 2);
  EXPECT_EQ(scores(*child), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(child->nast[2], grandchild);
  EXPECT_EQ(child->nast[0], nullptr);
  EXPECT_EQ(scores(*grandchild), (std::vector<int>{4, 1}));
  root.zwolnij();
}
