// How the front ends' time controls become the engines' clock: the
// engines know only "time" (their remaining clock in hundredths), spend
// a share of it on each move, and stop at half of it at the latest.
#pragma once

#include "adapter/thinking.h"

namespace adapter {

// A search's limits as the front end gives them (milliseconds; -1 or 0
// where not given).
struct Limits {
  long own_ms = -1, other_ms = -1;  // remaining clocks of the engine and its opponent
  long inc_ms = 0;
  int movestogo = 0;
  long movetime_ms = -1;
  int depth = 0;
  long nodes = 0;
  bool infinite = false;
};

struct EngineClock {
  long clock_cs = 0;     // the "time" line
  long other_cs = 0;     // the "otim" line
  long deadline_ms = 0;  // the adapter stops the search then; 0: never
};

// The clock that makes the engine spend about what the limits allow.
EngineClock engine_clock(Kind kind, const Limits& limits);

// Time a search to depth plies or of nodes nodes is given instead.
long depth_time_ms(int depth);
long nodes_time_ms(long nodes);

}  // namespace adapter
