#include "adapter/clocks.h"

#include <algorithm>

#include "core/clock.h"
#include "core/protocol.h"

namespace adapter {

namespace {

// Shortest and longest fixed time per move the mapping gives.
constexpr long LEAST_MS = 50, MOST_MS = 60000;
// engine B plans a fortieth of its clock for a move and may run one
// iteration beyond: a clock of twenty times the move's time lets it plan
// half of it.
constexpr long BRASKOVEL_SHARE = 20;
// The clocks of a game: the moves the engines plan for, how many increments
// count as clock, and how far above the real clock the "time" line may go
// (the guard then still stops at three quarters of the real clock).
constexpr long PLANNED_MOVES = 40, INCREMENTS = 20;

long clamp_ms(long ms) { return std::clamp(ms, LEAST_MS, MOST_MS); }

// A clock for about ms per move.
EngineClock fixed_time(Kind kind, long ms) {
  EngineClock c;
  const long cs = ms / 10;
  if (kind == Kind::braskovel) {
    c.clock_cs = cs * BRASKOVEL_SHARE;
    c.deadline_ms = ms;  // deepening runs past its budget; its best move so far is then played
  } else {
    c.clock_cs = 2 * cs + GUARD_RESERVE;  // the guard stops the search at half the clock beyond the reserve
    c.deadline_ms = ms + 1000;
  }
  c.other_cs = c.clock_cs;
  return c;
}

}  // namespace

long depth_time_ms(int depth) { return clamp_ms(depth >= 11 ? MOST_MS : 25L << std::max(depth, 0)); }
long nodes_time_ms(long nodes) { return clamp_ms(nodes / 1000); }

EngineClock engine_clock(Kind kind, const Limits& l) {
  if (l.infinite) return {TIME_MOST, TIME_MOST, 0};
  if (l.movetime_ms >= 0) return fixed_time(kind, clamp_ms(l.movetime_ms));
  if (l.depth > 0 || l.nodes > 0) {
    // A depth or node limit is a fixed time, within a share of the clock
    // when there is one.
    long ms = l.depth > 0 ? depth_time_ms(l.depth) : nodes_time_ms(l.nodes);
    if (l.own_ms >= 0) ms = std::min(ms, l.own_ms / PLANNED_MOVES);
    return fixed_time(kind, clamp_ms(ms));
  }
  if (l.own_ms < 0) return {TIME_MOST, TIME_MOST, 0};  // no limit at all: as long as the engine likes
  const long own = l.own_ms / 10;
  long clock = own + INCREMENTS * (l.inc_ms / 10);
  if (l.movestogo > 0 && l.movestogo < PLANNED_MOVES) clock = std::max(clock, own * PLANNED_MOVES / l.movestogo);
  clock = std::min(clock, own * 3 / 2);
  EngineClock c;
  c.clock_cs = std::clamp(clock, 1L, TIME_MOST);
  c.other_cs = l.other_ms < 0 ? c.clock_cs : std::clamp(l.other_ms / 10, 0L, TIME_MOST);
  return c;
}

}  // namespace adapter
