#include "korvelan/inic11.h"

#include <utility>

namespace korvelan {

void* wezel::operator new(std::size_t size) {
  ++zywe;
  return ::operator new(size);
}

void wezel::operator delete(void* node) {
  --zywe;
  ::operator delete(node);
}

void wezel::inic() {
  ile1 = 0;
  ile2 = 0;
  for (int b = 0; b < WEZEL_CAPACITY; ++b) nast[b] = nullptr;
}

void wezel::zwolnij() {
  for (int b = 0; b < ile1; ++b) {
    if (nast[b] != nullptr) {
      nast[b]->zwolnij();
      delete nast[b];
      nast[b] = nullptr;
    }
  }
}

// Exchanges entries i and j (move, score and child together).
static void swap_entries(wezel& w, int i, int j) {
  std::swap(w.ruch[i], w.ruch[j]);
  std::swap(w.wart[i], w.wart[j]);
  std::swap(w.nast[i], w.nast[j]);
}

void wezel::posortuj(char kto) {
  char child = (kto == SORT_WHITE) ? SORT_BLACK : SORT_WHITE;
  for (int b = 0; b < ile1; ++b)
    if (nast[b] != nullptr) nast[b]->posortuj(child);
  // Bubble passes until one swaps nothing: a pair moves only when the later
  // score is strictly better for the side to move here.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int b = 0; b + 1 < ile1; ++b) {
      bool later_better = (kto == SORT_WHITE) ? wart[b + 1] > wart[b] : wart[b + 1] < wart[b];
      if (later_better) {
        swap_entries(*this, b, b + 1);
        swapped = true;
      }
    }
  }
}

}  // namespace korvelan
