// Search-tree nodes of engine A: the first levels of one root search, kept
// so that the next move choice can try the expected line first.
#pragma once

#include <cstddef>

#include "core/board.h"

namespace korvelan {

// Entries of one node; the same bound as a node's move list in the search.
constexpr int WEZEL_CAPACITY = 120;

// Letters passed to posortuj: the node holds White's (98, 'b') or Black's
// (99, 'c') moves.
constexpr char SORT_WHITE = 98;
constexpr char SORT_BLACK = 99;

// One position of the tree.  Entry b (b < ile1) is one searched move with
// the score the search returned for it and the node after it (or null).
struct wezel {
  RUCH ruch[WEZEL_CAPACITY];     // {piece index, target or 255 / 254}
  int wart[WEZEL_CAPACITY];      // score of ruch[b], White's view
  s8 ile1;                       // entries in use
  s8 ile2;                       // set with ile1; nothing reads it
  wezel* nast[WEZEL_CAPACITY];   // node after ruch[b], heap-owned

  // Nodes live on the heap one at a time; zywe counts those allocated and
  // not yet freed, so a test can see the whole tree released.
  static inline long zywe = 0;
  static void* operator new(std::size_t size);
  static void operator delete(void* node);

  // Empties the node: no entries, no children.  ruch and wart keep their
  // old bytes, which no one reads past ile1.
  void inic();
  // Frees every child (and, through it, its subtree) and nulls its
  // pointer.  The node itself and its counts stay.
  void zwolnij();
  // Sorts the subtree below first (children with the other letter), then
  // this node's entries best first for the side named by kto; equal scores
  // keep their order.
  void posortuj(char kto);
};

}  // namespace korvelan
