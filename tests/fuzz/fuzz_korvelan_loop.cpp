// Feeds arbitrary bytes to engine A's command loop as its standard input
// (the first byte picks the start position, see loop_input.h).  The loop
// must return 0, free every search-tree node and leave a sound board
// (loop_input::board_is_sound); the sanitizers catch any access outside an
// array.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "korvelan/korvelan.h"
#include "korvelan/oblicz20.h"
#include "tests/fuzz/loop_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  loop_input::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!loop_input::prepare(data, size)) return 0;
  // What the move choice keeps from game to game, the killer moves among
  // it, starts afresh, so that a failing input fails again on its own.
  korvelan::TB = korvelan::TC = 0;
  korvelan::KORZENB = korvelan::stan_korzenia{};
  korvelan::KORZENC = korvelan::stan_korzenia{};
  std::memset(korvelan::KILB, 0, sizeof korvelan::KILB);
  std::memset(korvelan::KILC, 0, sizeof korvelan::KILC);
  if (korvelan::run() != 0) std::abort();
  loop_input::finish();
  if (korvelan::wezel::zywe != 0) std::abort();  // every tree node freed
  if (!loop_input::board_is_sound()) {
    loop_input::print_board();
    std::abort();
  }
  return 0;
}
