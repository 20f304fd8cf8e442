// Feeds arbitrary bytes to the opening-book reader as "k2.txt" and asks it
// for a move at several depths, from the initial position and from a board
// one move on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "core/board.h"
#include "core/book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* book = std::fopen("k2.txt", "wb");
  if (book == nullptr) std::abort();
  std::fwrite(data, 1, size, book);
  std::fclose(book);
  clear_board();
  set_initial_position();
  char ruch[4];
  for (int depth : {0, 1, 2, 7}) ksiazka2(ruch, depth, 14000);
  PL[35] = PL[25];  // e2e4
  PL[25] = EMPTY;
  ksiazka2(ruch, 1, 100000);
  return 0;
}
