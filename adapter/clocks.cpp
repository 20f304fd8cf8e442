#include "adapter/clocks.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/protocol.h"

namespace adapter {

namespace {

// Shortest and longest fixed time a depth or node limit is given.
constexpr long LEAST_MS = 50, MOST_MS = 60000;
// The shortest bound of a move, on a clock all but run out.
constexpr long SHORTEST_MS = 10;
// Kept back from the clock on every move for the pipes and the front
// end's own lag, so that a move cannot run the clock out.
constexpr long LAG_MS = 50;
// A move takes at most a tenth of the clock plus the increment ...
constexpr long CLOCK_PART = 10;
// ... of which a twentieth is kept back for the answer's way to the front
// end.
constexpr long MARGIN_PART = 20;
// The plan of a move: the clock shared over the moves to go (this many
// when the front end names none) and most of the increment.
constexpr long PLANNED_MOVES = 25;
constexpr long INCREMENT_PERCENT = 80;
// Both engines' average move takes about a fortieth of "time".
constexpr long AVERAGE_PART = 40;

// How far below the cut an engine's average move is planned, in a clock
// game and at a fixed time a move: its long moves take several times its
// average (korvelan's depth control lets a move run to seven times its
// target before it searches a ply shallower; braskovel finishes the
// iteration under way past its plan, up to about four and a half times
// it), and a move cut short is a weaker one.  In tenths: the average is
// ten times the cut divided by the part.
struct Spread {
  long clock_part, fixed_part;
};
constexpr Spread KORVELAN_SPREAD{30, 30}, BRASKOVEL_SPREAD{40, 25};

// korvelan's thinking names no move, so a search cut short is answered by
// a fresh process whose guard stops it within a fifth of the move, at
// most half a second (its first searches, 7 plies deep, take some
// hundredths to tenths of a second).
constexpr long FALLBACK_PART = 5, FALLBACK_MOST_MS = 500;

// How far korvelan's clock is scaled for its pace, either way.
constexpr double PACE_LEAST = 0.5, PACE_MOST = 2;
// Searches shorter than this (book moves, only moves, a mate found at
// once) tell nothing of the pace.
constexpr double PACE_SEARCH_MS = 50;

long clamp_ms(long ms) { return std::clamp(ms, LEAST_MS, MOST_MS); }

// The clock whose guard (half of it beyond the reserve, in milliseconds
// five times the hundredths) stops a move at ms.
long guard_clock_cs(long ms) { return ms / 5 + GUARD_RESERVE; }

// The most a move may take on a running clock of own_ms.
long clock_cap_ms(long own_ms, long inc_ms) {
  if (own_ms == 0) return std::max(inc_ms, SHORTEST_MS);  // an empty clock: the increment is the move's time
  return std::max(std::min(own_ms / CLOCK_PART + inc_ms, own_ms - LAG_MS), SHORTEST_MS);
}

// Whether the limits are a fixed time a move rather than a clock to share.
bool fixed_time(const Limits& l) { return l.own_ms <= 0 || l.movetime_ms >= 0 || l.depth > 0 || l.nodes > 0; }

// The time the clock allows for an average move.
long planned_ms(const Limits& l) {
  const long moves = l.movestogo > 0 ? l.movestogo : PLANNED_MOVES;
  return l.own_ms / moves + l.inc_ms * INCREMENT_PERCENT / 100;
}

}  // namespace

long depth_time_ms(int depth) { return clamp_ms(depth >= 11 ? MOST_MS : 25L << std::max(depth, 0)); }
long nodes_time_ms(long nodes) { return clamp_ms(nodes / 1000); }

long move_cap_ms(const Limits& l) {
  if (l.infinite) return 0;
  long cap;
  if (l.movetime_ms >= 0) {
    cap = clamp_ms(l.movetime_ms);
  } else if (l.depth > 0 || l.nodes > 0) {
    // A depth or node limit is a fixed time, within the clock's bound when
    // there is one.
    cap = l.depth > 0 ? depth_time_ms(l.depth) : nodes_time_ms(l.nodes);
    if (l.own_ms >= 0) cap = std::min(cap, clock_cap_ms(l.own_ms, l.inc_ms));
  } else if (l.own_ms < 0) {
    cap = NO_CLOCK_MOVE_MS;
  } else {
    cap = clock_cap_ms(l.own_ms, l.inc_ms);
  }
  return l.most_ms > 0 ? std::min(cap, l.most_ms) : cap;
}

EngineClock engine_clock(Kind kind, const Limits& l) {
  if (l.infinite) return {TIME_MOST, TIME_MOST, 0, 1};
  const long cap = move_cap_ms(l);
  const long last = cap - cap / MARGIN_PART;  // the engine's answer by then
  long cut = last;
  EngineClock c;
  if (kind == Kind::korvelan) {
    const long fallback = std::min(cut / FALLBACK_PART, FALLBACK_MOST_MS);
    cut -= fallback;
    c.fallback_cs = guard_clock_cs(fallback);
  }
  const Spread s = kind == Kind::korvelan ? KORVELAN_SPREAD : BRASKOVEL_SPREAD;
  const long aim = fixed_time(l) ? cut * 10 / s.fixed_part : std::min(planned_ms(l), cut * 10 / s.clock_part);
  c.aim_ms = aim;
  const double pace = kind == Kind::korvelan ? std::clamp(l.pace, PACE_LEAST, PACE_MOST) : 1.0;
  // On the shortest moves the guard itself stops the search at the cut.
  const long clock = std::max(std::lround(aim * AVERAGE_PART / 10 / pace), guard_clock_cs(cut));
  c.clock_cs = std::clamp(clock, 1L, TIME_MOST);
  c.other_cs = l.other_ms < 0 ? c.clock_cs : std::clamp(l.other_ms / 10, 0L, TIME_MOST);
  // When the guard stops the search by the cut, the adapter's own cut is
  // only a stand-by, at the last moment.
  const bool guarded = (c.clock_cs - GUARD_RESERVE) * 5 <= cut;
  c.deadline_ms = std::max(guarded ? last : cut, 1L);
  return c;
}

bool ClockWatch::frozen(long own_ms, long inc_ms, int movestogo, double now) {
  // A real clock falls by at least the time of a search of a tenth of a
  // second (a book move may leave it as it was).
  constexpr double SEARCH_SECONDS = 0.1;
  const bool same = own_ms >= 0 && own_ms == last_own_ms_ && inc_ms == 0 && movestogo == 0 &&
                    searched_for_ >= SEARCH_SECONDS;
  last_own_ms_ = own_ms;
  started_ = now;
  searched_for_ = 0;
  aim_ms_ = 0;
  return same;
}

void ClockWatch::searched(double now) {
  searched_for_ = now - started_;
  const long aim = aim_ms_;
  aim_ms_ = 0;  // each plan counts once
  if (aim <= 0 || searched_for_ * 1000 < PACE_SEARCH_MS) return;
  spent_ms_ += searched_for_ * 1000;
  planned_ms_ += static_cast<double>(aim);
}

double ClockWatch::pace() const { return planned_ms_ > 0 ? spent_ms_ / planned_ms_ : 1.0; }

}  // namespace adapter
