// Feeds arbitrary bytes to the opening-book reader as "k2.txt" and asks it
// for a move at several depths, from the initial position and from a board
// one move on.  The file lives in the process's own directory in memory.
#include <cstdint>
#include <initializer_list>

#include "core/board.h"
#include "core/book.h"
#include "tests/fuzz/work_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work_dir::make();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  work_dir::enter();
  work_dir::write_file("k2.txt", data, size);
  clear_board();
  set_initial_position();
  char ruch[4];
  for (int depth : {0, 1, 2, 7}) ksiazka2(ruch, depth, 14000);
  PL[35] = PL[25];  // e2e4
  PL[25] = EMPTY;
  ksiazka2(ruch, 1, 100000);
  work_dir::leave();
  return 0;
}
