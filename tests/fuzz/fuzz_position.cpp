// Feeds arbitrary bytes to the position-file reader.  An accepted file must
// leave an intact board border and at most 16 pieces and one king a side.
#include <cstdint>
#include <cstdlib>

#include "core/board.h"
#include "core/position_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clear_board();
  const char* error = nullptr;
  if (!load_from_buffer(reinterpret_cast<const char*>(data), size, &error)) {
    if (error == nullptr) std::abort();
    return 0;
  }
  int white = 0, black = 0, white_kings = 0, black_kings = 0;
  for (int s = 0; s < 100; ++s) {
    const bool border = rank_of(s) == 0 || rank_of(s) == 9 || file_of(s) == 0 || file_of(s) == 9;
    if (border != (PL[s] == BORDER)) std::abort();
    white += is_white_piece(PL[s]);
    black += is_black_piece(PL[s]);
    white_kings += PL[s] == W_KING;
    black_kings += PL[s] == B_KING;
  }
  if (white > 16 || black > 16 || white_kings != 1 || black_kings != 1) std::abort();
  return 0;
}
