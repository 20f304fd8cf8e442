// Feeds arbitrary bytes to engine B's command loop as its standard input
// (the first byte picks the start position, see loop_input.h).  The loop
// must return 0 and leave a sound board (loop_input::board_is_sound); the
// sanitizers catch any access outside an array.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "braskovel/braskovel.h"
#include "braskovel/oblicz33.h"
#include "tests/fuzz/loop_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loop_input::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!loop_input::prepare(data, size)) return 0;
  // The killer moves last for the whole process in the engine; here they
  // start afresh, so that a failing input fails again on its own.  The
  // hash tables are emptied by the start-up of the fuzz build.
  std::memset(braskovel::KILB, 0, sizeof braskovel::KILB);
  std::memset(braskovel::KILC, 0, sizeof braskovel::KILC);
  if (braskovel::run() != 0) std::abort();
  loop_input::finish();
  if (!loop_input::board_is_sound()) {
    loop_input::print_board();
    std::abort();
  }
  return 0;
}
