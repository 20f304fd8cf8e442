#include "core/protocol.h"

#include <cstdio>
#include <cstring>

bool parse_time(const char* line, long* value) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  p += 4;  // the word "time"
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  // Stops growing once past the clamp, so no digit string can overflow.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v <= TIME_MOST) v = v * 10 + (*p - '0');
  if (negative) v = 0;
  *value = v > TIME_MOST ? TIME_MOST : v;
  return true;
}

s8 promotion_piece(char letter) {
  switch (letter) {
    case 'r': case 'R': return W_ROOK;
    case 'b': case 'B': return W_BISHOP;
    case 'n': case 'N': return W_KNIGHT;
    default: return W_QUEEN;
  }
}

bool play_engine_move(bool (*choose)(char*)) {
  s8 before[100];
  std::memcpy(before, PL, sizeof before);
  char text[4];
  if (!choose(text)) return false;
  const s8 moved = before[square_of_text(text[0], text[1])];
  const int to_rank = text[3] - '0';
  const bool promotion = (moved == W_PAWN && to_rank == 8) || (moved == B_PAWN && to_rank == 1);
  std::printf("move %c%c%c%c%s\n", text[0], text[1], text[2], text[3], promotion ? "q" : "");
  return true;
}
